// The printer's font lists in printer data, loaded into and saved from the context's font items.
#include "settings/store/device/printer_fonts.h"

#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/font_blocks.h"
#include "settings/core/printer_data.h"
#include "settings/core/registry_access.h"
#include "names/field_dictionary.h"

#include <cstring>
#include <string>

namespace {

// One of the two font lists: its printer data values, its items and the model's list.
struct FontListKind {
    LPCWSTR countName;
    LPCWSTR listName;
    FieldId countId;
    FieldId tableId;
    DeviceFontEntry* (*modelList)(const SettingsContext*, std::int32_t*);
};
const FontListKind kDeviceFonts{u"DeviceFontNum", u"DeviceFont", FieldId::vdmDeviceFontNum,
                                FieldId::vdmDeviceFont, GetModelDeviceFonts};
const FontListKind kOptionFonts{u"OptionFontNum", u"OptionFont", FieldId::vdmOptionFontNum,
                                FieldId::vdmOptionFont, GetModelCartridgeFonts};

constexpr WCHAR kTableCountName[] = u"FontTableNum";
constexpr WCHAR kLastTableCountName[] = u"LastFontTableNum";
constexpr WCHAR kDefaultTableCountName[] = u"DefFontTableNum";
constexpr DWORD kCountBytes = 2;

// The font-table places an image may hold handles in.
constexpr FieldId kTablePlaces[] = {FieldId::vdmFontTable, FieldId::vdmDeviceFont, FieldId::vdmOptionFont,
                                    FieldId::vdmInstOptionFont};

enum class CountRead { kRead, kMissing, kRefused };

// The 2-byte count value. Missing only when the value does not exist; a value of another size or
// a count outside 0 ... kMaxFontRows is refused.
CountRead ReadFontCount(HANDLE printer, LPCWSTR name, std::int32_t* count) {
    std::int16_t value = 0;
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD rc =
        GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(&value), kCountBytes, &needed);
    if (rc == ERROR_FILE_NOT_FOUND) {
        return CountRead::kMissing;
    }
    if (rc != ERROR_SUCCESS || needed != kCountBytes || value < 0 || value > kMaxFontRows) {
        return CountRead::kRefused;
    }
    *count = value;
    return CountRead::kRead;
}

int WriteFontCount(HANDLE printer, LPCWSTR name, std::int32_t count) {
    const auto value = static_cast<std::int16_t>(count);
    return SetPrinterDataBinary(printer, &value, kCountBytes, name);
}

// True when another image of the context, or the pending font table, holds the handle: its block
// must then outlive the current image's reference.
bool IsSharedHandle(const SettingsContext* context, std::uint32_t handle) {
    const UiState* work = context->work;
    if (work->pendingFontTable == handle) {
        return true;
    }
    SettingsImage* others[] = {work->savedImage, work->defaultImage, work->undoImages[0], work->undoImages[1],
                               work->undoImages[2]};
    for (SettingsImage* image : others) {
        for (FieldId place : kTablePlaces) {
            if (image && static_cast<std::uint32_t>(ReadImageNumber(context, image, place)) == handle) {
                return true;
            }
        }
    }
    return false;
}

// Gives the current image's items a new count and block; the block they held before is freed
// unless another image still refers to it.
void ReplaceItems(SettingsContext* context, FieldId countId, FieldId tableId, std::int32_t count,
                  std::uint32_t handle) {
    const auto old = static_cast<std::uint32_t>(ReadImageNumber(context, context->image, tableId));
    if (old != 0 && old != handle && !IsSharedHandle(context, old)) {
        FreeFontBlock(context, old);
    }
    WriteImageNumber(context, context->image, countId, static_cast<std::uint32_t>(count));
    WriteImageNumber(context, context->image, tableId, handle);
}

// The rows an image's items hold: the count and the block, checked against each other. False for
// a count outside 0 ... kMaxFontRows or a block shorter than count rows of rowSize bytes.
bool ItemRows(const SettingsContext* context, SettingsImage* image, FieldId countId, FieldId tableId,
              std::uint32_t rowSize, const void** rows, std::int32_t* count) {
    const std::int64_t n = ReadImageNumber(context, image, countId);
    std::uint32_t size = 0;
    *rows =
        FindFontBlock(context, static_cast<std::uint32_t>(ReadImageNumber(context, image, tableId)), &size);
    *count = static_cast<std::int32_t>(n);
    return n >= 0 && n <= kMaxFontRows && (!*rows || static_cast<std::uint64_t>(n) * rowSize <= size);
}

