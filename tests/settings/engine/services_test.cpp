// The services of the driver libraries over a context of the test printer: fields of a devmode
// kept outside a context, and the plug-in name list's release.
#include "settings/engine/services.h"

#include "machine_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/engine/engine_start.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineProcessAttach();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = CreateContextEx(printer, printer, nullptr, 1, kKindRendering, 0, nullptr);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->image, nullptr);
    }
    void TearDown() override {
        DestroyContextEx(context, kReleaseDestroy);
        EngineProcessDetach();
        ClosePrinter(printer);
    }
    // The context's devmode as a job devmode of its own.
    Bytes Devmode() const { return Bytes(context->image->bytes, context->image->bytes + GetDevmodeSize()); }
    // The byte of a devmode that holds a bit field.
    BYTE* HoldingByte(Bytes& devmode, std::uint16_t id) {
        const FieldDescriptor* d = FindField(context, id);
        BYTE* place = FieldAddressInDevmode(devmode.data(), devmode.size(), d);
        return place ? place + ((FieldTypeCode(d) - kTypeFirstBit) >> 3) : nullptr;
    }

    gryn::test::PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

// Values are read where the dictionary places the field in the devmode, in the form GetItemValue
// answers; a field of the work areas, a place past the bytes or past the devmode size reads 0.
TEST_F(ServicesTest, DevmodeFieldValuesAreReadAtTheirPlaces) {
    SetItemValue(context, FieldId::dmOrientation, 2);
    SetItemValue(context, FieldId::vdmFuncSelectDuplex, 1);
    SetItemValue(context, FieldId::vdmOutPaperSize, 1024);
    Bytes devmode = Devmode();
    EXPECT_EQ(GetDevmodeFieldValue(context, devmode.data(), devmode.size(), FieldId::dmOrientation), 2u);
    EXPECT_EQ(GetDevmodeFieldValue(context, devmode.data(), devmode.size(), FieldId::vdmFuncSelectDuplex),
              1u);
    EXPECT_EQ(GetDevmodeFieldValue(context, devmode.data(), devmode.size(), FieldId::vdmOutPaperSize), 1024u);
    EXPECT_EQ(GetDevmodeFieldValue(context, devmode.data(), devmode.size(), FieldId::wdmDriverVersion), 0u);
    // Only the public part in the buffer: the private fields have no place there.
    EXPECT_EQ(GetDevmodeFieldValue(context, devmode.data(), kPublicDevmodeSize, FieldId::dmOrientation), 2u);
    EXPECT_EQ(GetDevmodeFieldValue(context, devmode.data(), kPublicDevmodeSize, FieldId::vdmOutPaperSize),
              0u);
    EXPECT_EQ(GetDevmodeFieldValue(context, nullptr, devmode.size(), FieldId::dmOrientation), 0u);
    EXPECT_EQ(GetDevmodeFieldValue(nullptr, devmode.data(), devmode.size(), FieldId::dmOrientation), 0u);
    EXPECT_EQ(GetDevmodeFieldValue(context, devmode.data(), devmode.size(), 0), 0u);
}

// A bit is copied alone or with the byte that holds it; a number whole; nothing where a field has
// no place in the bytes.
TEST_F(ServicesTest, DevmodeFieldsAreCopiedAloneOrWithTheirByte) {
    Bytes from = Devmode();
    Bytes to = Devmode();
    BYTE* fromByte = HoldingByte(from, FieldId::vdmFuncSelectDuplex);
    BYTE* toByte = HoldingByte(to, FieldId::vdmFuncSelectDuplex);
    ASSERT_NE(fromByte, nullptr);
    ASSERT_NE(toByte, nullptr);
    *fromByte = 0xFF;
    *toByte = 0;
    const std::size_t n = from.size();
    EXPECT_EQ(CopyDevmodeField(context, to.data(), from.data(), n, FieldId::vdmFuncSelectDuplex,
                               DevmodeFieldCopy::Field),
              1);
    EXPECT_EQ(GetDevmodeFieldValue(context, to.data(), n, FieldId::vdmFuncSelectDuplex), 1u);
    EXPECT_EQ(__builtin_popcount(*toByte), 1) << "the neighbours of the bit stay";
    EXPECT_EQ(CopyDevmodeField(context, to.data(), from.data(), n, FieldId::vdmFuncSelectDuplex,
                               DevmodeFieldCopy::HoldingByte),
              1);
    EXPECT_EQ(*toByte, 0xFF);

    SetItemValue(context, FieldId::vdmScaleH, 150);
    from = Devmode();
    to = Devmode();
    SetItemValue(context, FieldId::vdmScaleH, 100);
    to = Devmode();
    EXPECT_EQ(
        CopyDevmodeField(context, to.data(), from.data(), n, FieldId::vdmScaleH, DevmodeFieldCopy::Field), 1);
    EXPECT_EQ(GetDevmodeFieldValue(context, to.data(), n, FieldId::vdmScaleH), 150u);

    const Bytes before = to;
    EXPECT_EQ(CopyDevmodeField(context, to.data(), from.data(), kPublicDevmodeSize, FieldId::vdmScaleH,
                               DevmodeFieldCopy::Field),
              0);
    EXPECT_EQ(CopyDevmodeField(context, to.data(), from.data(), n, FieldId::wdmDriverVersion,
                               DevmodeFieldCopy::Field),
              0);
    EXPECT_EQ(CopyDevmodeField(context, nullptr, from.data(), n, FieldId::vdmScaleH, DevmodeFieldCopy::Field),
              0);
    EXPECT_EQ(to, before);
    EXPECT_EQ(FreePluginNameList(nullptr), 1);
}

} // namespace
