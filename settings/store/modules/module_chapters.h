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
#include "settings/store/public/chapters.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
// 1 for the chapter fields that the module leaves to the persistent settings (996-1009).
int IsChapterFieldId(std::uint64_t fieldId);

// --- The module's handlers.

// Plugs the module into its row of the feature-module table and its operations into the
// special-item query. Run at process attach.
void InstallChapterModule();
