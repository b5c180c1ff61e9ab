// The property pages of the user-interface library and their controls, as static data: the
// page vector a template context holds, built from the page and control data tables.
#pragma once

#include "settings/core/pages.h"

#include <cstdint>

constexpr std::int16_t kUiPageCount = 79;
constexpr int kUiControlCount = 1397;

// A control row as the data table gives it, before its entry name is resolved; kept for the
// values the records do not hold (the kind descriptor type).
struct UiControlRow {
    std::uint16_t pageId;
    std::uint16_t controlId;
    const char* name; // model entry name
    std::uint16_t kind;
    std::uint16_t fieldId; // field id the entry binds, 0 for none
    std::uint16_t linked;
    std::uint16_t action;
    std::uint16_t tip;
    std::uint16_t message;
    std::uint16_t descriptorType; // first word of the control's kind descriptor, 0 for none
    std::uint8_t units;           // 1: length in display units
};

// The page vector of the library's pages: 79 pages in table order, each with its control
// records (entry ids resolved while compiling; run-time members null and 0). The records are the
// process's one template copy; a context that changes run-time members works on its own copy.
PageVector* UiPageTable();

// The control rows in table order (page by page, each page's record order), kUiControlCount of
// them, with every name filled in.
const UiControlRow* UiControlRows();
