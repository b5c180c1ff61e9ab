// The printer's font lists in printer data: the device fonts, the option (cartridge) fonts and the
// font substitution table, kept as values of their own and loaded into the context's font items.
//
// Printer data (all REG_BINARY): "DeviceFontNum" / "OptionFontNum" (2 bytes, the row count n) and
// "DeviceFont" / "OptionFont" (n rows of 68 bytes); "FontTableNum" (2 bytes, n), the pairs
// "TTFontTable<i>" and "DevFontTable<i>" (64 bytes each, i = 1 ... n in decimal) and
// "LastFontTableNum" (n again, written after the pairs); the driver's default table under
// "DefFontTableNum", "TTFontDefTable<i>", "DevFontDefTable<i>".
//
// In the context a list is a count item and a table item whose place holds the handle of a font
// block of the context (font_blocks.h): vdmDeviceFontNum / vdmDeviceFont (10006/10007),
// vdmOptionFontNum / vdmOptionFont (10008/10009), vdmFontTableNum / vdmFontTable (10004/10005).
//
// Stored values are untrusted: a count is taken only when it is a 2-byte value from 0 to
// kMaxFontRows and, for the two font lists, the list value holds exactly that many rows; every
// name that is loaded is terminated within its 32 units. A refused count leaves the stored values
// alone and the context's items as they were.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/model/model_fonts.h"
#include "settings/store/public/device.h"

#include <cstdint>

// Rows a stored font list or substitution table may have.
constexpr std::int32_t kMaxFontRows = 4096;

// LoadDeviceFonts, LoadOptionFonts and LoadFontTable, all three; 1 when all three answer 1.
int LoadPrinterFonts(HANDLE printer, SettingsContext* context);
// Loads the device / option font list into its items. A missing count value is first written from
// the model's device / cartridge list; when the model has none the items are emptied and the answer
// is 1; when the user may not write printer data the model's list is taken into the items as it
// is. 1 when the items hold a list afterwards. 0 for a refused count (items unchanged), a count of
// 0, a list value that is missing or unreadable, or no memory (items emptied then), and for a null
// context or one without an image.
int LoadDeviceFonts(HANDLE printer, SettingsContext* context);
int LoadOptionFonts(HANDLE printer, SettingsContext* context);
// Loads the substitution table into vdmFontTableNum / vdmFontTable; a missing count is first
// written from the model's default table as above. 1 when the table was loaded or its count is 0;
// 0 for a refused count (items unchanged), a pair that cannot be read or no memory (items emptied),
// and for a null context or one without an image.
int LoadFontTable(HANDLE printer, SettingsContext* context);

// Writes the count and list values of the device / option fonts: the items' list, or with
// FontSaveFlags::kModelList the model's device / cartridge list. With FontSaveFlags::kIfChanged, a context of
// creation mode 0 whose saved image holds the same rows writes nothing (answer 1). 0 for no list,
// a count of 0 or above kMaxFontRows, items whose block is shorter than their count, a failed
// write (a failed list write after the count was written leaves the count value new), or a null
// context.
int SaveDeviceFontData(HANDLE printer, SettingsContext* context, FontSaveFlags flags);
int SaveOptionFontData(HANDLE printer, SettingsContext* context, FontSaveFlags flags);
// Writes the pairs of the items' table and then "FontTableNum" (only when every pair was written;
// FontSaveFlags::kModelList: the model's default table; none: 1, nothing written), with
// FontSaveFlags::kIfChanged as above; with FontSaveFlags::kDefaultTable the default-table set without the
// change test and without "FontTableNum". The answer is WriteFontTableEntries's; 0 also when the count value
// cannot be written, for a count outside 0 ... kMaxFontRows or beyond the items' block, and for a null
// context.
int SaveFontTableData(HANDLE printer, SettingsContext* context, FontSaveFlags flags);
// Writes the count pairs of the rows ("TTFontTable<i>", "DevFontTable<i>"; FontSaveFlags::kDefaultTable: the
// default-table names), every pair even after a failed one, then, only when every pair was
// written, the count value ("LastFontTableNum", or "DefFontTableNum") with the count. 1 when every write
// succeeded; 0 when any failed, for null rows, a count outside 0 ... kMaxFontRows, or no memory.
int WriteFontTableEntries(HANDLE printer, const FontSubstitutionEntry* rows, std::int32_t count,
                          FontSaveFlags flags);
// Reads count pairs into the rows (names chosen by FontSaveFlags::kDefaultTable), each name terminated. 0
// when every read succeeded; else the error code of the last failed read (the printer-font name's when both
// names of a pair fail), and that pair is emptied. ERROR_NOT_ENOUGH_MEMORY for null rows or no memory,
// ERROR_INVALID_PARAMETER for a count outside 0 ... kMaxFontRows; 0 for a count of 0.
DWORD ReadFontTables(HANDLE printer, FontSubstitutionEntry* rows, std::int32_t count, FontSaveFlags flags);
// Splits count rows into the two arrays of names, and joins them back; nothing when an argument
// is null or the count is not positive.
void SplitFontSubstEntries(const FontSubstitutionEntry* rows, FontName* trueTypeNames, FontName* printerNames,
                           std::int32_t count);
void JoinFontSubstEntries(FontSubstitutionEntry* rows, const FontName* trueTypeNames,
                          const FontName* printerNames, std::int32_t count);
