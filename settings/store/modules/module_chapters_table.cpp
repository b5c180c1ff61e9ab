// The chapter table of a context: where it lives, its rows, and the operations that add, delete,
// clear and compare entries.
#include "settings/store/modules/module_chapters_internal.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/store/modules/feature_modules.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr std::uint64_t kCoverTypeAllowingRanges = 1;

// The module's private block in the context's hook list: the rows of the table it made.
struct ChapterModuleData {
    std::uint32_t tableRows;
    std::uint32_t reserved;
};

ChapterModuleData* ModuleDataOf(SettingsContext* context) {
    const HookList* list = context && context->work ? context->work->hookList : nullptr;
    if (!list || !list->rows || list->count <= kModuleChapters) {
        return nullptr;
    }
    const FeatureModule& row = list->rows[kModuleChapters];
    return row.dataSize >= sizeof(ChapterModuleData) ? static_cast<ChapterModuleData*>(row.data) : nullptr;
}

std::int32_t FieldNumber(SettingsContext* context, FieldId fieldId) {
    return static_cast<std::int32_t>(GetItemValue(context, fieldId));
}

// A copy of the table's rows 0 .. limit (the last one kept empty); freed with the object.
class TableCopy {
  public:
    explicit TableCopy(const ChapterTable& table) {
        const auto bytes = static_cast<std::uint32_t>((table.limit + 1) * sizeof(ChapterEntry));
        rows_ = static_cast<ChapterEntry*>(AllocZeroed(bytes));
        if (rows_) {
            std::memcpy(rows_, table.rows, static_cast<std::size_t>(table.limit) * sizeof(ChapterEntry));
        }
    }
    ~TableCopy() { FreeGlobal(rows_); }
    TableCopy(const TableCopy&) = delete;
    TableCopy& operator=(const TableCopy&) = delete;
    const ChapterEntry* get() const { return rows_; }

  private:
    ChapterEntry* rows_ = nullptr;
};

// Row r of the old rows of a merge or a delete: only the rows in use (wdmChapterNum) count. The
// rows after them are no part of the list (a count lowered by the stored settings hides them),
// so a change built from the old rows never brings them back.
const ChapterEntry& OldRow(const ChapterEntry* old, std::int32_t inUse, std::int32_t r) {
    static const ChapterEntry kEmpty{};
    return r < inUse ? old[r] : kEmpty;
}

// The new pages of an add in ascending page order, each with its range text (terminated), the
// list ended by page 0. A caller's list out of order is sorted, so the merge keeps the table in
// page order; of equal pages the first listed is kept.
struct NewPages {
    std::vector<std::int32_t> pages;
    std::vector<std::array<WCHAR, kChapterRangeChars>> ranges; // empty without range texts
};

// Longest list of new pages taken: more than the pages a row can hold is no list of a document.
constexpr std::size_t kMaxNewPages = kChapterLastPage;

