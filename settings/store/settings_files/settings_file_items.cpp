// The settings-file item loop: the section a kind of file uses, the fields it selects, and the
// read of a checked file or the write of the section through a growing buffer.
#include "settings/store/settings_files/settings_file_items.h"

#include "settings/core/context_policy.h"
#include "settings/store/settings_files/settings_file_header_internal.h"
#include "settings/store/settings_files/settings_file_internal.h"

#include "platform/winfile.h"
#include "settings/core/environment.h"
#include "settings/core/hook_list.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/setting_locks.h"
#include "settings/core/text_util.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/core/registry_access.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"
#include "settings/core/public/fields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The rows the loop visits: positions 0-1248 of the dictionary without 696-913 (ids 1-696 and
// 915-1249); a printer-section loop visits every row.
constexpr int kLoopRows = 1249;
constexpr int kSkippedFirst = 696;
constexpr int kSkippedLast = 913;
// The set-membership bits of a row's flags word.
constexpr std::uint64_t kLayoutBits = 0xC;
constexpr std::uint64_t kQualityBits = 0x30;
constexpr std::uint64_t kWatermarkBits = 0xC0;
// Bytes a UTF-16 character may take in the system's code page, and room per line beyond it.
constexpr std::uint64_t kBytesPerChar = 4;
constexpr std::uint64_t kLineRoom = 16;
constexpr std::uint64_t kHeaderRoom = 256;

// What the flags make of one loop; a plain restore reads a settings file proper (flags holding
// nothing but kSettingsFileRead and kSettingsFileNoPlainRules).
struct LoopKind {
    std::uint32_t flags;
    bool read;
    bool plainRead;
    bool plainWrite;
    bool plainRestore;
    // Whether a feature module may claim rows (FeatureEvent::kSettingsFileRow).
    bool rowsClaimable;
};

bool Has(std::uint32_t flags, std::uint32_t bits) {
    return (flags & bits) != 0;
}

bool IsStampOnly(std::uint64_t id) {
    return id >= kSfFirstStampOnly && id <= kSfLastStampOnly;
}

// The section of the loop, brackets turned into commas.
std::u16string LoopSection(SettingsContext* context, const LoopKind& kind) {
    const std::uint32_t f = kind.flags;
    std::u16string name;
    if (kind.read && (Has(f, kSettingsFileLanguageRead) || Has(f, kSettingsFileLanguage))) {
        name = LanguageCodeOf(context);
    } else if (!Has(f, kSettingsFileLanguageRead) && Has(f, kSettingsFileVsdSection)) {
        name = kVsdSectionName;
    } else {
        name = PrinterNameOf(context);
    }
    EscapeIniBrackets(name.data());
    return name;
}

// The filters of the loop that depend on a field's id alone (item_filters.h), one bit each.
enum IdFilter : std::uint16_t {
    kIdSettingsFileItem = 1u << 0,
    kIdNotJobCompleteSupport = 1u << 1,
    kIdNotAuthentication = 1u << 2,
    kIdNotJobComplete = 1u << 3,
    kIdNotLockInfo = 1u << 4,
    kIdNotPassword = 1u << 5,
    kIdNotSecret = 1u << 6,
    kIdNotGroup3 = 1u << 7,
    kIdPrinterSection = 1u << 8,
};

// Ids below this bound take their filter bits from a table; the dictionary's ids all lie below it.
constexpr std::size_t kIdFilterIds = 1u << 14;

std::uint16_t ComputeIdFilters(std::uint64_t id) {
    FieldDescriptor row{};
    row.id = id;
    const auto id16 = static_cast<std::uint16_t>(id);
    const auto bit = [](int on, IdFilter filter) { return on ? static_cast<std::uint16_t>(filter) : 0; };
    return static_cast<std::uint16_t>(
        bit(IsSettingsFileItem(&row), kIdSettingsFileItem) |
        bit(IsNotJobCompleteSupportItem(&row), kIdNotJobCompleteSupport) |
        bit(IsNotAuthenticationItem(&row), kIdNotAuthentication) |
        bit(IsNotJobCompleteItem(&row), kIdNotJobComplete) | bit(IsNotLockInfoItem(id16), kIdNotLockInfo) |
        bit(IsNotPasswordItem(&row), kIdNotPassword) | bit(IsNotSecretItem(id16), kIdNotSecret) |
        bit(IsNotGroup3Item(&row), kIdNotGroup3) | bit(IsPrinterSectionItem(&row), kIdPrinterSection));
}

