// Small constant tables of the user-interface library that the sheets read.
#pragma once

#include <cstdint>

namespace gryn::ui {

// A row of the N-up choices: the layout kind and the pages printed on one sheet.
struct NupChoice {
    std::uint32_t kind;
    std::uint32_t pagesPerSheet;
};

// The N-up choices (1, 2, 4, 9 and 16 pages per sheet); the row count through count when given.
const NupChoice* GetNupChoiceTable(std::uint32_t* count);

// 0 for the pages whose changes need no refresh of their parent sheet (1020 and 1025), else 1.
int PageNeedsParentRefresh(std::uint16_t pageId);

// A row of the owner-drawn item sizes: the dialog control id and the item's width and height.
struct OwnerDrawItemSize {
    std::uint16_t control;
    std::int16_t width;
    std::int16_t height;
};

// The item sizes of the owner-drawn controls, ended by a row whose control id is 0. The first row
// of a control id wins (1121 and 1137 answer 0 x 0 before their later rows).
const OwnerDrawItemSize* GetOwnerDrawItemSizes();

// A row of the field option links: a field and the page and dialog control that show it.
struct FieldOptionLinkUi {
    std::uint16_t field;
    std::uint16_t page;
    std::uint16_t control;
};

// The field option links (11 rows: dmDefaultSource, vdmMediaType, vdmOutputTrayID, dmPaperSize,
// vdmOutPaperSize, vdmPrnMethod, vdmFuncSelectCover, vdmFuncSelectMark, vdmAdjustMode,
// vdmAdjustObject, vdmPresetNo), ended by a zero row; the engine's own table.
const FieldOptionLinkUi* GetFieldOptionLinksUi();

} // namespace gryn::ui
