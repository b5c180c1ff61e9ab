// The control rows of the pages as the compiler builds them from the data tables: the page table
// turns them into records, and UiControlRows hands them out. They stay in a source of their own
// (ui_control_rows.cpp) so that a library that never asks for the rows carries no copy of them: a
// table of pointers in a shared library is rewritten by the loader at every load.
#pragma once

#include "settings/core/ui_page_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace ui_control_rows {

struct ChosenSource {
    std::uint16_t pageId;
    std::uint16_t controlId;
    const char* name;
};

inline constexpr UiControlRow kControlSource[] = {
#include "tables/ui_controls.inc"
};
inline constexpr ChosenSource kChosenSource[] = {
#include "tables/ui_controls_chosen.inc"
};

static_assert(std::size(kControlSource) == kUiControlCount, "the control table must hold 1397 controls");

// The control rows with the chosen names filled in; a "-" name with no chosen row stays null.
inline constexpr std::array<UiControlRow, kUiControlCount> kControlRows = [] {
    std::array<UiControlRow, kUiControlCount> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = kControlSource[i];
        for (const ChosenSource& chosen : kChosenSource) {
            if (!rows[i].name && chosen.pageId == rows[i].pageId && chosen.controlId == rows[i].controlId) {
                rows[i].name = chosen.name;
            }
        }
    }
    return rows;
}();

} // namespace ui_control_rows