// The id filters of a row: every row of every loop asks several of them, so they are worked out
// once for the ids of the table (they depend on fixed tables only). The table goes with the
// library's other statics when the library is unloaded.
std::uint16_t IdFilters(const FieldDescriptor* row) {
    static const std::unique_ptr<const std::array<std::uint16_t, kIdFilterIds>> table = [] {
        auto made = std::make_unique<std::array<std::uint16_t, kIdFilterIds>>();
        for (std::size_t id = 0; id < kIdFilterIds; ++id) {
            (*made)[id] = ComputeIdFilters(id);
        }
        return made;
    }();
    return row->id < kIdFilterIds ? table->data()[row->id] : ComputeIdFilters(row->id);
}

bool HasFilter(std::uint16_t filters, IdFilter filter) {
    return (filters & filter) != 0;
}

// The set filters of presets, quality sets and stamps, and the stamp-only fields of a write.
bool PassesSetFilters(const LoopKind& kind, const FieldDescriptor* row, std::uint16_t filters) {
    const std::uint32_t f = kind.flags;
    const bool layoutWrite = Has(f, kSettingsFileDriverSection | kSettingsFileLanguageRead);
    if (Has(f, kSettingsFilePreset) && (kind.read || layoutWrite) && !(row->flags & kLayoutBits)) {
        return false;
    }
    if (Has(f, kSettingsFileQuality) && !(row->flags & kQualityBits)) {
        return false;
    }
    if (Has(f, kSettingsFileStamp) && !(row->flags & kWatermarkBits)) {
        return false;
    }
    if (!kind.read && !Has(f, kSettingsFileStamp) && IsStampOnly(row->id)) {
        return false;
    }
    return !Has(f, kSettingsFileLanguage) || HasFilter(filters, kIdNotGroup3);
}

// Whether the row takes part in the loop, the filters in the order the kinds rely on.
bool TakesPart(SettingsContext* context, const LoopKind& kind, FieldDescriptor* row) {
    const std::uint32_t f = kind.flags;
    const std::uint16_t filters = IdFilters(row);
    if (!PassesSetFilters(kind, row, filters)) {
        return false;
    }
    if (kind.rowsClaimable) {
        SettingsFileRowEvent claim{row, 0};
        if (SendFeatureEvent(context, FeatureEvent::kSettingsFileRow, &claim) != 0 || claim.answer != 0) {
            return false;
        }
    }
    if ((Has(f, kSettingsFileArea3) && FieldAreaOf(row) != kArea3) ||
        (Has(f, kSettingsFilePrinterSection) && !HasFilter(filters, kIdPrinterSection) &&
         !IsCustomMediaItem(context, row))) {
        return false;
    }
    if (kind.plainRead &&
        !(HasFilter(filters, kIdSettingsFileItem) && HasFilter(filters, kIdNotJobCompleteSupport))) {
        return false;
    }
    if ((Has(f, kSettingsFileVsdSection) && !(row->flags & kLayoutBits)) ||
        !HasFilter(filters, kIdNotAuthentication) ||
        (Has(f, kSettingsFileLanguage) && !HasFilter(filters, kIdNotJobComplete)) ||
        !HasFilter(filters, kIdNotLockInfo)) {
        return false;
    }
    if (kind.plainWrite && !HasFilter(filters, kIdNotPassword)) {
        return false;
    }
    // No kind of file carries a password or a user code.
    return HasFilter(filters, kIdNotSecret) && SettingsFileKeyOf(row) != nullptr;
}

// The stamp kind makes the stamp's own fields members of the watermark set for the rest of the
// context's life.
void PromoteStampFields(SettingsContext* context) {
    for (std::uint16_t id = kSfFirstStampOnly; id <= kSfLastStampOnly; ++id) {
        if (FieldDescriptor* row = FindField(context, FieldIdOf(id))) {
            SetRowFlags(context, row, (row->flags & ~kWatermarkBits) | 0x40);
        }
    }
}

