// Ranges of fields moved as key lines of one section with one read or one rewrite of the file: the
// printer-section ranges, the lock and authentication lines of a plain settings file and the
// printer-section transfer file.
#include "settings/store/settings_files/settings_file_internal.h"
#include "settings/store/settings_files/settings_file_items.h"

#include "platform/winfile.h"
#include "settings/core/environment.h"
#include "settings/core/image.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/setting_locks.h"
#include "settings/store/device/device_info.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/core/registry_access.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The lines of a write of ranges kept by a SettingsFileRangeLinesShared, and what they were built
// from: the context (null: nothing built yet), its dictionary, the flags, the filter, the settings
// image's size and bytes, and the ranges.
struct SettingsFileRangeLinesShared::Lines {
    const SettingsContext* context = nullptr;
    const FieldDescriptor* rows = nullptr;
    int count = 0;
    std::uint32_t flags = 0;
    bool (*filter)(std::uint16_t) = nullptr;
    std::uint32_t imageSize = 0;
    std::vector<SettingsFileFieldRange> ranges;
    SettingsImage image;
    std::string text;
    int answer = 0;
};

namespace {

// The log codes, the font-table fields (handles of the context among them) and the lock bits.
constexpr std::uint16_t kFirstLogCode = FieldNumber(FieldId::vdmServerLogCode);
constexpr std::uint16_t kLastLogCode = FieldNumber(FieldId::vdmLogCode);
constexpr std::uint16_t kFirstFontItem = FieldNumber(FieldId::vdmFontTableNum);
constexpr std::uint16_t kLastFontItem = FieldNumber(FieldId::vdmInstOptionFont);
constexpr int kFontItems = kLastFontItem - kFirstFontItem + 1;
constexpr std::uint16_t kFirstPrinterSectionField = FieldNumber(FieldId::vdmServerLogCode);
constexpr std::uint16_t kLastPrinterSectionField = FieldNumber(FieldId::vdmLockDstResolutionBoth);
constexpr std::uint16_t kFirstArea2Stored = FieldNumber(FieldId::wdmPrintPostTray1Name);
constexpr std::uint16_t kLastArea2Stored = FieldNumber(FieldId::wdmMedia16NameCharSet);
// Bytes first kept for the new lines of a write of ranges (the output grows beyond as needed).
constexpr std::size_t kRangeLinesBytes = 16384;

// Which ids of a range take part.
using RangeFilter = bool (*)(std::uint16_t id);

bool AnyId(std::uint16_t) {
    return true;
}

// The lines of a plain settings file beyond its fields: the authentication modes, the lock
// information word and the lock bits.
bool IsVsdLine(std::uint16_t id) {
    return id == FieldNumber(FieldId::vdmPrnFuncAuthenticationMode) ||
           id == FieldNumber(FieldId::vdmPrnFuncAuthenticationSecureMode) || (id != 0 && IsLockGroupItem(id));
}

bool IsAuthenticationMode(std::uint16_t id) {
    return id == FieldNumber(FieldId::vdmPrnFuncAuthenticationMode) ||
           id == FieldNumber(FieldId::vdmPrnFuncAuthenticationSecureMode);
}

// The context's values of the font-table fields, kept around a range.
struct FontItems {
    BYTE bytes[kFontItems][sizeof(std::uint32_t)];
};

FontItems KeepFontItems(SettingsContext* context, bool clear) {
    FontItems kept{};
    for (int i = 0; i < kFontItems; ++i) {
        const FieldDescriptor* d =
            FindField(context, FieldIdOf(static_cast<std::uint16_t>(kFirstFontItem + i)));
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
        const FieldDescriptor* d =
            FindField(context, FieldIdOf(static_cast<std::uint16_t>(kFirstFontItem + i)));
        BYTE* place = d ? FieldAddress(context, d) : nullptr;
        if (place && FieldSize(d) <= sizeof kept.bytes[i]) {
            std::memcpy(place, kept.bytes[i], FieldSize(d));
        }
    }
}

// Where the fields of a range go or come from: the section's body in the file's text with one
// cursor (a read), or the output block of its new lines (a write).
struct RangeIo {
    LPCWSTR path;
    LPCWSTR section;
    const char* body;
    std::uint32_t cursor;
    std::string* output;
};

// One line into the output: the field written into the line's room, then what was written
// appended to the output. A text with a line break is left out of the file (1, nothing appended).
int AppendField(SettingsContext* context, FieldDescriptor* row, RangeIo& io) {
    // The room for one line and the buffer over it.
    const std::uint64_t room = SettingsFileLineRoom(row);
    std::string line(room, '\0');
    IniTextBuffer buffer{line.data(), static_cast<std::uint32_t>(room), 0};
    switch (WriteFieldLineToIni(context, row, io.path, &buffer)) {
    case FieldLine::kWritten:
        io.output->append(line.data(), buffer.offset);
        return 1;
    case FieldLine::kLeftOut:
        return 1;
    case FieldLine::kFailed:
        break;
    }
    return 0;
}

// One field of a range read under its name from the section's body (none: not found).
int ReadRangeField(SettingsContext* context, FieldDescriptor* row, RangeIo& io) {
    RowKeyedAs keyed(row, io.section, SettingsFileKeyOf(row));
    return io.body ? ReadFieldFromIni(context, row, io.path, io.body, &io.cursor) : 0;
}

// The line of the lock information word.
int WriteLockInfoField(SettingsContext* context, FieldDescriptor* row, RangeIo& io) {
    BYTE* place = FieldAddress(context, row);
    if (!place || FieldSize(row) > sizeof(std::uint32_t)) {
        return AppendField(context, row, io);
    }
    // The lock information word is written as whether any lock is on; the field, its change
    // state and the context's modified word are as before afterwards.
    BYTE saved[sizeof(std::uint32_t)] = {};
    std::memcpy(saved, place, FieldSize(row));
    const std::uint64_t rowFlags = row->flags;
    const std::uint32_t modified = context->work->modified;
    SetFieldValue(context, row, IsAnyLockBitSet(context) ? 1 : 0);
    const int written = AppendField(context, row, io);
    std::memcpy(place, saved, FieldSize(row));
    SetRowFlags(context, row, rowFlags);
    context->work->modified = modified;
    return written;
}

// One field of a range written under its name into the output block.
int WriteRangeField(SettingsContext* context, FieldDescriptor* row, RangeIo& io) {
    RowKeyedAs keyed(row, io.section, SettingsFileKeyOf(row));
    return row->id == FieldNumber(FieldId::vdmLockInfoLockInfo) ? WriteLockInfoField(context, row, io)
                                                                : AppendField(context, row, io);
}

// Every named field of the range that the filter takes, through the io; 1 when every one was
// read or written.
int RangeFields(SettingsContext* context, std::uint32_t flags, const SettingsFileFieldRange& range,
                RangeFilter filter, RangeIo& io) {
    int answer = 1;
    for (std::uint32_t n = range.first; n <= range.last; ++n) {
        const auto id = static_cast<std::uint16_t>(n);
        // The log codes stay out of a language range and the secrets out of every range; the font
        // items are written (as 0) but never read.
        if (((flags & kSettingsFileLanguage) && id >= kFirstLogCode && id <= kLastLogCode) ||
            !IsNotSecretItem(id) || !filter(id) ||
            (!io.output && id >= kFirstFontItem && id <= kLastFontItem)) {
            continue;
        }
        FieldDescriptor* row = FindField(context, FieldIdOf(id));
        if (row && SettingsFileKeyOf(row) &&
            !(io.output ? WriteRangeField(context, row, io) : ReadRangeField(context, row, io))) {
            answer = 0;
        }
    }
    return answer;
}

// The ranges in turn from one read of the file; each range looks for its keys from the section's
// start.
int ReadRanges(SettingsContext* context, std::uint32_t flags, LPCWSTR path, const std::u16string& section,
               std::span<const SettingsFileFieldRange> ranges, RangeFilter filter,
               const SettingsFileText* loaded) {
    std::optional<SettingsFileText> own;
    const SettingsFileText& file = loaded ? *loaded : own.emplace(path);
    bool damaged = false;
    RangeIo io{path, section.c_str(), file.Section(section.c_str(), &damaged), 0, nullptr};
    if (!file.ok() || damaged) {
        return 0;
    }
    // Every field of the ranges is looked for in the section: its key lines are indexed once.
    const IniTextIndex index(io.body);
    int answer = 1;
    for (const SettingsFileFieldRange& range : ranges) {
        io.cursor = 0;
        answer &= RangeFields(context, flags, range, filter, io);
    }
    return answer;
}

// The new lines of the ranges into the block; 1 when every field was written.
int BuildRangeLines(SettingsContext* context, std::uint32_t flags, LPCWSTR path,
                    const std::u16string& section, std::span<const SettingsFileFieldRange> ranges,
                    RangeFilter filter, std::string& lines) {
    lines.clear();
    // Room for the lines of the printer-section ranges in one block.
    lines.reserve(kRangeLinesBytes);
    RangeIo io{path, section.c_str(), nullptr, 0, &lines};
    // A field that was not written keeps what the section held; the others are written.
    int answer = 1;
    for (const SettingsFileFieldRange& range : ranges) {
        answer &= RangeFields(context, flags, range, filter, io);
    }
    return answer;
}

// Whether the kept lines were built for these ranges of the context as it is now. A line is made
// of the field's key, type and size (the context's dictionary) and of its value (the image bytes);
// the path and the section only have to be a drive path and a name, which MoveRanges checked.
bool HoldsLinesOf(const SettingsFileRangeLinesShared::Lines& kept, const SettingsContext* context,
                  std::uint32_t flags, std::span<const SettingsFileFieldRange> ranges, RangeFilter filter) {
    return kept.context == context && kept.rows == context->dictionary->rows &&
           kept.count == context->dictionary->count && kept.flags == flags && kept.filter == filter &&
           kept.imageSize == GetSettingsImageSize() &&
           std::equal(ranges.begin(), ranges.end(), kept.ranges.begin(), kept.ranges.end(),
                      [](const SettingsFileFieldRange& a, const SettingsFileFieldRange& b) {
                          return a.first == b.first && a.last == b.last;
                      }) &&
           std::memcmp(kept.image.bytes, context->image->bytes, sizeof kept.image.bytes) == 0;
}

// The new lines of the ranges and whether every field was written: the lines of this thread's
// shared object when it holds them for the context as it is, else built (into the shared object
// when there is one, else into own).
const std::string& RangeLines(SettingsContext* context, std::uint32_t flags, LPCWSTR path,
                              const std::u16string& section, std::span<const SettingsFileFieldRange> ranges,
                              RangeFilter filter, std::string& own, int* answer) {
    SettingsFileRangeLinesShared* shared = SettingsFileRangeLinesShared::Active();
    SettingsFileRangeLinesShared::Lines* kept = shared && context->image ? shared->lines() : nullptr;
    if (!kept) {
        *answer = BuildRangeLines(context, flags, path, section, ranges, filter, own);
        return own;
    }
    if (!HoldsLinesOf(*kept, context, flags, ranges, filter)) {
        kept->context = context;
        kept->rows = context->dictionary->rows;
        kept->count = context->dictionary->count;
        kept->flags = flags;
        kept->filter = filter;
        kept->imageSize = GetSettingsImageSize();
        kept->ranges.assign(ranges.begin(), ranges.end());
        std::memcpy(kept->image.bytes, context->image->bytes, sizeof kept->image.bytes);
        kept->answer = BuildRangeLines(context, flags, path, section, ranges, filter, kept->text);
    }
    *answer = kept->answer;
    return kept->text;
}

// Whether the section body of the file's text holds the plain lines at their place: whole lines
// there, with no section header in front of their end.
bool HoldsPlainLines(const SettingsFileText& file, const char* body, const SectionPlainLines& plain) {
    const std::string_view lines = plain.lines;
    const auto bodyLength = static_cast<std::size_t>(file.text() + file.length() - body);
    if (lines.empty() || lines.back() != '\n' || plain.at > bodyLength ||
        lines.size() > bodyLength - plain.at || (plain.at != 0 && body[plain.at - 1] != '\n')) {
        return false;
    }
    const char* const linesEnd = body + plain.at + lines.size();
    return std::memcmp(body + plain.at, lines.data(), lines.size()) == 0 &&
           FirstHeaderLine(body, linesEnd) == linesEnd;
}

// The section's new text: the lines merged into the old body (null: none), the plain lines taken
// as they stand where the body holds them.
void MergeSection(std::string_view header, const SettingsFileText& file, const char* body, const char* lines,
                  const SectionPlainLines* plain, std::string& merged) {
    if (!plain || !body || !HoldsPlainLines(file, body, *plain)) {
        MergeSettingsFileSection(header, body, lines, merged);
        return;
    }
    const char* const plainEnd = body + plain->at + plain->lines.size();
    const char* const textEnd = file.text() + file.length();
    const char* const sectionEnd = FirstHeaderLine(plainEnd, textEnd);
    MergeSettingsFileSectionWithPlainLines(
        header, std::string_view(body, plain->at), std::string_view(body + plain->at, plain->lines.size()),
        std::string_view(plainEnd, static_cast<std::size_t>(sectionEnd - plainEnd)), lines, merged);
}

// The lines of every range merged into the section with one read and one rewrite of the file (the
// bytes of a file held in memory when given). The ranges name distinct fields, so this is what a
// rewrite per range would leave. With leaveUnchanged a file that already holds the merged section,
// first in the file, is left as it is: its rewrite would give the same bytes.
int WriteRanges(SettingsContext* context, std::uint32_t flags, LPCWSTR path, const std::u16string& section,
                std::span<const SettingsFileFieldRange> ranges, RangeFilter filter, bool leaveUnchanged,
                const SectionPlainLines* plain, std::string* bytes) {
    std::string own;
    int answer = 1;
    const std::string& lines = RangeLines(context, flags, path, section, ranges, filter, own, &answer);
    char header[kIniNameBytes + 8] = {};
    IniTextBuffer headerLine{header, sizeof header, 0};
    if (!InsertIniTextKey(&headerLine, section.c_str())) {
        return 0;
    }
    // The section is read and rewritten once, whatever the number of keys. A damaged file keeps
    // none of its old lines of the section.
    std::optional<SettingsFileText> read;
    const SettingsFileText& file = bytes ? read.emplace(std::string_view(*bytes)) : read.emplace(path);
    std::string merged;
    MergeSection(std::string_view(header, headerLine.offset), file, file.Section(section.c_str()),
                 lines.c_str(), plain, merged);
    // The rewrite goes over the text just read; a file that is no settings file is read again.
    const auto mergedLength = static_cast<std::uint32_t>(merged.size());
    if (leaveUnchanged && file.ok() &&
        IniRewriteKeepsText(section.c_str(), merged.data(), mergedLength, file.text(), file.length())) {
        return answer;
    }
    if (bytes) {
        return answer & ReplaceIniTextSectionInBytes(section.c_str(), merged.data(), mergedLength, *bytes);
    }
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
    answer &= file.ok() ? ReplaceIniTextSection(nullptr, path, section.c_str(), merged.data(), mergedLength,
                                                file.text(), file.length())
                        : WriteIniTextValue(nullptr, path, section.c_str(), merged.data(), mergedLength);
    return answer;
}

// Ranges read or written with the font items kept; a write leaves an unchanged file as it is when
// asked (WriteRanges). A read takes the loaded text when given, a write goes into the bytes when
// given (then the path may be null).
int MoveRanges(LPCWSTR path, std::uint32_t flags, SettingsContext* context, LPCWSTR section,
               std::span<const SettingsFileFieldRange> ranges, RangeFilter filter,
               bool leaveUnchanged = false, const SectionPlainLines* plain = nullptr,
               const SettingsFileText* loaded = nullptr, std::string* bytes = nullptr) {
    const bool write = (flags & kSettingsFileWrite) != 0;
    if (!ReachesSettingsFile(path, write, loaded, bytes) || !context || !context->work ||
        !context->dictionary || !section) {
        return 0;
    }
    // The section name as the profile functions normalise it.
    std::u16string name(section);
    EscapeIniBrackets(name.data());
    const FontItems kept = KeepFontItems(context, write);
    const int answer =
        write ? WriteRanges(context, flags, path, name, ranges, filter, leaveUnchanged, plain, bytes)
              : ReadRanges(context, flags, path, name, ranges, filter, loaded);
    PutBackFontItems(context, kept);
    return answer;
}

} // namespace