// True when the context was created in CreateFlags::kModeFull and its saved image holds the same rows.
bool SavedImageHolds(const SettingsContext* context, FieldId countId, FieldId tableId, std::uint32_t rowSize,
                     const void* rows, std::int32_t count) {
    if (!context->work || context->work->mode != CreateFlags::kModeFull || !context->work->savedImage) {
        return false;
    }
    const void* saved = nullptr;
    std::int32_t savedCount = 0;
    if (!ItemRows(context, context->work->savedImage, countId, tableId, rowSize, &saved, &savedCount) ||
        savedCount != count) {
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(count) * rowSize;
    return bytes == 0 || (saved && rows && std::memcmp(saved, rows, bytes) == 0);
}

void TerminateDeviceFontNames(DeviceFontEntry* rows, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        TerminateFontName(rows[i].name);
    }
}

// A new block holding a copy of the rows; 0 when memory is short.
std::uint32_t StoreRows(SettingsContext* context, const void* rows, std::int32_t count,
                        std::uint32_t rowSize) {
    return StoreFontBlock(context, rows, static_cast<std::uint32_t>(count) * rowSize);
}

// Writes the count and list values of a font list; 1 when both writes succeeded.
int WriteFontList(HANDLE printer, const FontListKind& kind, const DeviceFontEntry* rows, std::int32_t count) {
    if (!WriteFontCount(printer, kind.countName, count)) {
        return 0;
    }
    return SetPrinterDataBinary(printer, rows, static_cast<DWORD>(count) * kDeviceFontRowSize, kind.listName);
}

int SaveFontList(HANDLE printer, SettingsContext* context, const FontListKind& kind, FontSaveFlags flags) {
    if (!context || !context->work) {
        return 0;
    }
    DeviceFontEntry* modelRows = nullptr;
    const void* rows = nullptr;
    std::int32_t count = 0;
    bool usable = true;
    if (HasAnyFlag(flags, FontSaveFlags::kModelList)) {
        modelRows = kind.modelList(context, &count);
        rows = modelRows;
    } else {
        usable = context->image && ItemRows(context, context->image, kind.countId, kind.tableId,
                                            kDeviceFontRowSize, &rows, &count);
    }
    int answer = 0;
    if (usable && rows && count > 0 && count <= kMaxFontRows) {
        const bool unchanged =
            HasAnyFlag(flags, FontSaveFlags::kIfChanged) &&
            SavedImageHolds(context, kind.countId, kind.tableId, kDeviceFontRowSize, rows, count);
        answer =
            unchanged ? 1 : WriteFontList(printer, kind, static_cast<const DeviceFontEntry*>(rows), count);
    }
    FreeGlobal(modelRows);
    return answer;
}

// The model's list for a printer whose data has none: written to printer data, or, where the user
// may not write it, taken into the items as it is. kRead when the values were written (the caller
// reads them back); else the answer of the load.
CountRead InstallModelFontList(HANDLE printer, SettingsContext* context, const FontListKind& kind,
                               int* answer) {
    std::int32_t count = 0;
    DeviceFontEntry* rows = kind.modelList(context, &count);
    *answer = 1;
    CountRead next = CountRead::kMissing;
    if (!rows || count <= 0 || count > kMaxFontRows) {
        ReplaceItems(context, kind.countId, kind.tableId, 0, 0);
    } else if (WriteFontList(printer, kind, rows, count)) {
        next = CountRead::kRead;
    } else {
        const std::uint32_t handle = StoreRows(context, rows, count, kDeviceFontRowSize);
        ReplaceItems(context, kind.countId, kind.tableId, handle ? count : 0, handle);
        *answer = handle ? 1 : 0;
    }
    FreeGlobal(rows);
    return next;
}

