// Items bound to fields of another type: the reader drops them with a warning, a compiled block
// that carries one is refused, and contexts of a model that had one are made as of any other.
#include "desc_fixture.h"
#include "image_fixture.h"
#include "machine_fixture.h"
#include "names/field_dictionary.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/model/image_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::BuildBlock;
using gryn::test::DescribeWarnings;
using gryn::test::EntriesOf;
using gryn::test::ParseText;
using gryn::test::ReadBinaryFile;

struct BindingCase {
    const char* name;
    const char* text;
    std::size_t entries;  // entries the parse keeps
    const char* warnings; // DescribeWarnings of the parse
};

TEST(ItemBinding, ItemsOfAKindThatDoesNotSuitTheirFieldAreDroppedWithAWarning) {
    gryn::test::TempMachine machine;
    const BindingCase kCases[] = {
        {"String item on a text field", "*OpenUI *VPD_HFFontName: String\n*CloseUI: *VPD_HFFontName\n", 1,
         ""},
        {"option list on a number field", "*OpenUI *VPD_vdmBiDirect: PickOne\n*CloseUI: *VPD_vdmBiDirect\n",
         1, ""},
        {"Boolean on a bit field", "*OpenUI *VPD_OptionDuplex: Boolean\n*CloseUI: *VPD_OptionDuplex\n", 1,
         ""},
        {"option list on a text field",
         "*OpenUI *VPD_HFFontName: PickOne\n*VPD_HFFontName IDS_PAPERSIZE_A4: \"A\"\n"
         "*DefaultVPD_HFFontName: IDS_PAPERSIZE_A4\n*CloseUI: *VPD_HFFontName\n",
         0,
         "1:OpenUI:not accepted; 2:VPD_HFFontName:unknown keyword; 3:DefaultVPD_HFFontName:unknown keyword"},
        {"Boolean on a text field", "*OpenUI *VPD_HFFontName: Boolean\n*CloseUI: *VPD_HFFontName\n", 0,
         "1:OpenUI:not accepted"},
        {"String item on a number field", "*OpenUI *VPD_vdmBiDirect: String\n*CloseUI: *VPD_vdmBiDirect\n", 0,
         "1:OpenUI:not accepted"},
        {"Identity of an option list on a text field",
         "*OpenUI *VPD_vdmVovEvozir: PickOne\n*CloseUI: *VPD_vdmVovEvozir\n"
         "*OpenUI *VPD_HFFontName: Identity *VPD_vdmVovEvozir\n*CloseUI: *VPD_HFFontName\n",
         1, "3:OpenUI:not accepted"},
        {"alternative of an item that was dropped",
         "*OpenUI *VPD_HFFontName: PickOne\n*CloseUI: *VPD_HFFontName\n"
         "*OpenUI *VPD_HFFontName 2: PickOne\n*CloseUI: *VPD_HFFontName\n",
         0, "1:OpenUI:not accepted; 3:OpenUI:not accepted"},
    };
    for (const BindingCase& c : kCases) {
        std::vector<DescWarning> warnings;
        auto parse = ParseText(c.text, &warnings);
        ASSERT_NE(parse, nullptr) << c.name;
        EXPECT_EQ(EntriesOf(parse.get()).size(), c.entries) << c.name;
        EXPECT_EQ(DescribeWarnings(warnings), c.warnings) << c.name;
        EXPECT_EQ(parse->header->lowItems[FieldNumber(FieldId::vdmHFFontName) - 1] != nullptr,
                  std::string(c.text).find("HFFontName: String") != std::string::npos)
            << c.name;
    }
}

// A block whose entry binds a list of options to a text field (as a damaged or hostile cache
// could) is refused; the same block with a String entry there relocates.
TEST(ItemBinding, BlockWithAnEntryOfAnotherKindOnATextFieldIsRefused) {
    gryn::test::TempMachine machine;
    gryn::test::BlockPtr good = BuildBlock("*OpenUI *VPD_HFFontName: String\n*CloseUI: *VPD_HFFontName\n"
                                           "*OpenUI *VPD_vdmBiDirect: Boolean\n*CloseUI: *VPD_vdmBiDirect\n");
    ASSERT_NE(good, nullptr);
    std::uint32_t total = good->header.totalSize;
    ASSERT_TRUE(DescCheckImage(good.get(), total));
    const struct {
        std::uint16_t field;
        std::uint16_t typeWord;
    } kCases[] = {{FieldNumber(FieldId::vdmHFFontName), kUiPickOne},
                  {FieldNumber(FieldId::vdmHFFontName), kUiNumeric},
                  {FieldNumber(FieldId::vdmBiDirect), kUiString}};
    for (const auto& c : kCases) {
        gryn::test::BlockPtr damaged = gryn::test::CopyBlock(good.get(), total);
        auto at = static_cast<std::uint32_t>(offsetof(ModelDescHeader, lowItems) + 8 * (c.field - 1));
        if (c.field >= 697) {
            at = static_cast<std::uint32_t>(offsetof(ModelDescHeader, workItems) + 8 * (c.field - 697));
        }
        auto entry = static_cast<std::uint32_t>(gryn::test::WordAt(damaged.get(), at));
        ASSERT_NE(entry, 0u) << c.field;
        std::uint16_t typeWord = c.typeWord;
        std::memcpy(reinterpret_cast<BYTE*>(damaged.get()) + entry + offsetof(UiEntry, typeWord), &typeWord,
                    sizeof typeWord);
        EXPECT_FALSE(DescRelocate(damaged.get(), total)) << c.field << " as " << c.typeWord;
    }
}

// The bundled model with a list of options on the header and footer font name: contexts are made,
// and the font name stays a text that every item set through the model leaves whole.
TEST(ItemBinding, ContextOfAModelWithAListOnATextFieldIsMade) {
    gryn::test::PrinterMachine machine;
    std::string model = ReadBinaryFile(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD") +
                        ReadBinaryFile(std::string(GRYN_FIXTURE_DIR) + "/models/pickone_text_field.grd");
    ASSERT_TRUE(
        machine.WriteHostFile(machine.Host(machine.DriverFolder() + machine.Printer().dataFile), model));
    EngineProcessAttach();
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    SettingsContext* context = CreateContextEx(
        printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->model, nullptr);
    WCHAR name[64] = {};
    EXPECT_NE(GetFieldText(context, FieldId::vdmHFFontName, name, 64), nullptr);
    DestroyContextEx(context, ReleaseType::kDestroy);
    ClosePrinter(printer);
    EngineProcessDetach();
}

} // namespace