namespace {
// The innermost live object of this thread: objects live in nested scopes of the thread that made
// them, and only that thread's writes share their lines.
thread_local SettingsFileRangeLinesShared* g_sharedRangeLines = nullptr;
} // namespace

SettingsFileRangeLinesShared::SettingsFileRangeLinesShared() : outer_(g_sharedRangeLines) {
    g_sharedRangeLines = this;
}

SettingsFileRangeLinesShared::~SettingsFileRangeLinesShared() {
    // The objects live in nested scopes, so the innermost one ends first.
    g_sharedRangeLines = outer_;
}

SettingsFileRangeLinesShared* SettingsFileRangeLinesShared::Active() {
    return g_sharedRangeLines;
}

SettingsFileRangeLinesShared::Lines* SettingsFileRangeLinesShared::lines() {
    if (!lines_) {
        lines_ = std::make_unique<Lines>();
    }
    return lines_.get();
}

int SettingsFileItemRange(LPCWSTR path, std::uint32_t flags, SettingsContext* context, LPCWSTR section,
                          std::uint16_t first, std::uint16_t last) {
    const SettingsFileFieldRange range{first, last};
    return MoveRanges(path, flags, context, section, {&range, 1}, AnyId);
}

int SettingsFileItemRanges(LPCWSTR path, std::uint32_t flags, SettingsContext* context, LPCWSTR section,
                           std::span<const SettingsFileFieldRange> ranges) {
    return MoveRanges(path, flags, context, section, ranges, AnyId);
}