// The stored list of count rows into a new block; 0 when the list value is missing, does not hold
// exactly count rows, cannot be read, or memory is short.
std::uint32_t ReadFontListBlock(HANDLE printer, SettingsContext* context, const FontListKind& kind,
                                std::int32_t count, bool* sizeMismatch) {
    const DWORD bytes = static_cast<DWORD>(count) * kDeviceFontRowSize;
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD rc = GetPrinterDataW(printer, kind.listName, &type, nullptr, 0, &needed);
    if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) {
        return 0;
    }
    if (needed != bytes) {
        *sizeMismatch = true;
        return 0;
    }
    const std::uint32_t handle = StoreFontBlock(context, nullptr, bytes);
    auto* rows = static_cast<DeviceFontEntry*>(FindFontBlock(context, handle));
    if (!rows || !GetPrinterDataValue(printer, rows, bytes, kind.listName)) {
        FreeFontBlock(context, handle);
        return 0;
    }
    TerminateDeviceFontNames(rows, count);
    return handle;
}

int LoadFontList(HANDLE printer, SettingsContext* context, const FontListKind& kind) {
    if (!context || !context->work || !context->image) {
        return 0;
    }
    std::int32_t count = 0;
    CountRead read = ReadFontCount(printer, kind.countName, &count);
    if (read == CountRead::kMissing) {
        int answer = 0;
        if (InstallModelFontList(printer, context, kind, &answer) != CountRead::kRead) {
            return answer;
        }
        read = ReadFontCount(printer, kind.countName, &count);
    }
    if (read == CountRead::kRefused) {
        return 0;
    }
    bool sizeMismatch = false;
    const std::uint32_t handle = read == CountRead::kRead && count > 0
                                     ? ReadFontListBlock(printer, context, kind, count, &sizeMismatch)
                                     : 0;
    // A count that the stored list does not bear out is refused like a damaged one.
    if (sizeMismatch) {
        return 0;
    }
    ReplaceItems(context, kind.countId, kind.tableId, handle ? count : 0, handle);
    return handle ? 1 : 0;
}

// The value name of one name of a pair ("TTFontTable" or "DevFontTable", "Def" before "Table" for the
// default table, then the pair's number), held on the stack.
class PairValueName {
  public:
    PairValueName(bool trueType, FontSaveFlags flags, std::int32_t i) {
        std::u16string_view stem;
        if (HasAnyFlag(flags, FontSaveFlags::kDefaultTable)) {
            stem = trueType ? u"TTFontDefTable" : u"DevFontDefTable";
        } else {
            stem = trueType ? u"TTFontTable" : u"DevFontTable";
        }
        stem.copy(text_, stem.size());
        // The number's decimal digits, a '-' in front of a negative one.
        std::size_t at = stem.size();
        if (i < 0) {
            text_[at++] = u'-';
        }
        std::uint32_t value = i < 0 ? 0u - static_cast<std::uint32_t>(i) : static_cast<std::uint32_t>(i);
        WCHAR digits[10];
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<WCHAR>(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0) {
            text_[at++] = digits[--n];
        }
        text_[at] = 0;
    }
    LPCWSTR c_str() const { return text_; }

  private:
    // The longest stem (15 units), the digits of any 32-bit number and the terminator.
    WCHAR text_[32];
};

// One 64-byte name of a pair into the place (zero-filled first); the read's error code.
DWORD ReadPairName(HANDLE printer, const PairValueName& valueName, WCHAR (&name)[kFontNameChars]) {
    std::memset(name, 0, sizeof name);
    DWORD type = 0;
    DWORD needed = 0;
    return GetPrinterDataW(printer, valueName.c_str(), &type, reinterpret_cast<LPBYTE>(name), sizeof name,
                           &needed);
}

// The model's default table for a printer whose data has none; as InstallModelFontList.
CountRead InstallModelFontTable(HANDLE printer, SettingsContext* context, int* answer) {
    std::int32_t count = 0;
    FontSubstitutionEntry* rows = GetFontList(context, &count);
    *answer = 1;
    CountRead next = CountRead::kMissing;
    if (!rows || count <= 0 || count > kMaxFontRows) {
        ReplaceItems(context, FieldId::vdmFontTableNum, FieldId::vdmFontTable, 0, 0);
    } else if (WriteFontTableEntries(printer, rows, count, FontSaveFlags::kNone) &&
               WriteFontCount(printer, kTableCountName, count)) {
        // The entries go first and the count last: a failed write never leaves a count that names
        // entries which were not written.
        next = CountRead::kRead;
    } else {
        const std::uint32_t handle = StoreRows(context, rows, count, kFontTableRowSize);
        ReplaceItems(context, FieldId::vdmFontTableNum, FieldId::vdmFontTable, handle ? count : 0, handle);
        *answer = handle ? 1 : 0;
    }
    FreeGlobal(rows);
    return next;
}

} // namespace

