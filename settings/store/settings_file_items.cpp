// Settings files: the plain item loop with its header and lock check, ranges of fields merged into
// their section, and the printer-section transfer file.
#include "settings/store/settings_file_items.h"

#include "platform/winfile.h"
#include "settings/core/devmode_upgrade.h"
#include "settings/core/environment.h"
#include "settings/core/hook_list.h"
#include "settings/core/paths.h"
#include "settings/core/setting_locks.h"
#include "settings/store/item_filters.h"
#include "settings/store/lock_data.h"
#include "settings/store/persistent_settings.h"
#include "settings/store/registry_access.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The rows the loop visits: positions 0-1248 of the dictionary without 696-913 (ids 1-696 and
// 915-1249).
constexpr int kLoopRows = 1249;
constexpr int kSkippedFirst = 696;
constexpr int kSkippedLast = 913;
// Stamp fields that only a stamp write takes.
constexpr std::uint64_t kFirstStampOnly = 1022;
constexpr std::uint64_t kLastStampOnly = 1032;
// Fields of the header and of the plain read.
constexpr std::uint16_t kFieldPresetNo = 37;
constexpr std::uint32_t kPresetNone = 255;
constexpr std::uint16_t kFieldLanguageId = 169;
constexpr std::uint16_t kFieldOsKind = 707;
constexpr std::uint16_t kFieldNupPostKind = 91;
constexpr std::uint16_t kFieldDstResolutionBoth = 152;
// Slots of the driver record: the model kind, the current version key, the settings-file version.
constexpr int kSlotMachine = 36;
constexpr int kSlotVersionKey = 35;
constexpr int kSlotFileVersion = 58;
// A header key that is missing reads as this.
constexpr std::int32_t kMissingKey = 0xFFFF;
// The first version of settings files that can be converted.
constexpr std::uint32_t kFirstConvertibleVersion = 300;
// Fields of the ranges: the log codes, the font-table fields (handles of the context among
// them), the lock information word and the lock bits.
constexpr std::uint16_t kFirstLogCode = 10001;
constexpr std::uint16_t kLastLogCode = 10003;
constexpr std::uint16_t kFirstFontItem = 10004;
constexpr std::uint16_t kLastFontItem = 10011;
constexpr int kFontItems = kLastFontItem - kFirstFontItem + 1;
constexpr std::uint16_t kFieldLockInfo = 10386;
constexpr std::uint16_t kFirstPrinterSectionField = 10001;
constexpr std::uint16_t kLastPrinterSectionField = 10434;
constexpr std::uint16_t kFirstArea2Stored = 1453;
constexpr std::uint16_t kLastArea2Stored = 1543;
// Characters of a key setting's value read from a file.
constexpr DWORD kKeyValueChars = 260;
// Bytes a UTF-16 character may take in the system's code page, and room per line beyond it.
constexpr std::uint64_t kBytesPerChar = 4;
constexpr std::uint64_t kLineRoom = 16;

// The key settings of the lock check with the lock that binds each.
struct KeyItem {
    std::uint16_t id;
    int (*isLocked)(const SettingsContext* context);
};
constexpr KeyItem kKeyItems[] = {
    {13, IsTrayLocked},       {54, IsMediaLocked},      {56, IsNupKindLocked}, {91, IsNupKindLocked},
    {209, IsPrintTypeLocked}, {58, IsDuplexLocked},     {15, IsColorLocked},   {152, IsResolutionLocked},
    {38, IsResolutionLocked}, {39, IsResolutionLocked},
};

LPCWSTR NameOf(const FieldDescriptor* row) {
    return row && row->side ? row->side->name : nullptr;
}

std::uint32_t DriverSlot(const SettingsContext* context, int slot) {
    const DriverRecord* record = context->driverRecord ? context->driverRecord : GetTemplateDriverRecord();
    return static_cast<std::uint32_t>(record->slot[slot]);
}

std::u16string Decimal(std::int64_t value) {
    char text[24] = {};
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return std::u16string(text, text + std::strlen(text));
}

// Gives the row a section and a key for the time of one read or write.
class RowKeyedAs {
  public:
    RowKeyedAs(FieldDescriptor* row, LPCWSTR section, LPCWSTR key)
        : row_(row), section_(row->section), key_(row->key) {
        row->section = section;
        row->key = key;
    }
    ~RowKeyedAs() {
        row_->section = section_;
        row_->key = key_;
    }
    RowKeyedAs(const RowKeyedAs&) = delete;
    RowKeyedAs& operator=(const RowKeyedAs&) = delete;

