// The chapter table of a context as the libraries reach it: its rows, the additions, deletes and
// tray counts of the chapter dialog, the cover media-type copies and the chapter module's handlers.
// A public header of its layer: the libraries may include it.
//
// The table has wdmChapterMax (994) rows in use at most and one empty row after them; wdmChapterNum
// (996) counts the rows in use, which are in ascending page order, and the first row whose page is 0
// ends the list.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>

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
// list, a page out of range or no memory). The page record is not read. The second form also puts
// the reason of a refusal into why (kNone when added, or refused for its arguments or memory).
// Why an add was refused.
enum class ChapterRefusal : std::int32_t {
    kNone,
    kFull,          // the result does not fit the table
    kOverlap,       // a range overlaps another entry
    kRangeAtCover,  // a range starts at page 1 while the front cover takes it
    kTooManyTrays,  // more trays than wdmChapterTrayMax (never more than the eight use-tray slots)
    kPrintConflict, // an entry leaves a tray blank that another prints on
};
std::int32_t AddChapterPages(SettingsContext* context, PageRecord* page, const std::int32_t* pages,
                             const WCHAR (*rangeTexts)[kChapterRangeChars]);
std::int32_t AddChapterPagesTellingWhy(SettingsContext* context, PageRecord* page, const std::int32_t* pages,
                                       const WCHAR (*rangeTexts)[kChapterRangeChars], ChapterRefusal* why);
// Copies up to count rows of the table (in use or not, at most wdmChapterMax) into out, or puts up to
// count rows back from rows and clears the table after them; wdmChapterNum is left as it is. Each
// answers the rows copied (0 for null arguments or a context without a table).
std::int32_t CopyChapterRows(SettingsContext* context, ChapterEntry* out, std::int32_t count);
std::int32_t RestoreChapterRows(SettingsContext* context, const ChapterEntry* rows, std::int32_t count);
// Gives each distinct tray of the kind-0 rows in use the next use-tray slot and counts them in
// wdmChapterTrayNum, without judging them against wdmChapterTrayMax; trays past the eighth take no
// slot.
void RecountChapterTrays(SettingsContext* context);
// Removes entry index (0 <= index < wdmChapterNum), moving the later ones up. Answers 0 deleted, or
// 1 refused (nothing changed) for an index not in use or when memory is short. No page is needed.
std::int32_t DeleteChapterEntry(SettingsContext* context, std::int32_t index);
// Empties the table and sets wdmChapterNum to 0; answers 0.
std::int32_t ClearChapterTable(SettingsContext* context);

// The code of a tray value (its option of wdmChapterTray in the chapter tray table; 0 for an option
// the table does not hold). The code modulo 32 is the tray's bit in a set of used trays.
std::int32_t ChapterTrayCode(SettingsContext* context, std::int32_t tray);
// Writes the value of the source cover media-type field (404, 405, 406, 407 or 409) into the other
// four; answers 1 (0 with nothing written for another field).
std::int32_t CopyCoverMediaType(SettingsContext* context, FieldId sourceField);

// Built-in functions 303-307 copy one cover media type to the others (answer 1); other ids 0.
std::int32_t RunChapterCommand(SettingsContext* context, std::uint16_t command, void* data);
// The module's events (4, 5, 8-13, 18, 23, 24); a record the event needs and does not get leaves
// the event unanswered. Other codes answer 0.
std::int32_t HandleChapterEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);
