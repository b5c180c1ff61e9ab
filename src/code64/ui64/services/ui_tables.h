// Small constant tables of the user-interface library that the sheets read.
#pragma once

#include <cstdint>

// A row of the N-up choices: the layout kind and the pages printed on one sheet.
struct NupChoice {
    std::uint32_t kind;
    std::uint32_t pagesPerSheet;
};

// The N-up choices (1, 2, 4, 9 and 16 pages per sheet); the row count through count when given.
const NupChoice* GetNupChoiceTable(std::uint32_t* count);

// 0 for the pages whose changes need no refresh of their parent sheet (1020 and 1025), else 1.
int PageNeedsParentRefresh(std::uint16_t pageId);