// Calls visit for every row of the loop that takes part, in dictionary order.
template <typename Visit> void ForEachRow(SettingsContext* context, const LoopKind& kind, Visit visit) {
    if (Has(kind.flags, kSettingsFileStamp) && ContextPolicyOf(context).stampModePromotesFields) {
        PromoteStampFields(context);
    }
    if (Has(kind.flags, kSettingsFileUserSize | kSettingsFileSrcUserSize)) {
        const FieldId first = Has(kind.flags, kSettingsFileSrcUserSize) ? FieldId::wdmSrcFreeSizeName
                                                                        : FieldId::wdmFreeSizeName;
        for (int i = 0; i < kSfFreeSizeFields; ++i) {
            FieldDescriptor* row = FindField(context, FieldIdAfter(first, static_cast<unsigned>(i)));
            if (row && TakesPart(context, kind, row)) {
                visit(row);
            }
        }
        return;
    }
    const int count = context->dictionary->count;
    const int rows = Has(kind.flags, kSettingsFilePrinterSection) ? count : std::min(count, kLoopRows);
    for (int i = 0; i < rows; ++i) {
        FieldDescriptor* row = &context->dictionary->rows[i];
        if ((i < kSkippedFirst || i > kSkippedLast) && TakesPart(context, kind, row)) {
            visit(row);
        }
    }
}

void SendLoopDone(SettingsContext* context, std::uint32_t flags, LPCWSTR path, const char* text,
                  std::string* bytes) {
    SettingsFileDoneEvent done{flags, path, text, bytes};
    SendFeatureEvent(context, FeatureEvent::kSettingsFileDone, &done);
}

// The selected fields from the section body with one cursor; 1 when every one was found, and the
// count of those found. Without the section no field is found.
int ReadRows(SettingsContext* context, const LoopKind& kind, LPCWSTR path, const std::u16string& section,
             const char* body, std::uint32_t* cursor, int* foundRows, std::vector<std::uint16_t>* foundIds) {
    int answer = 1;
    ForEachRow(context, kind, [&](FieldDescriptor* row) {
        int found = 0;
        if (body) {
            RowKeyedAs keyed(row, section.c_str(), SettingsFileKeyOf(row));
            found = ReadFieldFromIni(context, row, path, body, cursor);
        }
        if (found) {
            MarkSettingsFileRowChanged(context, row);
            ++*foundRows;
            if (foundIds) {
                foundIds->push_back(static_cast<std::uint16_t>(row->id));
            }
        } else {
            answer = 0;
        }
        if (kind.plainRead && row->id == FieldNumber(FieldId::vdmPresetNo)) {
            SetItemValue(context, FieldId::vdmPresetNo, kPresetNoneValue);
        }
    });
    return answer;
}

int ReadItems(const LoopKind& kind, LPCWSTR path, SettingsContext* context, const std::u16string& section,
              const SettingsFileText* loaded, std::vector<std::uint16_t>* foundIds) {
    std::optional<SettingsFileText> own;
    const SettingsFileText& file = loaded ? *loaded : own.emplace(path);
    bool damaged = false;
    const char* body = file.Section(section.c_str(), &damaged);
    if (!file.ok() || damaged) {
        SetPresetLoadFlag(context, kSettingsFileUnreadable);
        return 0;
    }
    // Every field is looked for in the section: its key lines are indexed once.
    const IniTextIndex index(body);
    std::uint32_t cursor = 0;
    std::uint32_t version = 0;
    if (!TestSettingsFileHeader(path, section.c_str(), kind.flags, context, body, &cursor, 1, &version)) {
        SetPresetLoadFlag(context, kSettingsFileHeaderMismatch);
        return 1;
    }
    // The lock check comes before the conversion, so a refused file leaves the context as it was.
    if (kind.plainRead && IsAnyLockBitSet(context) && !SettingsFileCheckKeyItemsIn(context, body)) {
        SetPresetLoadFlag(context, kSettingsFileLockedDiffer);
        return 0;
    }
    // A settings file proper that holds none of its settings (its header alone, or only lines that
    // name no setting) is no settings file: it is refused and leaves the context as it was, the
    // conversion steps and the preset number included.
    KeptSettings* kept = nullptr;
    if (kind.plainRestore) {
        kept = KeepSettings(context);
        if (!kept) {
            return 0;
        }
    }
    ConvertSettingsFileVersion(version, context);
    int found = 0;
    const std::size_t foundBefore = foundIds ? foundIds->size() : 0;
    const int answer = ReadRows(context, kind, path, section, body, &cursor, &found, foundIds);
    if (kept && found == 0) {
        PutBackSettings(context, kept);
        SetPresetLoadFlag(context, kSettingsFileUnreadable);
        if (foundIds) {
            foundIds->resize(foundBefore);
        }
        return 0;
    }
    ReleaseKeptSettings(kept);
    SendLoopDone(context, kind.flags, path, file.text(), nullptr);
    return answer;
}

