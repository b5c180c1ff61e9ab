// Small constant tables of the user-interface library.
#include "contexts/ui_tables.h"

#include "settings/engine/ui.h"

#include <vector>

namespace gryn::ui {

namespace {

constexpr OwnerDrawItemSize kOwnerDrawItemSizes[] = {
#include "tables/owner_draw_sizes.inc"
};
static_assert(sizeof kOwnerDrawItemSizes / sizeof kOwnerDrawItemSizes[0] == 115);

constexpr NupChoice kNupChoices[] = {{0, 1}, {1, 2}, {2, 4}, {3, 9}, {4, 16}};

// The pages whose parent sheet is not refreshed after a change on them.
constexpr std::uint16_t kPagesWithoutParentRefresh[] = {1020, 1025};

} // namespace

const NupChoice* GetNupChoiceTable(std::uint32_t* count) {
    if (count) {
        *count = static_cast<std::uint32_t>(sizeof kNupChoices / sizeof kNupChoices[0]);
    }
    return kNupChoices;
}

int PageNeedsParentRefresh(std::uint16_t pageId) {
    for (std::uint16_t page : kPagesWithoutParentRefresh) {
        if (page == pageId) {
            return 0;
        }
    }
    return 1;
}

const OwnerDrawItemSize* GetOwnerDrawItemSizes() {
    return kOwnerDrawItemSizes;
}

const FieldOptionLinkUi* GetFieldOptionLinksUi() {
    // The engine's table in this library's row form, with its zero row; built once.
    static const std::vector<FieldOptionLinkUi> links = [] {
        const int count = GetFieldOptionLinkCount();
        std::vector<FieldOptionLinkUi> rows(static_cast<std::size_t>(count > 0 ? count : 0) + 1);
        for (int i = 0; i < count; ++i) {
            std::uint16_t row[3] = {};
            if (GetFieldOptionLinkRow(i, row)) {
                rows[static_cast<std::size_t>(i)] = FieldOptionLinkUi{row[0], row[1], row[2]};
            }
        }
        return rows;
    }();
    return links.data();
}

} // namespace gryn::ui
