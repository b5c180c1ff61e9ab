// The field dictionary: the static table built from its data files, the run-time copies of the
// contexts, and the lookups by field id, model key and name.
#include "settings/core/field_dictionary.h"

#include "settings/core/field_internal.h"
#include "settings/core/name_tables.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {

// One line of field_dictionary.tsv.
struct FieldLine {
    std::uint16_t id;
    std::uint16_t modelKey;
    std::uint8_t area;
    std::uint8_t typeCode;
    std::uint16_t size;
    std::uint16_t offset;
    std::uint8_t storage;
    const WCHAR* section;
    const WCHAR* key;
    std::uint8_t special;
    std::uint8_t sets;
    const WCHAR* name;
};

// One line of value_maps.tsv.
struct ValueMapLine {
    FieldId field;
    std::uint8_t segment;
    std::uint32_t value;
    std::uint16_t option;
};

constexpr FieldLine kFieldLines[] = {
#include "tables/field_dictionary.inc"
};
static_assert(std::size(kFieldLines) == kFieldCount);

constexpr ValueMapLine kValueMapLines[] = {
#include "tables/value_maps.inc"
};

constexpr int kLowRowCount = kLastLowFieldId;

// The row index (from 0) of an id in the static order, -1 for an id without a row.
constexpr int RowIndexOfId(unsigned id) {
    if (id >= 1 && id <= kLastLowFieldId) {
        return static_cast<int>(id) - 1;
    }
    if (id >= kFirstHighFieldId && id <= kLastHighFieldId) {
        return static_cast<int>(id) - kFirstHighFieldId + kLowRowCount;
    }
    return -1;
}

