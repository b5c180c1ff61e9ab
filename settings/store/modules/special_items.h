// The special-item query: the operations through which the driver interface reads and edits the
// user colour-matching profiles and the chapter list of a context.
#pragma once

#include "settings/core/context.h"
#include "settings/core/pages.h"

#include <cstddef>
#include <cstdint>

// Operations of QuerySpecialItem.
constexpr std::int32_t kSpecialCmmCount = 0;       // record: count (out)
constexpr std::int32_t kSpecialCmmLoad = 1;        // record: SpecialCmmLoadRecord
constexpr std::int32_t kSpecialChapterAdd = 2;     // record: first page, 0, last page, result
constexpr std::int32_t kSpecialChapterDelete = 3;  // record: entry index, result
constexpr std::int32_t kSpecialChapterClear = 4;   // record: result
constexpr std::int32_t kSpecialChapterRead = 5;    // record: index, page, kind, tray, print, last page
constexpr std::int32_t kSpecialChapterCompare = 6; // record: SpecialChapterCompareRecord

// Operation 1: the profile to load and the buffer that receives the text of the profile's mode
// field (kSpecialProfileNameChars characters with the terminator).
struct SpecialCmmLoadRecord {
    std::int32_t index;
    WCHAR* buffer;
};
constexpr std::size_t kSpecialProfileNameChars = 64;

// Operation 6: the two chapter tables and the result (1 differ, 0 equal).
struct SpecialChapterCompareRecord {
    ChapterEntry* first;
    ChapterEntry* second;
    std::int32_t result;
};

// The colour-profile and chapter modules' operations behind the query. Until a module plugs its
// own in, its operations answer as a context without profiles and without a chapter module:
// no profiles, nothing loaded, every add and delete refused (1), clearing and comparing find
// nothing (0; compare answers 1 when a table is null).
struct SpecialItemHandlers {
    std::int32_t (*cmmCount)(SettingsContext* context);
    void (*loadCmmProfile)(SettingsContext* context, std::int32_t index);
    // Page list: zero-terminated; rangeTexts: one 16-character text per listed page; page: the
    // context's chapter page, or null when it has none.
    std::int32_t (*addChapterPages)(SettingsContext* context, PageRecord* page, const std::int32_t* pages,
                                    const WCHAR (*rangeTexts)[16]);
    std::int32_t (*deleteChapterEntry)(SettingsContext* context, std::int32_t index);
    std::int32_t (*clearChapterTable)(SettingsContext* context);
    std::int32_t (*compareChapterTables)(SettingsContext* context, const ChapterEntry* first,
                                         const ChapterEntry* second);
};

// Plugs a module's operations in: each non-null member replaces its operation, a null member leaves
// the operation as it is (so the colour-profile and chapter modules plug in independently). A null
// argument puts back the answers without the modules for all of them. Not locked: called at
// process attach.
void SetSpecialItemHandlers(const SpecialItemHandlers* handlers);
// Plugs in the chapter module's operations alone: the add, delete, clear and compare members of the
// record; the colour-profile operations stay as they are. A null member (or a null record for all
// four) puts back the answer without the module. Not locked: called at process attach.
void SetSpecialChapterHandlers(const SpecialItemHandlers* handlers);

// Carries out operation 0-6 on the record. Answers 1 when the operation was carried out; 0 for a
// null context or record, an operation outside 0-6, and operation 1 when the profile's mode control
// (control 2823 of page 4011) or its field is missing. The chapter operations need no page (a
// context of the driver interface has none); their refusals are reported in the record's result
// slot.
std::int32_t QuerySpecialItem(SettingsContext* context, std::int32_t operation, void* record);
