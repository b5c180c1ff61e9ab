// The PJL command-block engine's tests: a Duz handle on the demo printer (its own context of the
// Duz kind), with the two steps a client takes through the Duz calls, setting a base and sending one
// request, spelled out over the engine.
#pragma once

#include "machine_fixture.h"
#include "pjl/command_block.h"

#include "platform/winspool.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/engine_start.h"

#include <gtest/gtest.h>

#include <string>

namespace gryn::test {

// The demo model with number entries for the two margins whose option commands have the form of a
// SET line (the bundled model has none), so that the margins travel through the blocks.
inline TestPrinter PjlTestPrinter() {
    TestPrinter printer;
    printer.modelAppendix =
        "*OpenUI *VPD_IDC_EDIT_EDIT_MARGIN_FACE: Numeric\n"
        "*OptionCommand: {\"@PJL SET MARGINODD = \" \" <0D0A>\"}\n"
        "*NumericValue: 1 \"1 0 0 500\"\n"
        "*CloseUI: *VPD_IDC_EDIT_EDIT_MARGIN_FACE\n"
        // The lines of a text stamp: its text, the page switch and the first and last page.
        "*OpenUI *VPD_IDC_STAMP_CHAR_EDIT_CHAR: String\n"
        "*OptionCommand: {\"@PJL SET WMKCHAR = %\"\" \"%\" <0D0A>\"}\n"
        "*StringValue: 64 MultiByte\n"
        "*CloseUI: *VPD_IDC_STAMP_CHAR_EDIT_CHAR\n"
        "*OpenUI *VPD_IDC_STAMP_CHAR_CHOICE_PAGE: Boolean\n"
        "*OptionCommand: {\"@PJL SET WMKPAGE = \" \" <0D0A>\"}\n"
        "*VPD_IDC_STAMP_CHAR_CHOICE_PAGE True: \"ON\"\n"
        "*VPD_IDC_STAMP_CHAR_CHOICE_PAGE False: \"OFF\"\n"
        "*DefaultVPD_IDC_STAMP_CHAR_CHOICE_PAGE: False\n"
        "*CloseUI: *VPD_IDC_STAMP_CHAR_CHOICE_PAGE\n"
        "*OpenUI *VPD_WmStartPage: Numeric\n"
        "*OptionCommand: {\"@PJL SET WMKSTARTPAGE = \" \" <0D0A>\"}\n"
        "*NumericValue: 1 \"1 1 1 999\"\n"
        "*CloseUI: *VPD_WmStartPage\n"
        "*OpenUI *VPD_WmEndPage: Numeric\n"
        "*OptionCommand: {\"@PJL SET WMKENDPAGE = \" \" <0D0A>\"}\n"
        "*NumericValue: 1 \"1 1 1 999\"\n"
        "*CloseUI: *VPD_WmEndPage\n";
    return printer;
}

class PjlTest : public ::testing::Test {
  protected:
    PjlTest() : machine(PjlTestPrinter()) {}

    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        EngineProcessAttach();
        ASSERT_TRUE(OpenPrinterW(machine.Printer().name.c_str(), &h.printer, nullptr));
        Reset();
    }
    void TearDown() override {
        Drop();
        ClosePrinter(h.printer);
        EngineProcessDetach();
    }

    void Drop() {
        if (h.context) {
            DestroyContextEx(h.context, ReleaseType::kDestroy);
            h.context = nullptr;
        }
        FlushContextCaches(1);
    }
    // A fresh context with the driver's defaults and empty slots, base and change block.
    void Reset() {
        Drop();
        h.context = CreateContext(h.printer, h.printer, nullptr, ContextKind::kDuz);
        ASSERT_NE(h.context, nullptr);
        h.slotSet.fill(0);
        h.slotValue.fill(0);
        h.baseText.clear();
        h.baseLength = 0;
        h.changeText.clear();
        h.changeLength = 0;
    }

    // Sets a base as the Duz interface does: -1 for a line that breaks the syntax, -2 for an empty
    // base or one without the required keys, else the answer of the change block.
    int SetBase(const std::string& block) {
        Reset();
        char key[pjl::kPjlTokenBuffer];
        char value[pjl::kPjlTokenBuffer];
        const char* p = block.c_str();
        bool any = false;
        for (;;) {
            const int used = pjl::PjlParseSetLine(p, key, value);
            if (used < 0) {
                return -1;
            }
            if (used == 0) {
                break;
            }
            any = true;
            if (const PjlVariable* row = pjl::FindCommandByName(&h, key, pjl::kAccessBase)) {
                pjl::CmdApplySetLine(&h, row, key, value, false);
            }
            p += used;
        }
        if (!any || pjl::CmdCheckRequiredKeys(&h) != 0) {
            Reset();
            return -2;
        }
        h.baseText = block;
        h.baseLength = static_cast<std::int32_t>(block.size() + 1);
        return pjl::CmdBuildChangeBlock(&h, nullptr);
    }
    // Sends the first line of a request as the Duz interface does.
    int Update(const std::string& request) {
        h.changeText.clear();
        h.changeLength = 0;
        char key[pjl::kPjlTokenBuffer];
        char value[pjl::kPjlTokenBuffer];
        const int used = pjl::PjlParseSetLine(request.c_str(), key, value);
        if (used <= 0) {
            return used;
        }
        const PjlVariable* row = pjl::FindCommandByName(&h, key, kPjlJobKey);
        if (!row || !pjl::CmdKeyIsActive(&h, row)) {
            return 0;
        }
        pjl::CmdApplySetLine(&h, row, key, value, true);
        return pjl::CmdBuildChangeBlock(&h, request.c_str());
    }

    std::uint64_t Item(FieldId id) const { return GetItemValue(h.context, id); }
    bool SlotSet(std::int32_t slot) const { return h.slotSet[static_cast<std::size_t>(slot - 1)] != 0; }
    std::int32_t Slot(std::int32_t slot) const { return h.slotValue[static_cast<std::size_t>(slot - 1)]; }

    PrinterMachine machine;
    gryn::duz::DuzHandle h;
};

// A block from lines written as "KEY = VALUE", each made a SET line.
inline std::string Block(std::initializer_list<const char*> lines) {
    std::string block;
    for (const char* line : lines) {
        block += std::string("@PJL SET ") + line + " \r\n";
    }
    return block;
}

} // namespace gryn::test