// False for a page out of 1-32767, a list longer than kMaxNewPages, or no memory.
bool SortNewPages(const std::int32_t* pages, const WCHAR (*rangeTexts)[kChapterRangeChars], NewPages* out) {
    std::size_t count = 0;
    for (; pages[count]; ++count) {
        if (count == kMaxNewPages || pages[count] < kChapterFirstPage || pages[count] > kChapterLastPage) {
            return false;
        }
    }
    try {
        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [pages](std::size_t a, std::size_t b) { return pages[a] < pages[b]; });
        out->pages.reserve(count + 1);
        for (std::size_t i : order) {
            out->pages.push_back(pages[i]);
            if (rangeTexts) {
                std::array<WCHAR, kChapterRangeChars> text{};
                for (std::size_t c = 0; c + 1 < kChapterRangeChars && rangeTexts[i][c]; ++c) {
                    text[c] = rangeTexts[i][c];
                }
                out->ranges.push_back(text);
            }
        }
        out->pages.push_back(0);
        if (rangeTexts) {
            out->ranges.push_back({});
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// What a new entry takes from the entry being edited.
struct NewEntryValues {
    std::uint8_t kind;
    std::int16_t tray;
    std::uint8_t print;
    bool coverForbidsPageOne; // a front cover of a type other than 1 is on
};

NewEntryValues EditedEntry(SettingsContext* context) {
    return NewEntryValues{static_cast<std::uint8_t>(FieldNumber(context, FieldId::wdmChapterKind)),
                          static_cast<std::int16_t>(FieldNumber(context, FieldId::wdmChapterTray)),
                          static_cast<std::uint8_t>(FieldNumber(context, FieldId::wdmChapterPrint)),
                          GetItemValue(context, FieldId::vdmFuncSelectCover) != 0 &&
                              GetItemValue(context, FieldId::vdmCoverType) != kCoverTypeAllowingRanges};
}

ChapterEntry MakeEntry(std::int32_t page, const NewEntryValues& values, const WCHAR* range) {
    ChapterEntry entry{};
    entry.page = static_cast<std::int16_t>(page);
    entry.kind = values.kind;
    if (values.kind == kChapterKindTray || values.kind == kChapterKindRange) {
        entry.tray = values.tray;
        entry.print = values.print;
    }
    if (values.kind == kChapterKindRange && range) {
        for (std::size_t i = 0; i + 1 < kChapterRangeChars && range[i]; ++i) {
            entry.range[i] = range[i];
        }
    }
    return entry;
}

// Why the new page (range s..e for kind 3) may not go in beside the old entry next in line:
// ranges may not overlap each other nor hold a single entry, and a range may not start at page 1
// while the front cover takes it. kNone when it may.
ChapterRefusal RangeRefusal(const NewEntryValues& values, std::int32_t page, const WCHAR* range,
                            const ChapterEntry& old) {
    const bool isRange = values.kind == kChapterKindRange;
    const std::int32_t s = page;
    const std::int32_t e = isRange ? ChapterRangeEnd(range, page) : page;
    if (old.kind == kChapterKindRange) {
        const std::int32_t d = old.page;
        const std::int32_t c = ChapterRangeEnd(old.range, old.page);
        if ((d <= s && s <= c) || (d <= e && e <= c) || (s < d && e > c)) {
            return ChapterRefusal::kOverlap;
        }
    } else if (isRange && s <= old.page && old.page <= e) {
        return ChapterRefusal::kOverlap;
    }
    return isRange && values.coverForbidsPageOne && s == 1 ? ChapterRefusal::kRangeAtCover
                                                           : ChapterRefusal::kNone;
}

// Merges the new pages into the table (both in ascending order) from the copy of the old rows.
// Answers the rows of the result, or -1 when they do not fit or a range is refused (why tells which).
std::int32_t MergePages(const ChapterTable& table, const ChapterEntry* old, std::int32_t inUse,
                        const NewPages& added, const NewEntryValues& values, ChapterRefusal* why) {
    const std::int32_t* pages = added.pages.data();
    auto rangeOf = [&added](std::int32_t i) -> const WCHAR* {
        return added.ranges.empty() ? nullptr : added.ranges[static_cast<std::size_t>(i)].data();
    };
    std::int32_t i = 0;
    std::int32_t p = 0;
    std::int32_t j = 0;
    for (;;) {
        const ChapterEntry& next = OldRow(old, inUse, p);
        const std::int32_t page = pages[i];
        if (next.page == 0 && page == 0) {
            return j;
        }
        if (j == table.limit) {
            *why = ChapterRefusal::kFull;
            return -1;
        }
        // Each new page is checked against every old entry up to the one it goes before.
        if (page != 0 && rangeOf(i)) {
            *why = RangeRefusal(values, page, rangeOf(i), next);
            if (*why != ChapterRefusal::kNone) {
                return -1;
            }
        }
        if (j > 0 && table.rows[j - 1].page == page) {
            ++i; // the same new page twice
            continue;
        }
        if (next.page != 0 && (next.page < page || page == 0)) {
            table.rows[j++] = next;
            ++p;
            continue;
        }
        if (next.page == page) {
            ++p; // the new entry replaces the old one
        }
        table.rows[j++] = MakeEntry(page, values, rangeOf(i));
        ++i;
    }
}

// The use-tray field of slot k (1-based); slots beyond the eighth share the first field.
FieldId UseTrayField(std::int32_t slot) {
    return slot >= 1 && slot <= kChapterUseTraySlots ? kChapterUseTrayFields[slot - 1]
                                                     : kChapterUseTrayFields[0];
}

// Counts the distinct trays of the kind-0 rows against wdmChapterTrayMax; with write, each new tray
// goes into the next use-tray slot and wdmChapterTrayNum counts them. False when there are too many.
// There are eight use-tray slots: a larger wdmChapterTrayMax still allows eight trays, so a ninth
// is refused and never written over the first slot.
std::int32_t TrayLimit(SettingsContext* context) {
    return std::min(FieldNumber(context, FieldId::wdmChapterTrayMax), kChapterUseTraySlots);
}

bool WalkUsedTrays(SettingsContext* context, const ChapterEntry* rows, std::int32_t count, bool write,
                   std::int32_t limit) {
    std::uint32_t used = 0;
    std::int32_t k = 0;
    for (std::int32_t r = 0; r < count; ++r) {
        if (rows[r].kind != kChapterKindTray) {
            continue;
        }
        const std::uint32_t bit =
            1u << (static_cast<std::uint32_t>(ChapterTrayCode(context, rows[r].tray)) % 32);
        if (used & bit) {
            continue;
        }
        used |= bit;
        if (++k > limit) {
            return false;
        }
        if (write) {
            SetItemValue(context, FieldId::wdmChapterTrayNum, static_cast<std::uint64_t>(k));
            SetItemValue(context, UseTrayField(k), static_cast<std::uint64_t>(rows[r].tray));
        }
    }
    return true;
}

// False when a row leaves a tray blank on which another row prints.
bool PrintValuesAgree(const ChapterEntry* rows, std::int32_t count) {
    for (std::int32_t r = 0; r < count; ++r) {
        if (rows[r].print != kChapterPrintOff) {
            continue;
        }
        for (std::int32_t q = 0; q < count; ++q) {
            if (rows[q].print == kChapterPrintOn && rows[q].tray == rows[r].tray) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool OpenChapterTable(SettingsContext* context, ChapterTable* table) {
    ChapterModuleData* data = ModuleDataOf(context);
    if (!data || !table) {
        return false;
    }
    UiState* work = context->work;
    if (!work->chapterTable) {
        data->tableRows = 0;
    }
    const std::uint32_t wanted =
        static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterMax)) + 1u;
    if (data->tableRows < wanted) {
        auto* rows = static_cast<ChapterEntry*>(
            AllocZeroed(wanted * static_cast<std::uint32_t>(sizeof(ChapterEntry))));
        if (rows) {
            if (work->chapterTable) {
                std::memcpy(rows, work->chapterTable, data->tableRows * sizeof(ChapterEntry));
            }
            FreeGlobal(work->chapterTable);
            work->chapterTable = rows;
            data->tableRows = wanted;
        }
    }
    if (!work->chapterTable) {
        return false;
    }
    table->rows = work->chapterTable;
    table->limit = static_cast<std::int32_t>(std::min(wanted, data->tableRows)) - 1;
    return true;
}

std::int32_t ChapterRowsInUse(SettingsContext* context, const ChapterTable& table) {
    const auto count =
        static_cast<std::int32_t>(static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterNum)));
    return std::min(count, table.limit);
}

std::int32_t ChapterRangeEnd(const WCHAR* text, std::int32_t page) {
    if (!text || text[0] == 0) {
        return page;
    }
    std::size_t at = 0;
    while (at < kChapterRangeChars && text[at] && text[at] != u'-') {
        ++at;
    }
    at = at < kChapterRangeChars && text[at] == u'-' ? at + 1 : 0;
    // A decimal number as strtol reads one: blanks, a sign, then digits up to the first other one.
    while (at < kChapterRangeChars && (text[at] == u' ' || text[at] == u'\t')) {
        ++at;
    }
    bool negative = false;
    if (at < kChapterRangeChars && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at++] == u'-';
    }
    std::int64_t value = 0;
    for (; at < kChapterRangeChars && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = std::min<std::int64_t>(value * 10 + (text[at] - u'0'), INT32_MAX);
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

void SetChapterField(SettingsContext* context, FieldId fieldId, std::int64_t value) {
    FieldDescriptor* row = nullptr;
    const auto current =
        static_cast<std::int64_t>(static_cast<std::int32_t>(GetItemValue(context, fieldId, &row)));
    if (row && current != value) {
        SetFieldValue(context, row, static_cast<std::uint64_t>(value));
    }
}

ChapterEntry* GetChapterEntry(SettingsContext* context, std::int32_t n) {
    ChapterTable table{};
    if (!OpenChapterTable(context, &table) || n < 0 || n >= ChapterRowsInUse(context, table)) {
        return nullptr;
    }
    return &table.rows[n];
}

std::int32_t AddChapterPages(SettingsContext* context, PageRecord* page, const std::int32_t* pages,
                             const WCHAR (*rangeTexts)[kChapterRangeChars]) {
    return AddChapterPagesTellingWhy(context, page, pages, rangeTexts, nullptr);
}

std::int32_t AddChapterPagesTellingWhy(SettingsContext* context, PageRecord*, const std::int32_t* pages,
                                       const WCHAR (*rangeTexts)[kChapterRangeChars], ChapterRefusal* why) {
    ChapterRefusal refusal = ChapterRefusal::kNone;
    if (!why) {
        why = &refusal;
    }
    *why = ChapterRefusal::kNone;
    ChapterTable table{};
    NewPages added;
    if (!pages || !SortNewPages(pages, rangeTexts, &added) || !OpenChapterTable(context, &table)) {
        return 1;
    }
    const TableCopy old(table);
    if (!old.get()) {
        return 1;
    }
    const std::int32_t count =
        MergePages(table, old.get(), ChapterRowsInUse(context, table), added, EditedEntry(context), why);
    // The trays are judged before any tray field is written, so a refused change leaves them alone.
    if (count >= 0 && !WalkUsedTrays(context, table.rows, count, false, TrayLimit(context))) {
        *why = ChapterRefusal::kTooManyTrays;
    } else if (count >= 0 && !PrintValuesAgree(table.rows, count)) {
        *why = ChapterRefusal::kPrintConflict;
    }
    if (count < 0 || *why != ChapterRefusal::kNone) {
        std::memcpy(table.rows, old.get(), table.limit * sizeof(ChapterEntry));
        return 1;
    }
    WalkUsedTrays(context, table.rows, count, true, TrayLimit(context));
    std::memset(table.rows + count, 0, (table.limit - count) * sizeof(ChapterEntry));
    SetChapterField(context, FieldId::wdmChapterNum, count);
    return 0;
}

std::int32_t CopyChapterRows(SettingsContext* context, ChapterEntry* out, std::int32_t count) {
    ChapterTable table{};
    if (!out || count <= 0 || !OpenChapterTable(context, &table)) {
        return 0;
    }
    const std::int32_t rows = std::min(count, table.limit);
    std::memcpy(out, table.rows, static_cast<std::size_t>(rows) * sizeof(ChapterEntry));
    return rows;
}

std::int32_t RestoreChapterRows(SettingsContext* context, const ChapterEntry* rows, std::int32_t count) {
    ChapterTable table{};
    if (!rows || count < 0 || !OpenChapterTable(context, &table)) {
        return 0;
    }
    const std::int32_t taken = std::min(count, table.limit);
    std::memcpy(table.rows, rows, static_cast<std::size_t>(taken) * sizeof(ChapterEntry));
    std::memset(table.rows + taken, 0,
                static_cast<std::size_t>(table.limit + 1 - taken) * sizeof(ChapterEntry));
    return taken;
}

void RecountChapterTrays(SettingsContext* context) {
    ChapterTable table{};
    if (OpenChapterTable(context, &table)) {
        SetChapterField(context, FieldId::wdmChapterTrayNum, 0);
        WalkUsedTrays(context, table.rows, ChapterRowsInUse(context, table), true, kChapterUseTraySlots);
    }
}

std::int32_t DeleteChapterEntry(SettingsContext* context, std::int32_t index) {
    // The chapter list control only shows the table; a context without it (the driver interface's)
    // deletes alike.
    ChapterTable table{};
    if (!OpenChapterTable(context, &table) || index < 0 || index >= ChapterRowsInUse(context, table)) {
        return 1;
    }
    const TableCopy old(table);
    if (!old.get()) {
        return 1;
    }
    const std::int32_t inUse = ChapterRowsInUse(context, table);
    std::int32_t count = -1;
    for (std::int32_t j = 0, from = 0; j < table.limit; ++j, ++from) {
        from += from == index ? 1 : 0;
        table.rows[j] = j < table.limit - 1 ? OldRow(old.get(), inUse, from) : ChapterEntry{};
        if (count < 0 && table.rows[j].page == 0) {
            count = j;
        }
    }
    SetChapterField(context, FieldId::wdmChapterNum, count);
    return 0;
}

std::int32_t ClearChapterTable(SettingsContext* context) {
    ChapterTable table{};
    if (OpenChapterTable(context, &table)) {
        std::memset(table.rows, 0, table.limit * sizeof(ChapterEntry));
    }
    if (context) {
        SetChapterField(context, FieldId::wdmChapterNum, 0);
    }
    return 0;
}

std::int32_t CompareChapterTables(SettingsContext* context, const ChapterEntry* first,
                                  const ChapterEntry* second) {
    if (!first || !second) {
        return 1;
    }
    // The rows in use, never more than the table can hold.
    const auto inUse = static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterNum));
    const auto capacity = static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterMax));
    const std::int32_t count = std::min(inUse, capacity);
    for (std::int32_t r = 0; r < count; ++r) {
        const ChapterEntry& a = first[r];
        const ChapterEntry& b = second[r];
        if (a.page != b.page || a.kind != b.kind || a.tray != b.tray || a.print != b.print) {
            return 1;
        }
    }
    return 0;
}
