// The bundled example model's rules as the evaluator answers them: disabled and hidden items
// and options, and alert messages, for settings a user would choose.
#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_family.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/model/rule_eval.h"

#include <string>
#include <utility>
#include <vector>

namespace {

std::uint16_t Symbol(const char* name) {
    const SymbolRow* row = FindSymbolByName(nullptr, name);
    EXPECT_NE(row, nullptr) << name;
    return row ? static_cast<std::uint16_t>(row->value) : 0;
}

struct Case {
    const char* what;
    std::vector<std::pair<std::uint16_t, const char*>> options; // field, option symbol or number
    std::uint16_t field;
    const char* option; // null: the item as a whole
    int disabled;
    int hidden;
    std::uint16_t alert; // message id of the item's first alert that holds, 0 none
};

std::uint16_t OptionValue(const char* text) {
    if (text[0] >= '0' && text[0] <= '9') {
        return static_cast<std::uint16_t>(std::stoi(text));
    }
    return Symbol(text);
}

} // namespace

TEST(ExampleModelRulesTest, FinisherPaperListsAndCoverTrayDecide) {
    gryn::test::PrinterMachine machine;
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    // The finisher and cover rules read computed fields, which the engine's built-in functions
    // answer from the finisher paper lists and the tray lookups. Finisher with punch and the
    // bypass installed; the trays as the model's defaults fill them in a new context (tray 1 A4
    // long edge first, tray 2 A3, the bypass A4 short edge first).
    const std::vector<std::pair<std::uint16_t, const char*>> base = {
        {10021, "1"}, {10058, "1"}, {10077, "0"}, {8, "IDS_PAPERSIZE_A4"}, {62, "0"}, {63, "0"}, {65, "0"}};
    const Case cases[] = {
        {"staple offered on A4", {}, 63, nullptr, 0, 0, 0},
        {"no staple without the finisher", {{10058, "0"}}, 63, nullptr, 1, 0, 0},
        {"no staple on A5", {{8, "IDS_PAPERSIZE_A5"}}, 63, nullptr, 1, 0, 0},
        {"punch on A5", {{8, "IDS_PAPERSIZE_A5"}}, 62, nullptr, 0, 0, 0},
        {"no staple on half letter", {{8, "IDS_PAPERSIZE_HLT"}}, 63, nullptr, 1, 0, 0},
        {"punch on half letter with the Fin2000", {{8, "IDS_PAPERSIZE_HLT"}}, 62, nullptr, 0, 0, 0},
        {"no punch on A6", {{8, "IDS_PAPERSIZE_A6"}}, 62, nullptr, 1, 0, 0},
        {"staple on Ledger", {{8, "IDS_PAPERSIZE_DLT"}}, 63, nullptr, 0, 0, 0},
        {"covers from the bypass match Auto", {{65, "1"}}, 65, nullptr, 0, 0, 0},
        {"covers from tray 1 match Auto", {{65, "1"}, {125, "IDS_SOURCE_TRAY1"}}, 65, nullptr, 0, 0, 0},
        {"covers of A4 for a body from the A3 tray warn",
         {{65, "1"}, {125, "IDS_SOURCE_TRAY1"}, {13, "IDS_SOURCE_TRAY2"}},
         65,
         nullptr,
         0,
         0,
         359},
        {"covers fed the other way round warn",
         {{65, "1"}, {125, "IDS_SOURCE_TRAY1"}, {13, "IDS_SOURCE_MANUAL"}},
         125,
         nullptr,
         0,
         0,
         359},
        {"no warning while covers are off",
         {{125, "IDS_SOURCE_TRAY1"}, {13, "IDS_SOURCE_TRAY2"}},
         65,
         nullptr,
         0,
         0,
         0},
        {"covers from the bypass only with the bypass", {{10021, "0"}}, 125, "IDS_SOURCE_MANUAL", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsContext* context =
            CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                            ContextKind::kDuz, 0, nullptr);
        ASSERT_NE(context, nullptr);
        for (const auto& [field, option] : base) {
            SetItemOption(context, FieldIdOf(field), OptionValue(option));
        }
        for (const auto& [field, option] : c.options) {
            SetItemOption(context, FieldIdOf(field), OptionValue(option));
        }
        const UiEntry* node = LookupFieldNode(FieldIdOf(c.field), context);
        ASSERT_NE(node, nullptr);
        std::uint16_t option = c.option ? Symbol(c.option) : 0;
        EXPECT_EQ(IsOptionDisabled(node, option, context), c.disabled);
        EXPECT_EQ(IsOptionHidden(node, option, context), c.hidden);
        if (!c.option) {
            EXPECT_EQ(FirstMatchingRule(node, context), c.alert);
        }
        DestroyContextEx(context, ReleaseType::kDestroy);
    }
    ClosePrinter(printer);
}

