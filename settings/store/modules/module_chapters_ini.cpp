// The chapter table in an INI file: the numbered keys of each entry, and loading and saving the
// table in the settings INI or a settings file.
#include "settings/store/modules/module_chapters_internal.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/registry_access.h"
#include "settings/core/text_util.h"
#include "settings/store/persist/ini_text.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* KeyName(int keyKind) {
    switch (keyKind) {
    case kChapterKeyPage:
        return "wdmChapterPage";
    case kChapterKeyTray:
        return "wdmChapterTray";
    case kChapterKeyKind:
        return "wdmChapterKind";
    case kChapterKeyRange:
        return "wdmChapterPageRange";
    default:
        return "wdmChapterPrint";
    }
}

// The file and section of a read or write, copied out of the work-area slots they live in.
struct ChapterIniPlace {
    std::u16string path;
    std::u16string section;
};

ChapterIniPlace PlaceOf(SettingsContext* context, LPCWSTR path, std::uint32_t flags) {
    ChapterIniPlace place;
    place.path = path ? path : IniPathOf(context);
    LPCWSTR section =
        (flags & kChapterReadLanguageSection) ? LanguageCodeOf(context) : PrinterNameOf(context);
    place.section = section ? section : u"";
    return place;
}

// A stored number that the row's member cannot hold reads as absent (0), never cut to a stranger.
std::int32_t InRangeOrZero(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high ? value : 0;
}

// Where the stored rows are read from: the INI at a path through the profile functions, or, for a
// settings file whose text the file's read handed on, the section of that text (no file is read).
class StoredRows {
  public:
    StoredRows(SettingsContext* context, LPCWSTR path, std::uint32_t flags, const char* text)
        : context_(context), path_(path), flags_(flags), fromText_(text != nullptr) {
        if (fromText_) {
            // The section's name as the file's read looks for it.
            std::u16string section = PlaceOf(context, path, flags).section;
            EscapeIniBrackets(section.data());
            body_ = FindIniTextSection(section.c_str(), text);
        }
    }
    std::int32_t Int(std::int32_t n, int keyKind) {
        if (!fromText_) {
            return ReadChapterInt(context_, n, keyKind, path_, flags_);
        }
        WCHAR key[kChapterKeyChars];
        if (!body_ || !FormatChapterKey(context_, key, kChapterKeyChars, n, keyKind)) {
            return 0;
        }
        return GetIniTextInt(key, 0, body_, &cursor_);
    }
    void Text(std::int32_t n, int keyKind, LPWSTR buffer, std::size_t capacity) {
        if (!fromText_) {
            ReadChapterText(context_, n, keyKind, path_, buffer, capacity, flags_);
            return;
        }
        buffer[0] = 0;
        WCHAR key[kChapterKeyChars];
        if (body_ && FormatChapterKey(context_, key, kChapterKeyChars, n, keyKind)) {
            const auto size = static_cast<std::uint16_t>(std::min<std::size_t>(capacity, 0xFFFF));
            GetIniTextString(key, u"", buffer, size, body_, &cursor_);
        }
    }

  private:
    SettingsContext* context_;
    LPCWSTR path_;
    std::uint32_t flags_;
    bool fromText_;
    const char* body_ = nullptr;
    std::uint32_t cursor_ = 0;
};

// Reads the stored row i into the row; false (the row cleared) when its page is not one a row can
// hold, which ends the list.
bool ReadStoredRow(StoredRows& stored, std::int32_t i, ChapterEntry* row) {
    *row = ChapterEntry{};
    const std::int32_t page = stored.Int(i, kChapterKeyPage);
    if (page < kChapterFirstPage || page > kChapterLastPage) {
        return false;
    }
    row->page = static_cast<std::int16_t>(page);
    row->kind = static_cast<std::uint8_t>(InRangeOrZero(stored.Int(i, kChapterKeyKind), 0, UINT8_MAX));
    row->tray =
        static_cast<std::int16_t>(InRangeOrZero(stored.Int(i, kChapterKeyTray), INT16_MIN, INT16_MAX));
    row->print = static_cast<std::uint8_t>(InRangeOrZero(stored.Int(i, kChapterKeyPrint), 0, UINT8_MAX));
    stored.Text(i, kChapterKeyRange, row->range, kChapterRangeChars);
    return true;
}

bool WriteStoredRow(SettingsContext* context, std::int32_t i, const ChapterEntry& row, LPCWSTR path,
                    std::string* bytes) {
    WCHAR range[kChapterRangeChars + 1] = {};
    std::memcpy(range, row.range, sizeof row.range);
    bool ok = WriteChapterInt(context, i, kChapterKeyPage, row.page, path, bytes) != 0;
    ok = WriteChapterInt(context, i, kChapterKeyTray, row.tray, path, bytes) != 0 && ok;
    ok = WriteChapterInt(context, i, kChapterKeyKind, row.kind, path, bytes) != 0 && ok;
    ok = WriteChapterInt(context, i, kChapterKeyPrint, row.print, path, bytes) != 0 && ok;
    return WriteChapterText(context, i, kChapterKeyRange, range, path, bytes) != 0 && ok;
}

} // namespace

