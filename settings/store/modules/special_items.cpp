// The special-item query over the colour-profile and chapter modules.
#include "settings/store/modules/special_items.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/core/paths.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::int16_t kProfilePage = 4011;        // the colour-profile page
constexpr std::int16_t kProfileModeControl = 2823; // its control of the profile's mode
constexpr std::int16_t kChapterPage = 1044;        // the chapter dialog page, when the context has it
constexpr std::int32_t kChapterKindRange = 3;      // a chapter over a page range
constexpr std::size_t kRangeChars = 16;

std::int32_t NoProfiles(SettingsContext*) {
    return 0;
}
void NoProfileLoad(SettingsContext*, std::int32_t) {}
std::int32_t RefuseChapterAdd(SettingsContext*, PageRecord*, const std::int32_t*, const WCHAR (*)[16]) {
    return 1;
}
std::int32_t RefuseChapterDelete(SettingsContext*, std::int32_t) {
    return 1;
}
std::int32_t NoChapterTable(SettingsContext*) {
    return 0;
}
std::int32_t CompareWithoutChapters(SettingsContext*, const ChapterEntry* first, const ChapterEntry* second) {
    return first && second ? 0 : 1;
}

// The initialisers are positional, so their order has to match the members of SpecialItemHandlers.
constexpr SpecialItemHandlers kWithoutModules = {NoProfiles,          NoProfileLoad,  RefuseChapterAdd,
                                                 RefuseChapterDelete, NoChapterTable, CompareWithoutChapters};
// No member is ever null: the table starts complete and both setters keep it so, which is why the
// calls below go without a check.
SpecialItemHandlers g_handlers = kWithoutModules;

// A decimal text as UTF-16 into a buffer of kRangeChars characters.
void FormatRange(WCHAR (&out)[kRangeChars], std::int32_t first, std::int32_t last) {
    char text[kRangeChars];
    // A last page of 0 or one equal to the first means a single page: 3 and 7 give "3-7", while 3
    // and 0, or 3 and 3, give "3".
    if (last != 0 && last != first) {
        std::snprintf(text, sizeof text, "%d-%d", first, last);
    } else {
        std::snprintf(text, sizeof text, "%d", first);
    }
    AnsiToWide(out, text, static_cast<int>(kRangeChars));
}

// Key of stored chapter entry n (0-based): the name with the number n + 1.
void ChapterKey(WCHAR (&out)[64], const char* name, std::int32_t n) {
    char text[64];
    // Stored entries are numbered from 1, so index 0 with "wdmChapterKind" reads the key
    // "wdmChapterKind1".
    std::snprintf(text, sizeof text, "%s%d", name, n + 1);
    AnsiToWide(out, text, 64);
}

std::int32_t ReadChapterNumber(SettingsContext* context, const char* name, std::int32_t n) {
    WCHAR key[64];
    ChapterKey(key, name, n);
    // A key that is absent reads as 0, so an index without a stored entry gives zeros and no
    // error.
    return static_cast<std::int32_t>(IniReadInt(PrinterNameOf(context), key, 0, IniPathOf(context)));
}

// The last page of a stored range text: the number after its first '-', or the whole text.
std::int32_t LastPageOfRange(const WCHAR* text) {
    const WCHAR* p = text;
    while (*p && *p != u'-') {
        ++p;
    }
    // "3-7" leads to the 7, and "12", having no dash, is read from its start.
    const WCHAR* digits = *p == u'-' ? p + 1 : text;
    char narrow[kRangeChars + 1] = {};
    for (std::size_t i = 0; i < kRangeChars && digits[i]; ++i) {
        // Characters outside ASCII become '?', where strtol stops. A plain cast would keep only
        // the low byte and could turn such a character into a digit. The extra zeroed element of
        // the array keeps the text terminated even after 16 characters.
        narrow[i] = digits[i] < 0x80 ? static_cast<char>(digits[i]) : '?';
    }
    return static_cast<std::int32_t>(std::strtol(narrow, nullptr, 10));
}

void ReadStoredChapter(SettingsContext* context, std::int32_t* record) {
    const std::int32_t n = record[0];
    record[1] = ReadChapterNumber(context, "wdmChapterPage", n);
    record[2] = ReadChapterNumber(context, "wdmChapterKind", n);
    record[3] = ReadChapterNumber(context, "wdmChapterTray", n);
    record[4] = ReadChapterNumber(context, "wdmChapterPrint", n);
    // Slot 5 is written only for the page-range kind; for other kinds it keeps whatever the caller
    // had there.
    if (record[2] != kChapterKindRange) {
        return;
    }
    WCHAR key[64];
    ChapterKey(key, "wdmChapterPageRange", n);
    WCHAR range[kRangeChars] = {};
    IniReadString(PrinterNameOf(context), key, u"", range, kRangeChars, IniPathOf(context));
    // Without a stored range text the chapter ends on the page where it starts.
    record[5] = range[0] ? LastPageOfRange(range) : record[1];
}

