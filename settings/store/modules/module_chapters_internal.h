// Internals of the chapter module shared by its files: the fields it reads and writes, and the
// context's table with the number of rows it may use.
#pragma once

#include "settings/store/modules/module_chapters.h"
#include "settings/core/public/fields.h"
#include "names/field_dictionary.h"

#include <cstdint>

// The chapter fields.
constexpr std::uint16_t kFirstChapterFieldId = FieldNumber(FieldId::wdmChapterNum);
constexpr std::uint16_t kLastChapterFieldId = FieldNumber(FieldId::wdmChapterUseTray8);
// wdmChapterUseTray1 ... wdmChapterUseTray8: the use-tray slots 1-8 in slot order.
constexpr int kChapterUseTraySlots = 8;
constexpr FieldId kChapterUseTrayFields[kChapterUseTraySlots] = {
    FieldId::wdmChapterUseTray1, FieldId::wdmChapterUseTray2, FieldId::wdmChapterUseTray3,
    FieldId::wdmChapterUseTray4, FieldId::wdmChapterUseTray5, FieldId::wdmChapterUseTray6,
    FieldId::wdmChapterUseTray7, FieldId::wdmChapterUseTray8};

// Pages a row can hold.
constexpr std::int32_t kChapterFirstPage = 1;
constexpr std::int32_t kChapterLastPage = 32767;

// The context's table: rows[0 .. limit - 1] may be in use, rows[limit] is the empty row after them.
struct ChapterTable {
    ChapterEntry* rows;
    std::int32_t limit;
};

// The table of the context, made or made larger to wdmChapterMax + 1 rows (see GetChapterEntry);
// false when the context has no hook list with the module's block, or no table could be made.
bool OpenChapterTable(SettingsContext* context, ChapterTable* table);
// wdmChapterNum bounded by the table's limit.
std::int32_t ChapterRowsInUse(SettingsContext* context, const ChapterTable& table);
// The last page of a range text of at most kChapterRangeChars characters: the decimal number after
// its first '-', or the whole text read as a number; the entry's own page for an empty text.
std::int32_t ChapterRangeEnd(const WCHAR* text, std::int32_t page);
// Sets a field only when its value differs, so an unchanged field is not marked as changed.
void SetChapterField(SettingsContext* context, FieldId fieldId, std::int64_t value);