int SettingsFileItemRangesAround(LPCWSTR path, std::uint32_t flags, SettingsContext* context, LPCWSTR section,
                                 std::span<const SettingsFileFieldRange> ranges,
                                 const SectionPlainLines& plain, std::string* bytes) {
    return MoveRanges(path, flags, context, section, ranges, AnyId, false, &plain, nullptr, bytes);
}

int SettingsFileVsdItems(LPCWSTR path, std::uint32_t flags, SettingsContext* context, std::uint16_t first,
                         std::uint16_t last) {
    return SettingsFileVsdItemsWithText(path, flags, context, first, last, nullptr);
}

int SettingsFileVsdItemsWithText(LPCWSTR path, std::uint32_t flags, SettingsContext* context,
                                 std::uint16_t first, std::uint16_t last, const SettingsFileText* loaded,
                                 std::string* bytes) {
    if (!ReachesSettingsFile(path, (flags & kSettingsFileWrite) != 0, loaded, bytes) || !context ||
        !context->work) {
        return 0;
    }
    if (flags != kSettingsFileRead && flags != kSettingsFileWrite) {
        return 1;
    }
    if (flags == kSettingsFileRead && !RestoreBidiFlag(context)) {
        return 1;
    }
    std::u16string section(PrinterNameOf(context));
    EscapeIniBrackets(section.data());
    const RangeFilter filter = flags == kSettingsFileRead ? IsAuthenticationMode : IsVsdLine;
    const SettingsFileFieldRange range{first, last};
    return MoveRanges(path, flags, context, section.c_str(), {&range, 1}, filter, false, nullptr, loaded,
                      bytes);
}