TEST(ExampleModelRulesTest, DisableHideAndAlert) {
    gryn::test::PrinterMachine machine;
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);

    // A typical office set-up: duplex unit, manual tray and finisher with punch installed, A4 on
    // plain paper, one page per sheet.
    const std::vector<std::pair<std::uint16_t, const char*>> base = {{10014, "1"},
                                                                     {10021, "1"},
                                                                     {10058, "1"},
                                                                     {10077, "0"},
                                                                     {8, "IDS_PAPERSIZE_A4"},
                                                                     {54, "IDS_MEDIATYPE_NORMAL"},
                                                                     {56, "0"},
                                                                     {58, "0"},
                                                                     {62, "0"},
                                                                     {68, "0"}};
    const Case cases[] = {
        {"duplex offered on A4", {}, 58, nullptr, 0, 0, 0},
        {"no duplex unit", {{10014, "0"}}, 58, nullptr, 1, 1, 0},
        {"postcards cannot be duplexed", {{8, "IDS_PAPERSIZE_POSTCARD"}}, 58, nullptr, 1, 0, 0},
        {"transparencies cannot be duplexed", {{54, "IDS_MEDIATYPE_TRANSPARENCY"}}, 58, nullptr, 1, 0, 0},
        {"duplex on postcards warns", {{8, "IDS_PAPERSIZE_POSTCARD"}, {58, "1"}}, 58, nullptr, 1, 0, 344},
        {"postcard with duplex warns on the paper",
         {{8, "IDS_PAPERSIZE_POSTCARD"}, {58, "1"}},
         8,
         nullptr,
         0,
         0,
         375},
        {"staple offered with the finisher", {}, 63, nullptr, 0, 0, 0},
        {"no staple without the finisher", {{10058, "0"}}, 63, nullptr, 1, 0, 0},
        {"punch hidden without a punch unit", {{10077, "1"}}, 62, nullptr, 1, 1, 0},
        {"punching with N-up warns", {{62, "1"}, {56, "1"}}, 62, nullptr, 0, 0, 363},
        {"1200 dpi offered", {}, 14, "DMRESO_1200DPI", 0, 0, 0},
        {"1200 dpi hidden while toner save is on", {{68, "1"}}, 14, "DMRESO_1200DPI", 0, 1, 0},
        {"600 dpi stays with toner save", {{68, "1"}}, 14, "DMRESO_600DPI", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsContext* context =
            CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                            ContextKind::kDuz, 0, nullptr);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->model, nullptr);
        for (const auto& [field, option] : base) {
            SetItemOption(context, FieldIdOf(field), OptionValue(option));
        }
        for (const auto& [field, option] : c.options) {
            SetItemOption(context, FieldIdOf(field), OptionValue(option));
        }
        const UiEntry* node = LookupFieldNode(FieldIdOf(c.field), context);
        ASSERT_NE(node, nullptr);
        std::uint16_t option = c.option ? Symbol(c.option) : 0;
        EXPECT_EQ(IsOptionDisabled(node, option, context), c.disabled);
        EXPECT_EQ(IsOptionHidden(node, option, context), c.hidden);
        if (!c.option) {
            EXPECT_EQ(FirstMatchingRule(node, context), c.alert);
        }
        DestroyContextEx(context, ReleaseType::kDestroy);
    }
    ClosePrinter(printer);
}

TEST(ExampleModelRulesTest, TransactsFixUpTheSettings) {
    gryn::test::PrinterMachine machine;
    HANDLE printer = machine.Open();
    SettingsContext* context = CreateContextEx(
        printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(context, nullptr);
    // With toner save on, a 1200 dpi print quality falls back to 600 dpi.
    SetItemOption(context, FieldId::vdmFuncSelectTonerSave, 1);
    SetItemOption(context, FieldId::dmPrintQuality, Symbol("DMRESO_1200DPI"));
    RunNodeTransacts(LookupFieldNode(FieldId::dmPrintQuality, context), context);
    EXPECT_EQ(GetItemOption(context, FieldId::dmPrintQuality), Symbol("DMRESO_600DPI"));
    DestroyContextEx(context, ReleaseType::kDestroy);
    ClosePrinter(printer);
}