// The selected fields into the output buffer; 1 when every one was written. A text with a line
// break is left out.
int WriteRows(SettingsContext* context, const LoopKind& kind, LPCWSTR path, const std::u16string& section,
              SettingsFileSectionBuffer& output) {
    int answer = 1;
    ForEachRow(context, kind, [&](FieldDescriptor* row) {
        RowKeyedAs keyed(row, section.c_str(), SettingsFileKeyOf(row));
        if (!output.Reserve(SettingsFileLineRoom(row))) {
            if (!HoldsLineBreak(context, row)) {
                answer = 0;
            }
            return;
        }
        if (WriteFieldLineToIni(context, row, path, output.get()) == FieldLine::kFailed) {
            answer = 0;
        }
    });
    return answer;
}

// A key that a line of INI text carries as it is, in upper case: printable ASCII (the same bytes in
// every code page) without blanks, '=' or a leading '[' or ';'. Empty for any other key.
std::string PlainKeyUpper(std::u16string_view key) {
    std::string upper;
    if (key.empty() || key.front() == u'[' || key.front() == u';') {
        return upper;
    }
    for (const char16_t c : key) {
        if (c <= u' ' || c >= 0x7F || c == u'=') {
            return {};
        }
        upper.push_back(static_cast<char>(UpperAscii(static_cast<char>(c))));
    }
    return upper;
}

// Whether no row that a plain write visits has the key of a row of the ranges (ASCII case
// ignored), every such key plain: then no line of the rows is one that a range line replaces. The
// keys are the names of the field table, which every dictionary's rows keep unchanged, so the
// answer is kept for the dictionary and ranges last asked (one answer for the process, under a
// lock).
bool LoopKeysMissRangeKeys(SettingsContext* context, std::span<const SettingsFileFieldRange> ranges) {
    struct Answer {
        const FieldDescriptor* rows = nullptr;
        int count = 0;
        std::vector<SettingsFileFieldRange> ranges;
        bool miss = false;
    };
    static std::mutex lock;
    static Answer last;
    std::lock_guard<std::mutex> guard(lock);
    const auto sameRange = [](const SettingsFileFieldRange& a, const SettingsFileFieldRange& b) {
        return a.first == b.first && a.last == b.last;
    };
    const FieldDictionary* dictionary = context->dictionary;
    if (last.rows == dictionary->rows && last.count == dictionary->count &&
        std::equal(ranges.begin(), ranges.end(), last.ranges.begin(), last.ranges.end(), sameRange)) {
        return last.miss;
    }
    last = Answer{dictionary->rows, dictionary->count, {ranges.begin(), ranges.end()}, false};
    std::unordered_set<std::string> rangeKeys;
    for (const SettingsFileFieldRange& range : ranges) {
        for (std::uint32_t id = range.first; id <= range.last; ++id) {
            const LPCWSTR key =
                SettingsFileKeyOf(FindField(context, FieldIdOf(static_cast<std::uint16_t>(id))));
            if (!key) {
                continue;
            }
            std::string upper = PlainKeyUpper(key);
            if (upper.empty()) {
                return false;
            }
            rangeKeys.insert(std::move(upper));
        }
    }
    const int rows = std::min<int>(dictionary->count, kLoopRows);
    for (int i = 0; i < rows; ++i) {
        const LPCWSTR key = SettingsFileKeyOf(&dictionary->rows[i]);
        if ((i >= kSkippedFirst && i <= kSkippedLast) || !key) {
            continue;
        }
        const std::string upper = PlainKeyUpper(key);
        if (upper.empty() || rangeKeys.contains(upper)) {
            return false;
        }
    }
    last.miss = true;
    return true;
}