  private:
    FieldDescriptor* row_;
    const WCHAR* section_;
    const WCHAR* key_;
};

// Whether the row takes part in a plain read or write.
bool TakesPart(SettingsContext* context, FieldDescriptor* row, bool read) {
    if (!read && row->id >= kFirstStampOnly && row->id <= kLastStampOnly) {
        return false;
    }
    SettingsFileRowEvent claim{row, 0};
    if (SendFeatureEvent(context, kEventSettingsFileRow, &claim) != 0 || claim.answer != 0) {
        return false;
    }
    if (read && !(IsSettingsFileItem(row) && IsNotJobCompleteSupportItem(row))) {
        return false;
    }
    if (!IsNotAuthenticationItem(row) || !IsNotLockInfoItem(static_cast<std::uint16_t>(row->id))) {
        return false;
    }
    if (!read && !IsNotPasswordItem(row)) {
        return false;
    }
    return NameOf(row) != nullptr;
}

void MarkChanged(SettingsContext* context, FieldDescriptor* row) {
    row->flags = (row->flags & ~kFieldChangeMask) | kFieldChanged;
    context->work->modified = 1;
}

void SendLoopDone(SettingsContext* context, std::uint32_t flags, LPCWSTR path) {
    SettingsFileDoneEvent done{flags, path};
    SendFeatureEvent(context, kEventSettingsFileDone, &done);
}

int VisitedRows(const SettingsContext* context) {
    return std::min<int>(context->dictionary->count, kLoopRows);
}

bool IsSkippedPosition(int i) {
    return i >= kSkippedFirst && i <= kSkippedLast;
}

// The fields of a plain read, from the section body with one cursor; 1 when every one was found.
int ReadRows(SettingsContext* context, LPCWSTR path, LPCWSTR section, const char* body,
             std::uint32_t* cursor) {
    int answer = 1;
    for (int i = 0, n = VisitedRows(context); i < n; ++i) {
        FieldDescriptor* row = &context->dictionary->rows[i];
        if (IsSkippedPosition(i) || !TakesPart(context, row, true)) {
            continue;
        }
        int found = 0;
        {
            RowKeyedAs keyed(row, section, NameOf(row));
            found = ReadFieldFromIni(context, row, path, body, cursor);
        }
        if (found) {
            MarkChanged(context, row);
        } else {
            answer = 0;
        }
        if (row->id == kFieldPresetNo) {
            SetItemValue(context, kFieldPresetNo, kPresetNone);
        }
    }
    return answer;
}

int ReadItems(LPCWSTR path, SettingsContext* context, const std::u16string& section) {
    char* text = LoadIniText(path, 0);
    if (!text) {
        SetPresetLoadFlag(context, kSettingsFileUnreadable);
        return 0;
    }
    const char* body = FindIniTextSection(section.c_str(), text);
    std::uint32_t cursor = 0;
    int answer = 1;
    if (!SettingsFileCheckHeader(path, section.c_str(), kSettingsFileRead, context, body, nullptr, &cursor,
                                 1)) {
        SetPresetLoadFlag(context, kSettingsFileHeaderMismatch);
    } else if (IsAnyLockBitSet(context) != 0 && !SettingsFileCheckKeyItems(context, path, section.c_str())) {
        SetPresetLoadFlag(context, kSettingsFileLockedDiffer);
        answer = 0;
    } else {
        answer = ReadRows(context, path, section.c_str(), body, &cursor);
        SendLoopDone(context, kSettingsFileRead, path);
    }
    FreeIniText(text);
    return answer;
}

// Room for the section: its header lines and every row's key line with a value as wide as the
// field in the widest code page.
std::uint32_t SectionCapacity(const SettingsContext* context, const std::u16string& section) {
    std::uint64_t bytes = (section.size() + 64) * kBytesPerChar;
    for (int i = 0, n = VisitedRows(context); i < n; ++i) {
        const FieldDescriptor* row = &context->dictionary->rows[i];
        const LPCWSTR name = NameOf(row);
        const std::uint64_t nameChars = name ? std::char_traits<char16_t>::length(name) : 0;
        bytes += (nameChars + FieldSize(row)) * kBytesPerChar + kLineRoom;
    }
    return static_cast<std::uint32_t>(bytes);
}

