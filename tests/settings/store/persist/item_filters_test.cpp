// The row filters of the stored settings: the secret items, told apart over every id.
#include "settings/store/persist/item_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

TEST(ItemFiltersTest, OnlyTheListedIdsAreSecret) {
    const auto secrets = SecretItemIds();
    ASSERT_FALSE(secrets.empty());
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        const bool listed = std::find(secrets.begin(), secrets.end(), FieldIdOf(id)) != secrets.end();
        ASSERT_EQ(IsNotSecretItem(static_cast<std::uint16_t>(id)), listed ? 0 : 1) << id;
    }
}

} // namespace
