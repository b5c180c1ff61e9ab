// Small constant tables of the user-interface library.
#include "ui_tables.h"

namespace {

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