// The fields of a plain write into the output buffer; 1 when every one was written.
int WriteRows(HANDLE printer, SettingsContext* context, LPCWSTR path, LPCWSTR section,
              IniTextBuffer* output) {
    int answer = 1;
    for (int i = 0, n = VisitedRows(context); i < n; ++i) {
        FieldDescriptor* row = &context->dictionary->rows[i];
        if (IsSkippedPosition(i) || !TakesPart(context, row, false)) {
            continue;
        }
        RowKeyedAs keyed(row, section, NameOf(row));
        if (!WriteFieldToIni(printer, context, row, path, output)) {
            answer = 0;
        }
    }
    return answer;
}

int WriteItems(HANDLE printer, LPCWSTR path, SettingsContext* context, const std::u16string& section) {
    const std::uint32_t capacity = SectionCapacity(context, section);
    char* bytes = static_cast<char*>(AllocZeroed(capacity));
    if (!bytes) {
        return 0;
    }
    IniTextBuffer output{bytes, capacity, 0};
    int answer = 0;
    if (InsertIniTextKey(&output, section.c_str())) {
        answer = SettingsFileCheckHeader(path, section.c_str(), kSettingsFileWrite, context, nullptr, &output,
                                         nullptr, 1);
        answer &= WriteRows(printer, context, path, section.c_str(), &output);
        TransferPrinterSectionFile(context);
        // The profile functions keep no cache of the file; the section goes in with one rewrite.
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
        answer &= WriteIniTextValue(context, path, section.c_str(), bytes, output.offset);
        SendLoopDone(context, kSettingsFileWrite, path);
    }
    FreeGlobal(bytes);
    return answer;
}

// The context's values of the font-table fields, kept around a range.
struct FontItems {
    BYTE bytes[kFontItems][sizeof(std::uint32_t)];
};

FontItems KeepFontItems(SettingsContext* context, bool clear) {
    FontItems kept{};
    for (int i = 0; i < kFontItems; ++i) {
        const FieldDescriptor* d = FindField(context, static_cast<std::uint16_t>(kFirstFontItem + i));
        BYTE* place = d ? FieldAddress(context, d) : nullptr;
        if (place && FieldSize(d) <= sizeof kept.bytes[i]) {
            std::memcpy(kept.bytes[i], place, FieldSize(d));
            if (clear) {
                std::memset(place, 0, FieldSize(d));
            }
        }
    }
    return kept;
}

void PutBackFontItems(SettingsContext* context, const FontItems& kept) {
    for (int i = 0; i < kFontItems; ++i) {
        const FieldDescriptor* d = FindField(context, static_cast<std::uint16_t>(kFirstFontItem + i));
        BYTE* place = d ? FieldAddress(context, d) : nullptr;
        if (place && FieldSize(d) <= sizeof kept.bytes[i]) {
            std::memcpy(place, kept.bytes[i], FieldSize(d));
        }
    }
}

// Where the fields of a range go or come from: the section's body in the file's text with one
// cursor (a read), or the output buffer of its new lines (a write).
struct RangeIo {
    LPCWSTR path;
    LPCWSTR section;
    const char* body;
    std::uint32_t cursor;
    IniTextBuffer* output;
};

// One field of a range, read or written under its name.
int RangeField(SettingsContext* context, FieldDescriptor* row, RangeIo& io) {
    RowKeyedAs keyed(row, io.section, NameOf(row));
    if (!io.output) {
        return io.body ? ReadFieldFromIni(context, row, io.path, io.body, &io.cursor) : 0;
    }
    if (row->id != kFieldLockInfo) {
        return WriteFieldToIni(nullptr, context, row, io.path, io.output);
    }
    // The lock information word is written as whether any lock is on; the field, its change
    // state and the context's modified word are as before afterwards.
    BYTE* place = FieldAddress(context, row);
    if (!place || FieldSize(row) > sizeof(std::uint32_t)) {
        return WriteFieldToIni(nullptr, context, row, io.path, io.output);
    }
    BYTE saved[sizeof(std::uint32_t)] = {};
    std::memcpy(saved, place, FieldSize(row));
    const std::uint64_t rowFlags = row->flags;
    const std::uint32_t modified = context->work->modified;
    SetFieldValue(context, row, IsAnyLockBitSet(context) != 0 ? 1 : 0);
    const int written = WriteFieldToIni(nullptr, context, row, io.path, io.output);
    std::memcpy(place, saved, FieldSize(row));
    row->flags = rowFlags;
    context->work->modified = modified;
    return written;
}