int LoadDeviceFonts(HANDLE printer, SettingsContext* context) {
    return LoadFontList(printer, context, kDeviceFonts);
}

int LoadOptionFonts(HANDLE printer, SettingsContext* context) {
    return LoadFontList(printer, context, kOptionFonts);
}

int LoadFontTable(HANDLE printer, SettingsContext* context) {
    if (!context || !context->work || !context->image) {
        return 0;
    }
    std::int32_t count = 0;
    CountRead read = ReadFontCount(printer, kTableCountName, &count);
    if (read == CountRead::kMissing) {
        int answer = 0;
        if (InstallModelFontTable(printer, context, &answer) != CountRead::kRead) {
            return answer;
        }
        read = ReadFontCount(printer, kTableCountName, &count);
    }
    if (read == CountRead::kRefused) {
        return 0;
    }
    if (read == CountRead::kMissing || count == 0) {
        ReplaceItems(context, FieldId::vdmFontTableNum, FieldId::vdmFontTable, 0, 0);
        return read == CountRead::kRead ? 1 : 0;
    }
    const std::uint32_t handle =
        StoreFontBlock(context, nullptr, static_cast<std::uint32_t>(count) * kFontTableRowSize);
    auto* rows = static_cast<FontSubstitutionEntry*>(FindFontBlock(context, handle));
    if (!rows || ReadFontTables(printer, rows, count, FontSaveFlags::kNone) != 0) {
        FreeFontBlock(context, handle);
        ReplaceItems(context, FieldId::vdmFontTableNum, FieldId::vdmFontTable, 0, 0);
        return 0;
    }
    ReplaceItems(context, FieldId::vdmFontTableNum, FieldId::vdmFontTable, count, handle);
    return 1;
}

int LoadPrinterFonts(HANDLE printer, SettingsContext* context) {
    const int devices = LoadDeviceFonts(printer, context);
    const int options = LoadOptionFonts(printer, context);
    const int table = LoadFontTable(printer, context);
    return devices && options && table ? 1 : 0;
}

int SaveDeviceFontData(HANDLE printer, SettingsContext* context, FontSaveFlags flags) {
    return SaveFontList(printer, context, kDeviceFonts, flags);
}

int SaveOptionFontData(HANDLE printer, SettingsContext* context, FontSaveFlags flags) {
    return SaveFontList(printer, context, kOptionFonts, flags);
}

int SaveFontTableData(HANDLE printer, SettingsContext* context, FontSaveFlags flags) {
    if (!context || !context->work) {
        return 0;
    }
    FontSubstitutionEntry* modelRows = nullptr;
    const void* rows = nullptr;
    std::int32_t count = 0;
    if (HasAnyFlag(flags, FontSaveFlags::kModelList)) {
        modelRows = GetFontList(context, &count);
        if (!modelRows) {
            return 1;
        }
        rows = modelRows;
    } else if (!context->image || !ItemRows(context, context->image, FieldId::vdmFontTableNum,
                                            FieldId::vdmFontTable, kFontTableRowSize, &rows, &count)) {
        return 0;
    }
    int answer = 0;
    const auto* table = static_cast<const FontSubstitutionEntry*>(rows);
    if (count > kMaxFontRows) {
        answer = 0;
    } else if (HasAnyFlag(flags, FontSaveFlags::kDefaultTable)) {
        // The entries, then their count ("DefFontTableNum", written by WriteFontTableEntries last).
        answer = WriteFontTableEntries(printer, table, count, FontSaveFlags::kDefaultTable);
    } else if (HasAnyFlag(flags, FontSaveFlags::kIfChanged) &&
               SavedImageHolds(context, FieldId::vdmFontTableNum, FieldId::vdmFontTable, kFontTableRowSize,
                               rows, count)) {
        answer = 1;
    } else {
        // The entries first, then the counts: a failed entry keeps the old count in place. A
        // count of 0 names no entry and is written whatever became of them.
        const int entries = WriteFontTableEntries(printer, table, count, FontSaveFlags::kNone);
        const int counted = entries || count == 0 ? WriteFontCount(printer, kTableCountName, count) : 0;
        answer = entries && counted;
    }
    FreeGlobal(modelRows);
    return answer;
}