constexpr bool RowsHoldTheirIds() {
    for (int i = 0; i < kFieldCount; ++i) {
        if (RowIndexOfId(kFieldLines[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(RowsHoldTheirIds(), "field_dictionary.tsv: rows must hold ids 1-1558, then 10001-10434");

// Value map lines come grouped by field in id order, segment 0 before segment 1, options non-zero;
// this lets every map be one run of the packed array.
constexpr bool ValueMapLinesGrouped() {
    int previousRow = -1;
    int previousSegment = 0;
    for (const ValueMapLine& line : kValueMapLines) {
        int row = RowIndexOfId(FieldNumber(line.field));
        if (row < 0 || line.segment > 1 || line.option == 0) {
            return false;
        }
        bool sameField = row == previousRow;
        if (sameField ? line.segment < previousSegment : (row < previousRow || line.segment != 0)) {
            return false;
        }
        previousRow = row;
        previousSegment = line.segment;
    }
    return true;
}
static_assert(ValueMapLinesGrouped(), "value_maps.tsv: lines must be grouped by field and segment");

// Number of segments in the value map lines (each gets an end row).
constexpr std::size_t CountSegments() {
    std::size_t segments = 0;
    int previousRow = -1;
    int previousSegment = -1;
    for (const ValueMapLine& line : kValueMapLines) {
        int row = RowIndexOfId(FieldNumber(line.field));
        if (row != previousRow || line.segment != previousSegment) {
            ++segments;
        }
        previousRow = row;
        previousSegment = line.segment;
    }
    return segments;
}

constexpr std::size_t kValueMapRowCount = std::size(kValueMapLines) + CountSegments();

// All value maps packed: per field its first segment, an end row, and the second segment with its
// end row when it has one; start[i] is the first row of row i's map, -1 for none.
struct PackedValueMaps {
    std::array<FieldValueMapRow, kValueMapRowCount> rows{};
    std::array<int, kFieldCount> start{};
};

constexpr PackedValueMaps PackValueMaps() {
    PackedValueMaps packed{};
    for (int& s : packed.start) {
        s = -1;
    }
    std::size_t next = 0;
    const std::size_t lineCount = std::size(kValueMapLines);
    for (std::size_t i = 0; i < lineCount; ++i) {
        const ValueMapLine& line = kValueMapLines[i];
        int row = RowIndexOfId(FieldNumber(line.field));
        if (packed.start[row] < 0) {
            packed.start[row] = static_cast<int>(next);
        }
        packed.rows[next++] = FieldValueMapRow{line.value, line.option, 0};
        bool segmentEnds = i + 1 == lineCount || kValueMapLines[i + 1].field != line.field ||
                           kValueMapLines[i + 1].segment != line.segment;
        if (segmentEnds) {
            packed.rows[next++] = FieldValueMapRow{0, 0, 0};
        }
    }
    return packed;
}

constexpr PackedValueMaps kValueMaps = PackValueMaps();

constexpr std::uint64_t SetFlags(std::uint8_t sets) {
    return ((sets & 1) ? kFieldLayoutSet : 0) | ((sets & 2) ? kFieldQualitySet : 0) |
           ((sets & 4) ? kFieldWatermarkSet : 0);
}

constexpr std::array<StaticFieldDescriptor, kFieldCount> BuildStaticTable() {
    std::array<StaticFieldDescriptor, kFieldCount> table{};
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldLine& line = kFieldLines[i];
        int map = kValueMaps.start[i];
        table[i] = StaticFieldDescriptor{line.id,
                                         line.modelKey,
                                         static_cast<std::uint64_t>(line.size) |
                                             static_cast<std::uint64_t>(line.typeCode & 0x3F) << 24 |
                                             static_cast<std::uint64_t>(line.area & 0x3) << 30,
                                         line.offset,
                                         line.storage,
                                         line.section,
                                         line.key,
                                         map < 0 ? nullptr : &kValueMaps.rows[static_cast<std::size_t>(map)],
                                         line.special,
                                         SetFlags(line.sets),
                                         line.name};
    }
    return table;
}

// The static dictionary as the compiler builds it from the data files. It is read only while the
// compiler builds the template rows and their side records below: a table of pointers in a shared
// library is rewritten by the loader page by page at every load (some 175 KB here), so the library
// keeps the pointers once, in the template, and GetStaticFieldTable makes the static rows from the
// template at the first ask.
constexpr std::array<StaticFieldDescriptor, kFieldCount> kStaticTable = BuildStaticTable();

// What a new dictionary starts from, built by the compiler: the static rows with the change
// state cleared, and their side records (value map and name). A context's dictionary is a copy
// of the rows, pointing at the library's side records (which no context changes), so that a new
// dictionary fills only the pages of its rows.
constexpr std::array<FieldSideRecord, kFieldCount> BuildSideRecords() {
    std::array<FieldSideRecord, kFieldCount> sides{};
    for (int i = 0; i < kFieldCount; ++i) {
        sides[i] = FieldSideRecord{kStaticTable[i].valueMap, kStaticTable[i].name};
    }
    return sides;
}
constexpr std::array<FieldSideRecord, kFieldCount> kTemplateSides = BuildSideRecords();

constexpr std::array<FieldDescriptor, kFieldCount> BuildTemplateRows() {
    std::array<FieldDescriptor, kFieldCount> rows{};
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& s = kStaticTable[i];
        rows[i] = FieldDescriptor{.section = s.section,
                                  .key = s.key,
                                  .side = &kTemplateSides[static_cast<std::size_t>(i)],
                                  .typeWord = static_cast<std::uint32_t>(s.typeWord),
                                  .id = static_cast<std::uint16_t>(s.id),
                                  .modelKey = static_cast<std::uint16_t>(s.modelKey),
                                  .offset = static_cast<std::uint16_t>(s.offset),
                                  .flags = static_cast<std::uint16_t>(s.flags & 0x3FF),
                                  .storageClass = static_cast<std::uint8_t>(s.storageClass),
                                  .specialKind = static_cast<std::uint8_t>(s.specialKind),
                                  .uiAttributes = 0};
    }
    return rows;
}
constexpr std::array<FieldDescriptor, kFieldCount> kTemplateRows = BuildTemplateRows();

// The static row of a template row and its side record: all that the static row holds, the change
// state aside (0 in both).
constexpr StaticFieldDescriptor StaticRowOfTemplate(const FieldDescriptor& row) {
    return StaticFieldDescriptor{row.id,           row.modelKey, row.typeWord,  row.offset,
                                 row.storageClass, row.section,  row.key,       row.side->valueMap,
                                 row.specialKind,  row.flags,    row.side->name};
}

constexpr bool SameStaticRow(const StaticFieldDescriptor& a, const StaticFieldDescriptor& b) {
    return a.id == b.id && a.modelKey == b.modelKey && a.typeWord == b.typeWord && a.offset == b.offset &&
           a.storageClass == b.storageClass && a.section == b.section && a.key == b.key &&
           a.valueMap == b.valueMap && a.specialKind == b.specialKind && a.flags == b.flags &&
           a.name == b.name;
}

constexpr bool TemplateHoldsStaticTable() {
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (!SameStaticRow(StaticRowOfTemplate(kTemplateRows[i]), kStaticTable[i])) {
            return false;
        }
    }
    return true;
}
static_assert(TemplateHoldsStaticTable(), "the template rows give back every static row");

// Index (from 0) of the first row after the ids 1-1558, found from the first dictionary asked for
// an id above 10000. Every dictionary is a copy of the static one, so one number serves all; the
// threads that race to compute it store the same value.
std::atomic<int> g_highIdGap{0};

int HighIdGap(const FieldDescriptor* rows, int count) {
    int gap = g_highIdGap.load(std::memory_order_relaxed);
    if (gap != 0) {
        return gap;
    }
    for (int i = 1; i < count; ++i) {
        if (rows[i].id != rows[i - 1].id + 1) {
            g_highIdGap.store(i, std::memory_order_relaxed);
            return i;
        }
    }
    return 0;
}

// The search for a number beyond the row count: first row, last row, halving the range between
// them, then a scan from the last row down.
FieldDescriptor* SearchRows(FieldDescriptor* rows, int count, std::uint16_t id) {
    if (rows[0].id == id) {
        return rows;
    }
    if (rows[count - 1].id == id) {
        return rows + count - 1;
    }
    int low = 0;
    int high = count - 1;
    while (high - low > 1) {
        int middle = low + (high - low) / 2;
        if (rows[middle].id == id) {
            return rows + middle;
        }
        if (rows[middle].id < id) {
            low = middle;
        } else {
            high = middle;
        }
    }
    for (int i = count - 1; i >= 0; --i) {
        if (rows[i].id == id) {
            return rows + i;
        }
    }
    return nullptr;
}

} // namespace

const StaticFieldDescriptor* GetStaticFieldTable() {
    // Made at the first ask in zero-filled memory of the library, which only a process that asks
    // for the static rows fills.
    static std::array<StaticFieldDescriptor, kFieldCount> table;
    static std::once_flag made;
    std::call_once(made, [] {
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            table[i] = StaticRowOfTemplate(kTemplateRows[i]);
        }
    });
    return table.data();
}