namespace {

// The printer-section ranges through the section of the file (TransferPrinterSectionItems); a write
// leaves an unchanged file as it is when asked.
int TransferPrinterSection(LPCWSTR path, std::uint32_t flags, SettingsContext* context, bool leaveUnchanged) {
    if (!context || !context->work) {
        return 0;
    }
    std::u16string section(kPrinterSectionName);
    if ((flags & kSettingsFileLanguage) && !(flags & kSettingsFileWrite)) {
        section = LanguageCodeOf(context);
    }
    const SettingsFileFieldRange ranges[] = {{kFirstPrinterSectionField, kLastPrinterSectionField},
                                             {kFirstArea2Stored, kLastArea2Stored}};
    return MoveRanges(path, flags, context, section.c_str(), ranges, AnyId, leaveUnchanged);
}

} // namespace

int TransferPrinterSectionItems(LPCWSTR path, std::uint32_t flags, SettingsContext* context) {
    return TransferPrinterSection(path, flags, context, false);
}

int TransferPrinterSectionFile(LPCWSTR path, std::uint32_t flags, SettingsContext* context) {
    WCHAR shared[kPathChars] = {};
    if (flags & kSettingsFileLanguage) {
        JoinSharedDir(context, shared, kPathChars, kPrinterSectionFileName);
        path = shared;
    }
    if (!context || !path || path[0] == 0) {
        return 0;
    }
    // The item loop writes the file on every save, mostly with the lines it already holds: such a
    // file is not rewritten.
    return TransferPrinterSection(path, flags | kSettingsFileWrite, context, true);
}