int WriteFontTableEntries(HANDLE printer, const FontSubstitutionEntry* rows, std::int32_t count,
                          FontSaveFlags flags) {
    if (!rows || count < 0 || count > kMaxFontRows) {
        return 0;
    }
    int answer = 1;
    if (count > 0) {
        const auto bytes = static_cast<std::uint32_t>(count) * sizeof(FontName);
        auto* trueType = static_cast<FontName*>(AllocZeroed(bytes));
        auto* printerFonts = trueType ? static_cast<FontName*>(AllocZeroed(bytes)) : nullptr;
        if (!printerFonts) {
            FreeGlobal(trueType);
            return 0;
        }
        SplitFontSubstEntries(rows, trueType, printerFonts, count);
        // Every pair is tried, so that one failed value does not keep the others from their store.
        for (std::int32_t i = 1; i <= count; ++i) {
            answer &= SetPrinterDataBinary(printer, trueType[i - 1].text, sizeof(FontName),
                                           PairValueName(true, flags, i).c_str());
            answer &= SetPrinterDataBinary(printer, printerFonts[i - 1].text, sizeof(FontName),
                                           PairValueName(false, flags, i).c_str());
        }
        FreeGlobal(trueType);
        FreeGlobal(printerFonts);
    }
    // The count only once every pair it names is written: a failed pair keeps the old count,
    // so the stored count never names entries of which some are the old table's.
    if (!answer) {
        return 0;
    }
    LPCWSTR countName =
        HasAnyFlag(flags, FontSaveFlags::kDefaultTable) ? kDefaultTableCountName : kLastTableCountName;
    return WriteFontCount(printer, countName, count);
}

DWORD ReadFontTables(HANDLE printer, FontSubstitutionEntry* rows, std::int32_t count, FontSaveFlags flags) {
    if (!rows) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (count < 0 || count > kMaxFontRows) {
        return ERROR_INVALID_PARAMETER;
    }
    if (count == 0) {
        return ERROR_SUCCESS;
    }
    // The names are read straight into the rows.
    DWORD answer = ERROR_SUCCESS;
    for (std::int32_t i = 1; i <= count; ++i) {
        FontSubstitutionEntry& row = rows[i - 1];
        const DWORD ttRead = ReadPairName(printer, PairValueName(true, flags, i), row.trueTypeName);
        const DWORD devRead = ReadPairName(printer, PairValueName(false, flags, i), row.printerFontName);
        if (ttRead != ERROR_SUCCESS || devRead != ERROR_SUCCESS) {
            answer = devRead != ERROR_SUCCESS ? devRead : ttRead;
            std::memset(&row, 0, sizeof row);
        }
        TerminateFontName(row.trueTypeName);
        TerminateFontName(row.printerFontName);
    }
    return answer;
}

void SplitFontSubstEntries(const FontSubstitutionEntry* rows, FontName* trueTypeNames, FontName* printerNames,
                           std::int32_t count) {
    if (!rows || !trueTypeNames || !printerNames) {
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::memcpy(trueTypeNames[i].text, rows[i].trueTypeName, sizeof(FontName));
        std::memcpy(printerNames[i].text, rows[i].printerFontName, sizeof(FontName));
    }
}

void JoinFontSubstEntries(FontSubstitutionEntry* rows, const FontName* trueTypeNames,
                          const FontName* printerNames, std::int32_t count) {
    if (!rows || !trueTypeNames || !printerNames) {
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::memcpy(rows[i].trueTypeName, trueTypeNames[i].text, sizeof(FontName));
        std::memcpy(rows[i].printerFontName, printerNames[i].text, sizeof(FontName));
    }
}