const FieldDescriptor* GetTemplateFieldRows() {
    return kTemplateRows.data();
}

FieldDictionary* CreateFieldDictionary() {
    // One block holds the dictionary and its rows, so that one free releases it all.
    struct Block {
        FieldDictionary dictionary;
        FieldDescriptor rows[kFieldCount];
    };
    static_assert(offsetof(Block, dictionary) == 0,
                  "DestroyFieldDictionary frees the block by its dictionary");
    static_assert(sizeof(kTemplateRows) == sizeof(Block::rows));
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (!block) {
        return nullptr;
    }
    std::memcpy(block->rows, kTemplateRows.data(), sizeof(block->rows));
    block->dictionary = FieldDictionary{};
    block->dictionary.count = kFieldCount;
    block->dictionary.rows = block->rows;
    NoteSettingsImageSize();
    return &block->dictionary;
}

void DestroyFieldDictionary(FieldDictionary* dictionary) {
    std::free(dictionary);
}

FieldDescriptor* FindField(const SettingsContext* context, FieldId field) {
    const std::uint16_t id = FieldNumber(field);
    if (!context || !context->dictionary || id == 0) {
        return nullptr;
    }
    FieldDescriptor* rows = context->dictionary->rows;
    int count = context->dictionary->count;
    if (!rows || count <= 0) {
        return nullptr;
    }
    unsigned n = id;
    if (id > 10000) {
        n = id - 10000u + static_cast<unsigned>(HighIdGap(rows, count));
    }
    if (n <= static_cast<unsigned>(count)) {
        // Direct index. Only the row of the id itself is answered: the numbers 1559-1992 would
        // otherwise land on the rows of 10001-10434.
        FieldDescriptor* d = rows + (n - 1);
        return d->id == id ? d : nullptr;
    }
    return SearchRows(rows, count, id);
}

FieldDescriptor* FindFieldByKey(const SettingsContext* context, std::uint16_t key) {
    if (!context || !context->dictionary || !context->dictionary->rows || key == 0) {
        return nullptr;
    }
    FieldDescriptor* rows = context->dictionary->rows;
    for (int i = 0, n = context->dictionary->count; i < n; ++i) {
        if (rows[i].modelKey == key) {
            return rows + i;
        }
    }
    const ModelEntry* entry = ModelEntryById(context, static_cast<std::int16_t>(key));
    return entry && entry->fieldId != kNoField ? FindField(context, entry->fieldId) : nullptr;
}

FieldId DescriptorFieldId(const FieldDescriptor* d) {
    return d ? FieldIdOf(static_cast<unsigned>(d->id)) : kNoField;
}

LPCWSTR FieldKeyName(const SettingsContext* context, FieldId id) {
    const FieldDescriptor* d = FindField(context, id);
    return d && d->side ? d->side->name : nullptr;
}
