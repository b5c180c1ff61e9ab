// Test support for the computed rule fields: a context of the test printer on the example model
// and settings written by field id.
#pragma once

#include "../core/context_fixture.h"
#include "machine_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_family.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/model/change_propagation.h"
#include "settings/model/computed_fields.h"
#include "settings_state_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace gryn::test {

// Settings as {field id, value} pairs, written in order with SetItemValue.
using FieldValues = std::vector<std::pair<std::uint16_t, std::uint64_t>>;

// Field ids the tests write.
namespace fid {
constexpr std::uint16_t kOrientation = 7;
constexpr std::uint16_t kPaperSize = 8;
constexpr std::uint16_t kDefaultSource = 13;
constexpr std::uint16_t kPrintQuality = 14;
constexpr std::uint16_t kMachineId = 35;
constexpr std::uint16_t kDstResolutionW = 38;
constexpr std::uint16_t kSrcLengthDot = 40;
constexpr std::uint16_t kSrcWidthDot = 41;
constexpr std::uint16_t kOutPaperSize = 46;
constexpr std::uint16_t kDstLengthDot = 47;
constexpr std::uint16_t kDstWidthDot = 48;
constexpr std::uint16_t kFuncScale = 55;
constexpr std::uint16_t kFuncNup = 56;
constexpr std::uint16_t kFuncDuplex = 58;
constexpr std::uint16_t kFuncPunch = 62;
constexpr std::uint16_t kFuncStaple = 63;
constexpr std::uint16_t kFuncMark = 64;
constexpr std::uint16_t kFuncCover = 65;
constexpr std::uint16_t kScaleType = 87;
constexpr std::uint16_t kScaleH = 89;
constexpr std::uint16_t kScaleV = 90;
constexpr std::uint16_t kNupPostKind = 91;
constexpr std::uint16_t kNupType = 92;
constexpr std::uint16_t kDuplexType = 94;
constexpr std::uint16_t kPunchType = 120;
constexpr std::uint16_t kStapleType = 121;
constexpr std::uint16_t kMPInputTray = 123;
constexpr std::uint16_t kCoverInputTray = 125;
constexpr std::uint16_t kBackCoverInputTray = 127;
constexpr std::uint16_t kLoadShare = 227;
constexpr std::uint16_t kReverseCoverInputTray = 408;
constexpr std::uint16_t kChapterTray = 1003;
constexpr std::uint16_t kTray1Paper = 10175;
constexpr std::uint16_t kTray2Paper = 10176;
constexpr std::uint16_t kTray3Paper = 10177;
constexpr std::uint16_t kTray4Paper = 10178;
constexpr std::uint16_t kTray1Orient = 10143;
constexpr std::uint16_t kTray2Orient = 10144;
constexpr std::uint16_t kTray1Lock = 10239;
constexpr std::uint16_t kManualPaper = 10202;
constexpr std::uint16_t kManualOrient = 10170;
constexpr std::uint16_t kOptManual = 10021;
constexpr std::uint16_t kOptFin1000 = 10049;
constexpr std::uint16_t kOptFin3000 = 10050;
constexpr std::uint16_t kOptFin2000 = 10058;
constexpr std::uint16_t kOptFinBF = 10059;
constexpr std::uint16_t kOptType14 = 10060;
constexpr std::uint16_t kOptType15 = 10061;
constexpr std::uint16_t kOptFin2000NA = 10074;
constexpr std::uint16_t kOptFin2000EU = 10075;
constexpr std::uint16_t kOptFin2000NE = 10076;
constexpr std::uint16_t kOptFin2000NoPunch = 10077;
constexpr std::uint16_t kOptFinMF = 10082;
constexpr std::uint16_t kOptFin50 = 10083;
constexpr std::uint16_t kOptFin100 = 10084;
constexpr std::uint16_t kOptFIN1NA = 10086;
constexpr std::uint16_t kOptFIN1NoPunch = 10089;
constexpr std::uint16_t kOptFIN2NA = 10090;
constexpr std::uint16_t kOptFIN2EU = 10091;
constexpr std::uint16_t kOptFIN2NoPunch = 10093;
constexpr std::uint16_t kOptFIN3NA = 10094;
constexpr std::uint16_t kOptFIN3EU = 10095;
constexpr std::uint16_t kOptFIN3NE = 10096;
constexpr std::uint16_t kOptFIN3NoPunch = 10097;
constexpr std::uint16_t kOptFIN4NA2 = 10098;
constexpr std::uint16_t kOptFin1Dom = 10102;
constexpr std::uint16_t kLockBitResolution = 10425;
constexpr std::uint16_t kLockDstResolutionBoth = 10434;
} // namespace fid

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
// settings).
class ComputedFieldsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        printer_ = machine_.Open();
        ASSERT_NE(printer_, nullptr);
        context_ = CreateContextEx(printer_, printer_, nullptr, 1, kKindDuz, 0, nullptr);
        ASSERT_NE(context_, nullptr);
        ASSERT_NE(context_->model, nullptr);
        const BYTE* bytes = GetSettingsImage(context_)->bytes;
        base_.assign(bytes, bytes + GetSettingsImageSize());
    }
    void TearDown() override {
        DestroyContextEx(context_, kReleaseDestroy);
        if (printer_) {
            ClosePrinter(printer_);
        }
    }

    // Back to the settings of a new context, then the values.
    void Reset(const FieldValues& values = {}) {
        std::memcpy(GetSettingsImage(context_)->bytes, base_.data(), base_.size());
        SetModelKind(150);
        Apply(values);
    }
    void Apply(const FieldValues& values) {
        for (const auto& [field, value] : values) {
            SetItemValue(context_, field, value);
        }
    }
    void SetModelKind(std::uint64_t kind) { context_->driverRecord->slot[36] = kind; }
    std::int32_t Computed(std::uint16_t field) { return CallBuiltInFunction(context_, field); }
    std::uint64_t Value(std::uint16_t field) const { return GetItemValue(context_, field); }

    PrinterMachine machine_;
    HANDLE printer_ = nullptr;
    SettingsContext* context_ = nullptr;
    std::vector<BYTE> base_; // the image of the new context
};

// Portrait A4 document fed from tray 1, which holds A4 portrait (orientation bit 0); no finisher
// option, no N-up, duplex, staple or punch.
inline FieldValues PortraitA4FromTray1() {
    return {{fid::kOrientation, 1},
            {fid::kPaperSize, code::kA4},
            {fid::kOutPaperSize, code::kSameAsInput},
            {fid::kDefaultSource, code::kBinTray1},
            {fid::kTray1Paper, code::kA4},
            {fid::kTray1Orient, 0},
            {fid::kFuncNup, 0},
            {fid::kFuncDuplex, 0},
            {fid::kFuncStaple, 0},
            {fid::kFuncPunch, 0}};
}

// The base settings followed by the case's own.
inline FieldValues With(FieldValues base, const FieldValues& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

} // namespace gryn::test