LPWSTR FormatChapterKey(SettingsContext*, LPWSTR buffer, std::size_t capacity, std::int32_t n, int keyKind) {
    if (!buffer || capacity < kChapterKeyChars || n < 0) {
        return nullptr;
    }
    char key[kChapterKeyChars];
    std::snprintf(key, sizeof key, "%s%ld", KeyName(keyKind), static_cast<long>(n) + 1);
    AnsiToWide(buffer, key, static_cast<int>(kChapterKeyChars));
    return buffer;
}

std::int32_t ReadChapterInt(SettingsContext* context, std::int32_t n, int keyKind, LPCWSTR path,
                            std::uint32_t flags) {
    WCHAR key[kChapterKeyChars];
    if (!context || !FormatChapterKey(context, key, kChapterKeyChars, n, keyKind)) {
        return 0;
    }
    const ChapterIniPlace place = PlaceOf(context, path, flags);
    return static_cast<std::int32_t>(IniReadInt(place.section.c_str(), key, 0, place.path.c_str()));
}

std::int32_t ReadChapterText(SettingsContext* context, std::int32_t n, int keyKind, LPCWSTR path,
                             LPWSTR buffer, std::size_t capacity, std::uint32_t flags) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    buffer[0] = 0;
    WCHAR key[kChapterKeyChars];
    if (!context || !FormatChapterKey(context, key, kChapterKeyChars, n, keyKind)) {
        return 0;
    }
    const ChapterIniPlace place = PlaceOf(context, path, flags);
    const DWORD size = capacity > 0xFFFF ? 0xFFFF : static_cast<DWORD>(capacity);
    IniReadString(place.section.c_str(), key, u"", buffer, size, place.path.c_str());
    buffer[size - 1] = 0;
    return static_cast<std::int32_t>(std::char_traits<char16_t>::length(buffer));
}

int WriteChapterInt(SettingsContext* context, std::int32_t n, int keyKind, std::int32_t value, LPCWSTR path,
                    std::string* bytes) {
    WCHAR text[16];
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    AnsiToWide(text, number, 16);
    return WriteChapterText(context, n, keyKind, text, path, bytes);
}

int WriteChapterText(SettingsContext* context, std::int32_t n, int keyKind, LPCWSTR text, LPCWSTR path,
                     std::string* bytes) {
    WCHAR key[kChapterKeyChars];
    // A line break would start a line of its own in the file (another key, or another section), and
    // any other control character but tab would make the settings-file reader refuse the section.
    if (!context || !text || HoldsControlCharacter(text) ||
        !FormatChapterKey(context, key, kChapterKeyChars, n, keyKind)) {
        return 0;
    }
    const ChapterIniPlace place = PlaceOf(context, path, 0);
    if (bytes) {
        return IniWriteStringInBytes(place.section.c_str(), key, text, *bytes) ? 1 : 0;
    }
    return IniWriteString(place.section.c_str(), key, text, place.path.c_str()) ? 1 : 0;
}

std::int32_t LoadChapterTable(SettingsContext* context, LPCWSTR path, std::uint32_t flags, const char* text) {
    ChapterTable table{};
    if (!OpenChapterTable(context, &table)) {
        return context ? static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterNum)) : 0;
    }
    const auto stored =
        static_cast<std::int32_t>(static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterNum)));
    if (stored == 0) {
        return 0;
    }
    // The stored count may be larger than the table (a damaged or foreign INI): only what fits.
    std::int32_t count = std::min(stored, table.limit);
    StoredRows rows(context, path, flags, text);
    for (std::int32_t i = 0; i < table.limit; ++i) {
        if (i >= count || !ReadStoredRow(rows, i, &table.rows[i])) {
            table.rows[i] = ChapterEntry{};
            count = std::min(count, i);
        }
    }
    SetChapterField(context, FieldId::wdmChapterNum, count);
    return count;
}

std::int32_t SaveChapterTable(SettingsContext* context, LPCWSTR path, std::string* bytes) {
    for (std::int32_t i = 0;; ++i) {
        const ChapterEntry* row = GetChapterEntry(context, i);
        if (!row) {
            break;
        }
        WriteStoredRow(context, i, *row, path, bytes);
        if (row->page == 0) {
            SetChapterField(context, FieldId::wdmChapterNum, i);
            break;
        }
    }
    return 0;
}
