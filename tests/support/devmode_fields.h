// The number a devmode field holds in devmode bytes of this build's layout (what a sheet or a call
// handed back), for the tests that compare a run's output field by field.
#pragma once

#include "settings/core/public/fields.h"
#include "settings/engine/engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace gryn::test {

// -1, with a test failure, when the field has no place of at most 8 bytes within the bytes.
inline std::int64_t DevmodeFieldNumber(const std::vector<BYTE>& devmode, FieldId id) {
    DevmodeFieldPlace place{};
    if (!GetDevmodeFieldPlace(id, &place) || place.size > 8 || place.offset + place.size > devmode.size()) {
        ADD_FAILURE() << "no devmode place";
        return -1;
    }
    std::int64_t value = 0;
    std::memcpy(&value, devmode.data() + place.offset, place.size);
    return value;
}

} // namespace gryn::test
