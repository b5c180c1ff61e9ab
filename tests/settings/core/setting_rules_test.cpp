// Small settings rules: units, locale paper, output paper, balance macro, model code, charsets.
#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/feature_module.h"
#include "settings/core/hook_list.h"
#include "settings/core/setting_rules.h"
#include "settings/core/static_tables.h"
#include "settings/engine/engine_start.h"
#include "names/feature_event_codes.h"

#include <cstring>
#include <vector>

using gryn::test::ContextShell;
using gryn::test::PrinterMachine;
using gryn::test::TempMachine;

namespace {

// A feature module that answers the locale paper question (event 54) with g_eventAnswer.
std::uint64_t g_eventAnswer = 0;
// Returns 1 only for the event it answers and 0 for the others. The argument is read as a 64-bit
// value, and g_eventAnswer is looked up at the time of the call, so a test may change it while the
// hook list exists.
std::int32_t AnswerLocalePaper(SettingsContext*, FeatureEvent event, void* argument, void*) {
    if (event != FeatureEvent::kLocalePaperSmall) {
        return 0;
    }
    *static_cast<std::uint64_t*>(argument) = g_eventAnswer;
    return 1;
}
const FeatureModule kAnsweringModule[] = {{0, nullptr, nullptr, nullptr, AnswerLocalePaper}};

// Gives the context a hook list of the answering module (answering) or of no module, registered
// as the engine registers the store's table; the engine's table is registered again afterwards.
struct ModuleScope {
    // The table is registered first because the hook list is built from it. Without an answering
    // module the row pointer is null while the count stays 1, so the null pointer alone has to
    // mean that there are no modules.
    ModuleScope(SettingsContext* context, bool answering) : context(context) {
        RegisterFeatureModuleTable(FeatureModuleTable{answering ? kAnsweringModule : nullptr, 1, nullptr});
        BuildHookList(context);
    }
    // The list is freed while the table it was built from is still registered; only then does the
    // engine's table return.
    ~ModuleScope() {
        FreeHookList(context);
        RegisterLayerSteps();
    }
    SettingsContext* context;
};

} // namespace

// A zero divisor answers -1. 700 / 3 is 233.33 and gives 233, with the sign carried over for -7.
// INT32_MIN / -1 would be 2147483648, one more than an int32 holds, and the expected answer is
// INT32_MIN, where a plain 32-bit division would overflow.
TEST(SettingRulesTest, MulDivSigned) {
    EXPECT_EQ(MulDivSigned(7, 100, 0), -1);
    EXPECT_EQ(MulDivSigned(7, 100, 3), 233);
    EXPECT_EQ(MulDivSigned(-7, 100, 3), -233);
    EXPECT_EQ(MulDivSigned(INT32_MIN, 1, -1), INT32_MIN);
}

TEST(SettingRulesTest, UnitsAndLocalePaper) {
    TempMachine machine;
    ContextShell shell(nullptr);
    shell.WithImages();
    SettingsContext* c = shell.get();
    EXPECT_EQ(IsMetricUnit(c), 1);
    SetItemValue(c, FieldId::vdmDspUnit, 1);
    EXPECT_EQ(IsMetricUnit(c), 0);

    // The papers come in pairs, 9 or 8 and 1 or 3. Answer 1 picks the first of a pair and 0 or 2
    // the second; with no module answering, the first is taken whatever g_eventAnswer holds.
    // Driver type 1 with locale 1 uses the pair 1 and 3, but changes to 9 once vdmHiddenFunc16 is
    // set, while driver type 0 with locale 1 and that field set gives 3.
    struct {
        int driverType, locale, hidden16;
        std::uint64_t answer;
        bool answered;
        std::int32_t paper;
    } cases[] = {
        {0, 0, 0, 1, true, 9}, {0, 0, 0, 0, true, 8}, {1, 1, 0, 1, true, 1},  {1, 1, 0, 2, true, 3},
        {1, 1, 1, 1, true, 9}, {0, 1, 1, 0, true, 3}, {1, 1, 0, 0, false, 1}, {0, 0, 0, 0, false, 9},
    };
    for (const auto& k : cases) {
        SetItemValue(c, FieldId::vdmDriverType, k.driverType);
        SetItemValue(c, FieldId::vdmLocaleID, k.locale);
        SetItemValue(c, FieldId::vdmHiddenFunc16, k.hidden16);
        g_eventAnswer = k.answer;
        // The scope ends with each pass, so every row gets a newly built hook list and none is
        // left over for the next row.
        const ModuleScope modules(c, k.answered);
        EXPECT_EQ(LocalePaper(c), k.paper) << k.driverType << k.locale << k.hidden16 << k.answer;
    }
}

