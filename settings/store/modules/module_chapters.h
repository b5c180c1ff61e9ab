// The chapter module (row 4 of the feature-module table): the pages of a document at which a
// chapter, a slip sheet or an inserted sheet starts, each with its kind, tray and print value, kept
// as a table in the context's work area and stored under numbered keys of the settings INI; the
// module's events, the cover media-type copies and the chapter operations of the special-item query.
//
// The table has wdmChapterMax (994) rows in use at most and one empty row after them; wdmChapterNum
// (996) counts the rows in use, which are in ascending page order, and the first row whose page is 0
// ends the list. Everything read from an INI or settings file is bounded by the table: a stored count
// larger than the table loads only the rows that fit, and a stored row without a page ends the list.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/pages.h"
#include "settings/store/device/device_query.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Characters of a page-range text with its terminator.
constexpr std::size_t kChapterRangeChars = 16;

// One row of the chapter table. Also the row of the tables that the driver interface hands to
// CompareChapterTables, so its layout is fixed.
struct ChapterEntry {
    std::int16_t page;               // first page; 0 marks an empty row and the end of the list
    std::int16_t tray;               // a value of wdmChapterTray
    std::uint8_t kind;               // a value of wdmChapterKind; kChapterKindRange is a page range
    std::uint8_t print;              // a value of wdmChapterPrint
    WCHAR range[kChapterRangeChars]; // kind 3: "first-last" (or one page); empty otherwise
};
static_assert(sizeof(ChapterEntry) == 38);
static_assert(offsetof(ChapterEntry, range) == 6);

// Entry kinds and print values the table operations judge.
constexpr std::uint8_t kChapterKindTray = 0;  // fed from a tray of its own (counts against the limit)
constexpr std::uint8_t kChapterKindRange = 3; // a page range
constexpr std::uint8_t kChapterPrintOn = 1;   // the sheet is printed
constexpr std::uint8_t kChapterPrintOff = 2;  // the sheet is left blank

// Key kinds of the stored rows ("wdmChapterPage%d", ...; entry n uses the number n + 1).
constexpr int kChapterKeyPage = 1;
constexpr int kChapterKeyTray = 2;
constexpr int kChapterKeyKind = 3;
constexpr int kChapterKeyPrint = 4; // every kind other than 1, 2, 3 and 5
constexpr int kChapterKeyRange = 5;
// Characters of a key with its terminator.
constexpr std::size_t kChapterKeyChars = 32;
// Flag of the reads: the section is the context's language code instead of the printer's section.
constexpr std::uint32_t kChapterReadLanguageSection = 0x8;

// The records of feature events 8 (is a tray a chapter-separator source?) and 9 (a tray of the
// device is a chapter-separator source) are the device query's, which sends them.
using ChapterTrayQueryEvent = DeviceTrayFlagRecord;
using ChapterDefaultTrayEvent = DeviceDefaultTrayRecord;

// --- The table. Every operation answers as a context without a table for a null context or one
// without work area or hook list (the table's size is kept in the module's private block).

// Row n of the table when 0 <= n < wdmChapterNum and n < wdmChapterMax, else null. Makes the table
// on first use, and makes it larger when wdmChapterMax grew (the rows are kept; short of memory the
// table keeps its size and only the rows it has are answered). The row belongs to the context and
// stays valid until the next chapter operation.
ChapterEntry* GetChapterEntry(SettingsContext* context, std::int32_t n);
// Merges the zero-terminated list of new pages (each 1-32767; a list out of order is taken in
// ascending order, of equal pages the first) into the table as entries of the kind, tray and print
// value of wdmChapterKind, wdmChapterTray and wdmChapterPrint; for kind 3 rangeTexts (null: none;
// else one text per listed page) gives the range of each new page. A new page replaces an old
// entry of the same page. The result is refused when it does not fit the table, when a range
// overlaps another entry, when a range starts at page 1 while a front cover of a type other than 1
// is on, when the entries of kind 0 use more trays than wdmChapterTrayMax, or when an entry leaves a
// tray blank that another prints on. Answers 0 added (wdmChapterNum, wdmChapterTrayNum and the
// use-tray fields updated) or 1 refused (the table and every field as they were; also for a null
// list, a page out of range or no memory). The page record is not read.
std::int32_t AddChapterPages(SettingsContext* context, PageRecord* page, const std::int32_t* pages,
                             const WCHAR (*rangeTexts)[kChapterRangeChars]);
// Removes entry index (0 <= index < wdmChapterNum), moving the later ones up. Answers 0 deleted, or
// 1 refused (nothing changed) when the context's chapter page (1044) has no control 2800, for an
// index not in use, or when memory is short.
std::int32_t DeleteChapterEntry(SettingsContext* context, std::int32_t index);
// Empties the table and sets wdmChapterNum to 0; answers 0.
std::int32_t ClearChapterTable(SettingsContext* context);
// Compares page, kind, tray and print (not the range text) of the first wdmChapterNum rows (at most
// wdmChapterMax) of two tables of at least that many rows. 1 when either is null or they differ, 0
// when they are equal.
std::int32_t CompareChapterTables(SettingsContext* context, const ChapterEntry* first,
                                  const ChapterEntry* second);

// --- The stored rows.