// Every named field of the range through the io; 1 when every one was read or written.
int RangeFields(SettingsContext* context, std::uint32_t flags, std::uint16_t first, std::uint16_t last,
                RangeIo& io) {
    int answer = 1;
    for (std::uint32_t id = first; id <= last; ++id) {
        // The log codes stay out of a language range; the font items are written (as 0) but
        // never read.
        if ((flags & kSettingsFileLanguage) && id >= kFirstLogCode && id <= kLastLogCode) {
            continue;
        }
        if (!io.output && id >= kFirstFontItem && id <= kLastFontItem) {
            continue;
        }
        FieldDescriptor* row = FindField(context, static_cast<std::uint16_t>(id));
        if (row && NameOf(row) && !RangeField(context, row, io)) {
            answer = 0;
        }
    }
    return answer;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The key of an 8-bit key line, up to its '=' without surrounding blanks; empty for a line
// without one or a comment.
std::string_view LineKey(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || line.front() == ';') {
        return {};
    }
    return TrimBlanks(line.substr(0, equals));
}

// A key folded to lower case, for matching keys without regard to ASCII case.
std::string FoldedKey(std::string_view key) {
    std::string folded(key);
    for (char& c : folded) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folded;
}

// The lines of a text up to the next section header (or its end), without their line ends.
std::vector<std::string_view> SectionLines(const char* body) {
    std::vector<std::string_view> lines;
    for (const char* p = body; p && *p && *p != '[';) {
        const char* next = NextIniTextLine(p);
        std::string_view line(p, static_cast<std::size_t>(next - p));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        p = next;
    }
    return lines;
}

// The section's new text as key writes of the profile functions would leave it: the header line;
// the old lines, where the first line of each written key keeps its key and takes the new value;
// the written keys the section did not hold, in their order, before its trailing blank lines.
std::string MergedSection(std::string_view header, const char* oldBody, const char* written) {
    const std::vector<std::string_view> news = SectionLines(written);
    std::unordered_map<std::string, std::size_t> byKey;
    for (std::size_t i = news.size(); i-- > 0;) {
        byKey[FoldedKey(LineKey(news[i]))] = i;
    }
    std::vector<bool> used(news.size(), false);
    std::vector<std::string> lines;
    for (std::string_view line : SectionLines(oldBody)) {
        const std::string_view key = LineKey(line);
        const auto found = key.empty() ? byKey.end() : byKey.find(FoldedKey(key));
        if (found == byKey.end() || used[found->second]) {
            lines.emplace_back(line);
            continue;
        }
        const std::string_view fresh = news[found->second];
        used[found->second] = true;
        lines.push_back(std::string(key) + "=" + std::string(fresh.substr(fresh.find('=') + 1)));
    }
    std::size_t at = lines.size();
    while (at > 0 && TrimBlanks(lines[at - 1]).empty()) {
        --at;
    }
    for (std::size_t i = 0; i < news.size(); ++i) {
        if (!used[i]) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at++), std::string(news[i]));
        }
    }
    std::string text(header);
    for (const std::string& line : lines) {
        text.append(line).append("\r\n");
    }
    return text;
}

int ReadRange(SettingsContext* context, std::uint32_t flags, LPCWSTR path, const std::u16string& section,
              std::uint16_t first, std::uint16_t last) {
    char* text = LoadIniText(path, 0);
    RangeIo io{path, section.c_str(), text ? FindIniTextSection(section.c_str(), text) : nullptr, 0, nullptr};
    const int answer = RangeFields(context, flags, first, last, io);
    FreeIniText(text);
    return answer;
}