// The section of a write built in the buffer and rewritten into the file (the bytes of a file held
// in memory when given, the path then null); with ranges, their lines then go into the same
// section (SettingsFileItemsWithRanges).
int WriteItems(const LoopKind& kind, LPCWSTR path, SettingsContext* context, const std::u16string& section,
               std::span<const SettingsFileFieldRange> ranges, std::string* bytes) {
    SettingsFileSectionBuffer output;
    if (!output.Reserve((section.size() + kLineRoom) * kBytesPerChar + kHeaderRoom) ||
        !InsertIniTextKey(output.get(), section.c_str())) {
        return 0;
    }
    const std::uint32_t bodyFrom = output.get()->offset;
    int answer = SettingsFileCheckHeader(path, section.c_str(), kind.flags, context, nullptr, output.get(),
                                         nullptr, 1);
    // The rows' lines follow the header's. A row whose key a header line has takes that line's
    // place, which moves the lines after it: the header's bytes are kept to tell.
    const std::uint32_t rowsFrom = output.get()->offset;
    const std::string headerLines(ranges.empty() ? std::string_view()
                                                 : std::string_view(output.get()->bytes, rowsFrom));
    answer &= WriteRows(context, kind, path, section, output);
    if (kind.plainWrite) {
        TransferPrinterSectionFile(path, kSettingsFileLanguage, context);
    }
    // The profile functions keep no cache of the file; the section goes in with one rewrite.
    IniTextBuffer* text = output.get();
    if (bytes) {
        answer &= ReplaceIniTextSectionInBytes(section.c_str(), text->bytes, text->offset, *bytes);
    } else {
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
        answer &= WriteIniTextValue(context, path, section.c_str(), text->bytes, text->offset);
    }
    SendLoopDone(context, kind.flags, path, nullptr, bytes);
    if (ranges.empty()) {
        return answer;
    }
    // The rows' lines are whole key lines (a text with a line break or another control character
    // is left out of them). When none has a key of the ranges' rows, the range write takes them as
    // they stand where the section still holds them.
    const std::string_view lines(text->bytes, text->offset);
    const bool plainRows = lines.substr(0, rowsFrom) == headerLines && LoopKeysMissRangeKeys(context, ranges);
    const SectionPlainLines plain{plainRows ? lines.substr(rowsFrom) : std::string_view(),
                                  rowsFrom - bodyFrom};
    return answer & SettingsFileItemRangesAround(path, kSettingsFileLanguage | kSettingsFileWrite, context,
                                                 section.c_str(), ranges, plain, bytes);
}

} // namespace

int SettingsFileItems(HANDLE printer, LPCWSTR path, SettingsFileFlags flags, SettingsContext* context) {
    return SettingsFileItemsWithText(printer, path, SettingsFileBits(flags), context, nullptr);
}

namespace {

// The loop of the flags over the file, a write followed by the ranges' (none: none). A read takes
// the loaded text when given, a write goes into the bytes when given; either needs no path then.
int RunItemLoop(LPCWSTR path, std::uint32_t flags, SettingsContext* context, const SettingsFileText* loaded,
                std::span<const SettingsFileFieldRange> ranges, std::vector<std::uint16_t>* foundIds,
                std::string* bytes = nullptr) {
    if (!context || !context->work || !context->dictionary || !context->dictionary->rows) {
        return 0;
    }
    SetPresetLoadFlag(context, kSettingsFileReadOk);
    const bool read = Has(flags, kSettingsFileRead);
    if (read == Has(flags, kSettingsFileWrite)) {
        return 0;
    }
    if (!ReachesSettingsFile(path, !read, loaded, bytes)) {
        return 0;
    }
    const bool plainRestore = read && (flags & ~(kSettingsFileRead | kSettingsFileNoPlainRules)) == 0;
    const LoopKind kind{flags,
                        read,
                        flags == kSettingsFileRead,
                        flags == kSettingsFileWrite,
                        plainRestore,
                        !FeatureEventReachesNone(context, FeatureEvent::kSettingsFileRow)};
    const std::u16string section = LoopSection(context, kind);
    return read ? ReadItems(kind, path, context, section, loaded, foundIds)
                : WriteItems(kind, path, context, section, ranges, bytes);
}

} // namespace

int SettingsFileItemsWithText(HANDLE, LPCWSTR path, std::uint32_t flags, SettingsContext* context,
                              const SettingsFileText* loaded, std::vector<std::uint16_t>* found) {
    return RunItemLoop(path, flags, context, loaded, {}, found);
}

int SettingsFileItemsIntoBytes(HANDLE, std::uint32_t flags, SettingsContext* context, std::string* bytes) {
    return bytes && (flags & kSettingsFileWrite)
               ? RunItemLoop(nullptr, flags, context, nullptr, {}, nullptr, bytes)
               : 0;
}

int SettingsFileItemsWithRanges(HANDLE, LPCWSTR path, SettingsContext* context,
                                std::span<const SettingsFileFieldRange> ranges) {
    return RunItemLoop(path, kSettingsFileWrite, context, nullptr, ranges, nullptr);
}