// The key of entry n (the number n + 1) of the key kind into the buffer of capacity characters;
// answers the buffer, or null (nothing written) for a null buffer, a capacity below
// kChapterKeyChars or a negative n.
LPWSTR FormatChapterKey(SettingsContext* context, LPWSTR buffer, std::size_t capacity, std::int32_t n,
                        int keyKind);
// A number of entry n from the INI at path (null: the settings INI) in the printer's section, or in
// the language section with kChapterReadLanguageSection; 0 when absent or not a number.
std::int32_t ReadChapterInt(SettingsContext* context, std::int32_t n, int keyKind, LPCWSTR path,
                            std::uint32_t flags);
// A text of entry n into the buffer of capacity characters, cut to fit and terminated; empty when
// absent. Answers its length; 0 (buffer empty when it has room) for null arguments.
std::int32_t ReadChapterText(SettingsContext* context, std::int32_t n, int keyKind, LPCWSTR path,
                             LPWSTR buffer, std::size_t capacity, std::uint32_t flags);
// Write a number (decimal) or a text of entry n into the printer's section of the INI at path
// (null: the settings INI), or, when bytes are given, of the INI file held in memory in them (as
// the write would leave the file; the path is not used then). 1 written; 0 for a text holding a
// line break (the stored value stays), a failed write or null arguments.
int WriteChapterInt(SettingsContext* context, std::int32_t n, int keyKind, std::int32_t value, LPCWSTR path,
                    std::string* bytes = nullptr);
int WriteChapterText(SettingsContext* context, std::int32_t n, int keyKind, LPCWSTR text, LPCWSTR path,
                     std::string* bytes = nullptr);
// Reads the wdmChapterNum rows of the INI at path (null: the settings INI) into the table and clears
// the rest; with a count of 0 the table stays as it was. The count is bounded by wdmChapterMax, and a
// stored row whose page is not 1-32767 ends the list; wdmChapterNum becomes what was loaded. With
// the whole text of a settings file that its read has already taken (zero-terminated), the rows come
// from the same section of that text and no file is read. Answers wdmChapterNum (0 for a null
// context).
std::int32_t LoadChapterTable(SettingsContext* context, LPCWSTR path, std::uint32_t flags,
                              const char* text = nullptr);
// Writes the rows in use into the printer's section of the INI at path (null: the settings INI), or
// of the INI file held in memory in the bytes when given (a settings file that a save writes
// without a file); a row without a page is written as the end of the list and sets wdmChapterNum
// to its index. Answers 0.
std::int32_t SaveChapterTable(SettingsContext* context, LPCWSTR path, std::string* bytes = nullptr);

// --- Trays and the device query.

// The code of a tray value (its option of wdmChapterTray in the chapter tray table; 0 for an option
// the table does not hold). The code modulo 32 is the tray's bit in a set of used trays.
std::int32_t ChapterTrayCode(SettingsContext* context, std::int32_t tray);
// The tray index of a paper source (its option id) in the chapter tray table; 0 for a source the
// table does not hold.
std::int32_t ChapterTrayIndexOfSource(std::uint32_t source);
// Lets the rules replace the trays and print values of the rows in use that they no longer allow
// (wdmChapterTray and wdmChapterPrint keep their values); a use-tray field that held a replaced tray
// takes the new one.
void ValidateChapterTrays(SettingsContext* context);
// Loads the stored chapter settings (area 3, mode 2) and the chapter limits once per context, then
// validates the trays. Answers 1 when they were loaded before, else the load's result.
std::int32_t LoadChapterLimitsOnce(SettingsContext* context);
// Sends feature event 12 (the limits, once) while chapters are on (vdmFuncSelectChapter).
void SendFeatureEvent12IfChapters(SettingsContext* context);
// Whether a tray with the device attribute word serves as a chapter separator of the query kind:
// kind 1, 2, 3 the bit 0x20, 0x40, 0x80; kind 0 any of them. 0 or 1; 0 for other kinds.
std::int32_t ChapterTrayFlag(std::uint32_t trayFlags, std::int32_t kind);
// The first of 0x20, 0x40, 0x80 in the attribute word makes the tray vdmChapterDefTray1, 2 or 3 and
// sets 0x04, 0x08 or 0x10 in the result flags (when given); nothing without any of them.
void SetChapterDefaultTray(SettingsContext* context, std::uint32_t trayFlags, std::int32_t tray,
                           std::uint8_t* resultFlags);
// The three default chapter trays take the tray of the device's tray code 3 (the device query's
// tray map, MapTrayCode).
void ResetChapterDefaultTrays(SettingsContext* context);
// Writes the value of the source cover media-type field (404, 405, 406, 407 or 409) into the other
// four; answers 1 (0 with nothing written for another field).
std::int32_t CopyCoverMediaType(SettingsContext* context, FieldId sourceField);
// 1 for the chapter fields that the module leaves to the persistent settings (996-1009).
int IsChapterFieldId(std::uint64_t fieldId);

// --- The module's handlers.

// Built-in functions 303-307 copy one cover media type to the others (answer 1); other ids 0.
std::int32_t RunChapterCommand(SettingsContext* context, std::uint16_t command, void* data);
// The module's events (4, 5, 8-13, 18, 23, 24); a record the event needs and does not get leaves
// the event unanswered. Other codes answer 0.
std::int32_t HandleChapterEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);

// Plugs the module into its row of the feature-module table and its operations into the
// special-item query. Run at process attach.
void InstallChapterModule();