// Room for the range's lines.
std::uint32_t RangeCapacity(const SettingsContext* context, const std::u16string& section,
                            std::uint16_t first, std::uint16_t last) {
    std::uint64_t bytes = (section.size() + 8) * kBytesPerChar;
    for (std::uint32_t id = first; id <= last; ++id) {
        const FieldDescriptor* row = FindField(context, static_cast<std::uint16_t>(id));
        const LPCWSTR name = NameOf(row);
        if (name) {
            bytes += (std::char_traits<char16_t>::length(name) + FieldSize(row)) * kBytesPerChar + kLineRoom;
        }
    }
    return static_cast<std::uint32_t>(bytes);
}

int WriteRange(SettingsContext* context, std::uint32_t flags, LPCWSTR path, const std::u16string& section,
               std::uint16_t first, std::uint16_t last) {
    const std::uint32_t capacity = RangeCapacity(context, section, first, last);
    char* bytes = static_cast<char*>(AllocZeroed(capacity));
    if (!bytes) {
        return 0;
    }
    IniTextBuffer output{bytes, capacity, 0};
    int answer = 0;
    if (InsertIniTextKey(&output, section.c_str())) {
        const std::uint32_t headerBytes = output.offset;
        RangeIo io{path, section.c_str(), nullptr, 0, &output};
        answer = RangeFields(context, flags, first, last, io);
        // The section is read and rewritten once, whatever the number of keys; a field that was
        // not written keeps what the section held.
        if (char* text = LoadIniText(path, 0)) {
            const std::string merged =
                MergedSection(std::string_view(bytes, headerBytes), FindIniTextSection(section.c_str(), text),
                              bytes + headerBytes);
            WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
            answer &= WriteIniTextValue(nullptr, path, section.c_str(), merged.data(),
                                        static_cast<std::uint32_t>(merged.size()));
            FreeIniText(text);
        } else {
            answer = 0;
        }
    }
    FreeGlobal(bytes);
    return answer;
}

} // namespace

int SettingsFileItems(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context) {
    if (!context || !context->work || !context->dictionary) {
        return 0;
    }
    SetPresetLoadFlag(context, kSettingsFileReadOk);
    if (!path || path[0] == 0 || path[1] != u':') {
        return 0;
    }
    if (flags != kSettingsFileRead && flags != kSettingsFileWrite) {
        return 0;
    }
    std::u16string section(PrinterNameOf(context));
    EscapeIniBrackets(section.data());
    if (flags == kSettingsFileRead) {
        return ReadItems(path, context, section);
    }
    return WriteItems(printer, path, context, section);
}

int SettingsFileItemRange(LPCWSTR path, std::uint32_t flags, SettingsContext* context, LPCWSTR section,
                          std::uint16_t first, std::uint16_t last) {
    if (!path || !context || !context->work || !context->dictionary || !section) {
        return 0;
    }
    // The section name as the profile functions normalise it.
    std::u16string name(section);
    EscapeIniBrackets(name.data());
    const bool write = (flags & kSettingsFileWrite) != 0;
    const FontItems kept = KeepFontItems(context, write);
    const int answer = write ? WriteRange(context, flags, path, name, first, last)
                             : ReadRange(context, flags, path, name, first, last);
    PutBackFontItems(context, kept);
    return answer;
}

int IsSameVersionHundred(std::uint32_t a, std::uint32_t b) {
    return (a & 0xFFFF) / 100 == (b & 0xFFFF) / 100 ? 1 : 0;
}

int SettingsFileWriteHeader(LPCWSTR path, IniTextBuffer* output, SettingsContext* context, LPCWSTR section,
                            int versionOnly) {
    if (!context) {
        return 0;
    }
    struct Line {
        LPCWSTR key;
        std::int64_t value;
    };
    const Line lines[] = {
        {u"VstVersion", DriverSlot(context, kSlotFileVersion)},
        {u"VstMachine", DriverSlot(context, kSlotMachine)},
        {u"VstLanguage", static_cast<std::int64_t>(GetItemValue(context, kFieldLanguageId))},
        {u"VstOSKind", static_cast<std::int64_t>(GetItemValue(context, kFieldOsKind))},
    };
    int answer = 1;
    for (const Line& line : lines) {
        const std::u16string value = Decimal(line.value);
        const int ok = output ? ReplaceIniTextKey(output, line.key, value.c_str())
                              : (IniWriteString(section, line.key, value.c_str(), path) ? 1 : 0);
        answer &= ok;
        if (versionOnly) {
            break;
        }
    }
    return answer;
}