std::int32_t LoadProfile(SettingsContext* context, SpecialCmmLoadRecord* record) {
    // The load comes first so that the text read below belongs to the requested profile. It has
    // already happened when a missing control, field or buffer makes this function answer 0.
    g_handlers.loadCmmProfile(context, record->index);
    PageRecord* page = FindPageById(context, kProfilePage);
    ControlRecord* control = page ? FindControlById(context, page, kProfileModeControl) : nullptr;
    const ModelEntry* entry = control ? ModelEntryById(context, control->entryId) : nullptr;
    FieldDescriptor* field =
        entry && entry->fieldId != kNoField ? FindField(context, entry->fieldId) : nullptr;
    if (!field || !record->buffer) {
        return 0;
    }
    GetFieldText(context, field, record->buffer, kSpecialProfileNameChars);
    return 1;
}

// The chapter table and its stored form need no page: a context of the driver interface has none,
// and adds there as the sheet does. The chapter page is handed on when the context has one.
std::int32_t AddChapter(SettingsContext* context, std::int32_t* record) {
    PageRecord* page = FindPageById(context, kChapterPage);
    WCHAR ranges[1][kRangeChars];
    FormatRange(ranges[0], record[0], record[2]);
    // The zero ends the page list, so each call adds one chapter. With slots 5, 0, 9 the list is
    // {5, 0} and its range text "5-9"; slot 1 is not read.
    const std::int32_t pages[2] = {record[0], 0};
    record[3] = g_handlers.addChapterPages(context, page, pages, ranges);
    return 1;
}

} // namespace

void SetSpecialItemHandlers(const SpecialItemHandlers* handlers) {
    if (!handlers) {
        g_handlers = kWithoutModules;
        return;
    }
    // Each module plugs in its own members; a null member leaves the row as it is.
    auto plug = [](auto& member, auto given) {
        // Skipping null members lets two modules each pass a partly filled record without wiping
        // out the other's functions.
        if (given) {
            member = given;
        }
    };
    plug(g_handlers.cmmCount, handlers->cmmCount);
    plug(g_handlers.loadCmmProfile, handlers->loadCmmProfile);
    plug(g_handlers.addChapterPages, handlers->addChapterPages);
    plug(g_handlers.deleteChapterEntry, handlers->deleteChapterEntry);
    plug(g_handlers.clearChapterTable, handlers->clearChapterTable);
    plug(g_handlers.compareChapterTables, handlers->compareChapterTables);
}

void SetSpecialChapterHandlers(const SpecialItemHandlers* handlers) {
    const SpecialItemHandlers& h = handlers ? *handlers : kWithoutModules;
    g_handlers.addChapterPages = h.addChapterPages ? h.addChapterPages : kWithoutModules.addChapterPages;
    g_handlers.deleteChapterEntry =
        h.deleteChapterEntry ? h.deleteChapterEntry : kWithoutModules.deleteChapterEntry;
    g_handlers.clearChapterTable =
        h.clearChapterTable ? h.clearChapterTable : kWithoutModules.clearChapterTable;
    g_handlers.compareChapterTables =
        h.compareChapterTables ? h.compareChapterTables : kWithoutModules.compareChapterTables;
}

std::int32_t QuerySpecialItem(SettingsContext* context, std::int32_t operation, void* record) {
    if (!context || !record) {
        return 0;
    }
    auto* slots = static_cast<std::int32_t*>(record);
    switch (operation) {
    case kSpecialCmmCount:
        slots[0] = g_handlers.cmmCount(context);
        return 1;
    case kSpecialCmmLoad:
        return LoadProfile(context, static_cast<SpecialCmmLoadRecord*>(record));
    case kSpecialChapterAdd:
        return AddChapter(context, slots);
    case kSpecialChapterDelete:
        // The index stays in slot 0 and the outcome goes into slot 1. A refused delete therefore
        // still answers 1, and the caller has to look at the slot.
        slots[1] = g_handlers.deleteChapterEntry(context, slots[0]);
        return 1;
    case kSpecialChapterClear:
        slots[0] = g_handlers.clearChapterTable(context);
        return 1;
    case kSpecialChapterRead:
        ReadStoredChapter(context, slots);
        return 1;
    case kSpecialChapterCompare: {
        auto* compare = static_cast<SpecialChapterCompareRecord*>(record);
        compare->result = g_handlers.compareChapterTables(context, compare->first, compare->second);
        return 1;
    }
    default:
        return 0;
    }
}