TEST(SettingRulesTest, ResolveOutputPaper) {
    TempMachine machine;
    ContextShell shell(nullptr);
    shell.WithImages();
    SettingsContext* c = shell.get();
    const ModuleScope modules(c, true);
    // Answer 1 together with driver type 1 and locale 1 makes the locale paper 1, which is what
    // output size 1026 resolves to below.
    g_eventAnswer = 1;
    SetItemValue(c, FieldId::vdmDriverType, 1);
    SetItemValue(c, FieldId::vdmLocaleID, 1); // inch locale
    SetItemValue(c, FieldId::dmPaperSize, 9);
    SetItemValue(c, FieldId::vdmOutPaperSize, 1026);
    EXPECT_EQ(ResolveOutputPaper(c), 1);
    SetItemValue(c, FieldId::vdmOutPaperSize, 1024);
    EXPECT_EQ(ResolveOutputPaper(c), 9); // the locale paper list is empty: same as the input
    SetItemValue(c, FieldId::vdmOutPaperSize, 13);
    // 13 is returned as it stands, without regard to the input paper 9 or the locale.
    EXPECT_EQ(ResolveOutputPaper(c), 13);
    EXPECT_EQ(OutputSizeDiffers(c), 0);
    EXPECT_EQ(IsPaperInLocaleList(c, 9), 0);
}

TEST(SettingRulesTest, BalanceMacroAndModelCode) {
    TempMachine machine;
    ContextShell shell(nullptr);
    shell.WithImages();
    SettingsContext* c = shell.get();
    SetBalanceMacroByResolution(600, c);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmBalanceMacro), 17u);
    SetBalanceMacroByResolution(1200, c);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmBalanceMacro), 18u);
    // With the user macro on, the call must leave the field alone: it keeps the 18 from 1200 dpi,
    // where 600 dpi would have set 17.
    SetItemValue(c, FieldId::vdmUseUserMacro, 1);
    SetBalanceMacroByResolution(600, c);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmBalanceMacro), 18u);

    SetItemValue(c, FieldId::vdmDriverType, 0);
    SetModelCodeField(c);
    FieldDescriptor* other = nullptr;
    // The field's value is the address of a text, hence the cast. The same call hands back the
    // descriptor, whose flags are checked below.
    auto text = reinterpret_cast<const char*>(GetItemValue(c, FieldId::vdmOther, &other));
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(text, ModelCodeString(0));
    // The mask picks out the change state, so other flag bits of the row do not disturb the
    // comparison.
    EXPECT_EQ(other->flags & kFieldChangeMask, kFieldChanged);
    SetItemValue(c, FieldId::vdmDriverType, 1);
    SetModelCodeField(c);
    EXPECT_STREQ(reinterpret_cast<const char*>(GetItemValue(c, FieldId::vdmOther)), ModelCodeString(1));
}

TEST(SettingRulesTest, DriverIdFromModelIni) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ContextShell shell(printer);
    shell.WithImages();
    std::u16string ini = machine.DriverFolder() + u"PRNDV172.ini";
    std::string section = gryn::test::Utf8(machine.Printer().driverName);
    // The section is named after the driver, not after the printer as in the settings INI.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(ini), "[" + section + "]\r\nDriverID=42\r\n"));
    EXPECT_EQ(ReadDriverId(shell.get()), 1);
    EXPECT_EQ(GetItemValue(shell.get(), FieldId::vdmDriverID), 42u);
    // A model INI name without a drive is taken in the driver folder; one with a drive as it is.
    shell.record.slot[kDrvModelIniName] = reinterpret_cast<std::uint64_t>(u"X:\\missing.ini");
    // The 5 shows that a missing file really writes 0. The return value is 1 in both cases, so it
    // does not tell whether an id was found.
    SetItemValue(shell.get(), FieldId::vdmDriverID, 5);
    EXPECT_EQ(ReadDriverId(shell.get()), 1);
    EXPECT_EQ(GetItemValue(shell.get(), FieldId::vdmDriverID), 0u);
    ClosePrinter(printer);
}

TEST(SettingRulesTest, Charsets) {
    TempMachine machine;
    gryn::test::FieldContext f;
    struct {
        // The charset is looked up from the system's ANSI code page: 932 gives 1, 1252 gives 2,
        // and 65001 gives 0.
        const char* codePage;
        std::uint64_t charset;
    } cases[] = {{"1252", 2}, {"932", 1}, {"949", 13}, {"1250", 3}, {"65001", 0}};
    for (const auto& k : cases) {
        machine.Set("System", "AnsiCodePage", k.codePage);
        // 99 is none of the expected charsets, so a field the call left alone can be recognized.
        SetItemValue(f.get(), FieldId::vdmAuthUserNameCharSet, 99);
        SetItemValue(f.get(), FieldId::vdmAuthPasswordCharSet, 99);
        // Selector 2 writes the password charset only, and selector 3 below writes the one of the
        // user name.
        SetAuthCharsets(f.get(), 2);
        EXPECT_EQ(GetItemValue(f.get(), FieldId::vdmAuthUserNameCharSet), 99u) << k.codePage;
        EXPECT_EQ(GetItemValue(f.get(), FieldId::vdmAuthPasswordCharSet), k.charset) << k.codePage;
        SetAuthCharsets(f.get(), 3);
        EXPECT_EQ(GetItemValue(f.get(), FieldId::vdmAuthUserNameCharSet), k.charset) << k.codePage;
    }
}