int SettingsFileCheckHeader(LPCWSTR path, LPCWSTR section, std::uint32_t flags, SettingsContext* context,
                            const char* body, IniTextBuffer* output, std::uint32_t* cursor, int sameHundred) {
    if (!context) {
        return 0;
    }
    const bool versionOnly = (flags & (kSettingsFileStamp | kSettingsFileUserSize)) != 0;
    if (!versionOnly && (flags & (kSettingsFileSrcUserSize | kSettingsFileLanguage))) {
        return 1;
    }
    const bool write = !(flags & kSettingsFileRead) || (flags & kSettingsFileLanguageRead);
    if (write) {
        return SettingsFileWriteHeader(path, output, context, section, versionOnly ? 1 : 0);
    }
    auto readKey = [&](LPCWSTR key) {
        return body ? GetIniTextInt(key, kMissingKey, body, cursor)
                    : static_cast<std::int32_t>(IniReadInt(section, key, kMissingKey, path));
    };
    const auto version = static_cast<std::uint32_t>(readKey(u"VstVersion"));
    if (!versionOnly) {
        const std::int32_t machine = readKey(u"VstMachine");
        const std::int32_t language = readKey(u"VstLanguage");
        const std::uint32_t fileVersion = DriverSlot(context, kSlotFileVersion);
        const bool versionFits =
            sameHundred ? IsSameVersionHundred(version, fileVersion) != 0 : version == fileVersion;
        if (version == static_cast<std::uint32_t>(kMissingKey) || machine == kMissingKey ||
            language == kMissingKey ||
            static_cast<std::uint32_t>(machine) != DriverSlot(context, kSlotMachine) ||
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(language)) !=
                GetItemValue(context, kFieldLanguageId) ||
            !versionFits) {
            return 0;
        }
    }
    const std::uint32_t current = DriverSlot(context, kSlotVersionKey);
    if (version >= kFirstConvertibleVersion && current >= kFirstConvertibleVersion &&
        CompareVersionNumbers(version, current) == kVersionOlder) {
        RunConversionSteps(version, current, context);
    }
    return 1;
}

int SettingsFileCheckKeyItems(SettingsContext* context, LPCWSTR path, LPCWSTR section) {
    if (!context) {
        return 0;
    }
    for (const KeyItem& item : kKeyItems) {
        if (!CheckSettingsFileKeyItem(context, path, section, FieldKeyName(context, item.id), item.id)) {
            return 0;
        }
    }
    return 1;
}

int CheckSettingsFileKeyItem(SettingsContext* context, LPCWSTR path, LPCWSTR section, LPCWSTR key,
                             std::uint16_t id) {
    const KeyItem* item = std::find_if(std::begin(kKeyItems), std::end(kKeyItems),
                                       [id](const KeyItem& k) { return k.id == id; });
    if (!context || item == std::end(kKeyItems) || !item->isLocked(context)) {
        return 1;
    }
    if (id == kFieldDstResolutionBoth) {
        const int form = GetLockedResolution(context);
        if (form == -1) {
            return 0;
        }
        if (form != 1) {
            return 1;
        }
    }
    WCHAR value[kKeyValueChars + 1] = {};
    if (!key || IniReadString(section, key, u"", value, kKeyValueChars, path) == 0 || value[0] == 0) {
        return 0;
    }
    const std::uint32_t fileValue = ParseIniDecimal(value);
    if (id == kFieldNupPostKind && IsNupKindAllLocked(context)) {
        return fileValue >= 1 && fileValue <= 4 ? 1 : 0;
    }
    return fileValue == static_cast<std::uint32_t>(GetItemValue(context, id)) ? 1 : 0;
}

int TransferPrinterSectionFile(SettingsContext* context) {
    WCHAR path[kPathChars] = {};
    JoinSharedDir(context, path, kPathChars, kPrinterSectionFileName);
    if (!context || path[0] == 0) {
        return 0;
    }
    const std::uint32_t flags = kSettingsFileLanguage | kSettingsFileWrite;
    int answer = SettingsFileItemRange(path, flags, context, kPrinterSectionName, kFirstPrinterSectionField,
                                       kLastPrinterSectionField);
    answer &=
        SettingsFileItemRange(path, flags, context, kPrinterSectionName, kFirstArea2Stored, kLastArea2Stored);
    return answer;
}
