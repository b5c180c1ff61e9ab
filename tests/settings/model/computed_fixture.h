// Test support for the computed rule fields: a context of the test printer on the example model
// and settings written by field id.
#pragma once

#include "propagation_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_family.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/model/change_propagation.h"
#include "settings/model/computed_fields.h"
#include "settings_state_fixture.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace gryn::test {

// Settings as {field id, value} pairs, written in order with SetItemValue.
using FieldValues = std::vector<std::pair<std::uint16_t, std::uint64_t>>;

// DMPAPER and DMBIN codes of the cases.
namespace code {
constexpr std::uint64_t kLetter = 1;
constexpr std::uint64_t kLegal = 5;
constexpr std::uint64_t kStatement = 6;
constexpr std::uint64_t kA3 = 8;
constexpr std::uint64_t kA4 = 9;
constexpr std::uint64_t kA5 = 11;
constexpr std::uint64_t kB4 = 12;
constexpr std::uint64_t kB5 = 13;
constexpr std::uint64_t kA6 = 70;
constexpr std::uint64_t kSameAsInput = 1024;
constexpr std::uint64_t kBinTray1 = 1;
constexpr std::uint64_t kBinTray3 = 2;
constexpr std::uint64_t kBinTray2 = 3;
constexpr std::uint64_t kBinManual = 4;
constexpr std::uint64_t kBinAuto = 7;
} // namespace code

// A context of the test printer on the example model (mode 1: the model's defaults, no stored
// settings), whose settings a case resets to those of the new context.
class ComputedFieldsTest : public ExampleContextTest {
  protected:
    void SetUp() override {
        ExampleContextTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const BYTE* bytes = GetSettingsImage(context_)->bytes;
        base_.assign(bytes, bytes + GetSettingsImageSize());
    }

    // Back to the settings of a new context, then the values.
    void Reset(const FieldValues& values = {}) {
        std::memcpy(GetSettingsImage(context_)->bytes, base_.data(), base_.size());
        SetModelKind(150);
        Apply(values);
    }
    void Apply(const FieldValues& values) {
        for (const auto& [field, value] : values) {
            SetItemValue(context_, FieldIdOf(field), value);
        }
    }
    void SetModelKind(std::uint64_t kind) { context_->driverRecord->slot[36] = kind; }
    std::int32_t Computed(std::uint16_t field) { return CallBuiltInFunction(context_, FieldIdOf(field)); }

    std::vector<BYTE> base_; // the image of the new context
};

// Portrait A4 document fed from tray 1, which holds A4 portrait (orientation bit 0); no finisher
// option, no N-up, duplex, staple or punch.
inline FieldValues PortraitA4FromTray1() {
    return {{FieldNumber(FieldId::dmOrientation), 1},
            {FieldNumber(FieldId::dmPaperSize), code::kA4},
            {FieldNumber(FieldId::vdmOutPaperSize), code::kSameAsInput},
            {FieldNumber(FieldId::dmDefaultSource), code::kBinTray1},
            {FieldNumber(FieldId::vdmTray1Paper), code::kA4},
            {FieldNumber(FieldId::vdmTrayOrient0), 0},
            {FieldNumber(FieldId::vdmFuncSelectNup), 0},
            {FieldNumber(FieldId::vdmFuncSelectDuplex), 0},
            {FieldNumber(FieldId::vdmFuncSelectStaple), 0},
            {FieldNumber(FieldId::vdmFuncSelectPunch), 0}};
}

// The base settings followed by the case's own, list after list.
inline FieldValues With(FieldValues base, const FieldValues& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}
inline FieldValues With(FieldValues base, const FieldValues& more, const FieldValues& last) {
    return With(With(std::move(base), more), last);
}
inline FieldValues With(FieldValues base, const FieldValues& a, const FieldValues& b, const FieldValues& c) {
    return With(With(std::move(base), a, b), c);
}

} // namespace gryn::test
