// The settings image: sizes, areas, work bytes and private words.
#include "context_fixture.h"
#include "machine_fixture.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"

using gryn::test::ContextShell;
using gryn::test::TempMachine;

// Checks how a settings image is laid out and how single bytes and words in it are read and
// written. The image is one block: the devmode with its public and private part, then area 2, then
// area 3, each starting where the one before ends. Some accessors take a context and work on its
// image, others take an image directly, so the tests either give a ContextShell its images or own
// a block from NewImage. The sizes depend on the platform id, so a change of that id is followed
// by an environment reset before they are asked again.
TEST(ImageLayoutTest, SizesAndAreaBases) {
    TempMachine machine;
    EXPECT_EQ(GetPublicDevmodeSize(), 220u);
    EXPECT_EQ(GetPrivateDevmodeSize(), 1016u);
    EXPECT_EQ(GetDevmodeSize(), 1236u);
    EXPECT_EQ(GetSettingsArea2Size(), 5264u);
    EXPECT_EQ(GetSettingsArea3Size(), 3676u);
    EXPECT_EQ(GetSettingsImageSize(), 10176u);
    ContextShell shell(nullptr);
    shell.WithImages();
    SettingsImage* image = GetSettingsImage(shell.get());
    EXPECT_EQ(ImageAreaBase(image, 1), 0u);
    EXPECT_EQ(ImageAreaBase(image, 2), 1236u);
    EXPECT_EQ(ImageAreaBase(image, 3), 6500u);
    EXPECT_EQ(GetSettingsArea2(shell.get()), image->bytes + 1236);
    EXPECT_EQ(GetSettingsArea3(shell.get()), image->bytes + 6500);
    // The size is a word with its low byte at 68 and its high byte at 69, so 220 here reads as 220
    // while byte 69 is 0.
    image->bytes[68] = 220; // dmSize
    EXPECT_EQ(DevmodePrivatePart(shell.get()), image->bytes + 220);
    // With 220 still in byte 68 the word becomes 0x7FDC, which is 32732 and far beyond the 1236
    // bytes of the devmode.
    image->bytes[69] = 0x7F; // a dmSize past the devmode gives no private part
    EXPECT_EQ(GetDevmodePrivate(shell.get()), nullptr);
    // On Windows 9x the devmode is smaller.
    machine.Set("System", "PlatformId", "1");
    ResetEnvironmentForTests();
    EXPECT_EQ(GetDevmodeSize(), 1172u);
    // Both totals shrink by the same 64 bytes (1236 to 1172, 10176 to 10112), so areas 2 and 3
    // keep their sizes and only move down.
    EXPECT_EQ(GetSettingsImageSize(), 10112u);
    machine.Set("System", "PlatformId", "2");
    ResetEnvironmentForTests();
}

TEST(WorkByteTest, DirectWritesRecordNoChange) {
    TempMachine machine;
    ContextShell shell(nullptr);
    shell.WithImages();
    SetWorkField707To3(shell.get());
    EXPECT_EQ(GetWorkField707(shell.get()), 3);
    FieldDescriptor* d = FindField(shell.get(), FieldId::vdmOSKind);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags & kFieldChangeMask, 0u);
    EXPECT_EQ(shell.work->modified, 0u);
    // The byte is the dictionary's place of the field, the low 8 bits of the value.
    SetWorkField722(shell.get(), 0x1FE);
    EXPECT_EQ(GetItemValue(shell.get(), FieldIdOf(722)), 0xFEu);
    // Byte 1235 is the last one of the 1236-byte devmode.
    EXPECT_EQ(GetSettingsImage(shell.get())->bytes[1235], 0xFE);
    SettingsImage* other = ContextShell::NewImage();
    SetDevmodeWorkField714(other, 1);
    EXPECT_EQ(GetDevmodeWorkField714(other), 1);
    EXPECT_EQ(GetWorkField714(shell.get()), 0);
    std::free(other);
    // Without an image nothing is written and reads give 0.
    ContextShell bare(nullptr);
    SetWorkField705To1(bare.get());
    EXPECT_EQ(GetWorkField705(bare.get()), 0);
}

TEST(PrivateWordTest, WordsAtTheirPlaces) {
    SettingsImage* image = ContextShell::NewImage();
    SetDevmodeFrontFunc(image, 0x12345678);
    EXPECT_EQ(GetDevmodeFrontFunc(image), 0x12345678u);
    EXPECT_EQ(image->bytes[852], 0x78);
    SetDevmodeQualityFunc(image, 0xBEEF);
    EXPECT_EQ(GetDevmodeQualityFunc(image), 0xBEEF);
    SetDevmodeHidden2Func(image, 0xFFFF);
    EXPECT_EQ(GetDevmodeHidden2Func(image), 0xFFFFu);
    // The job-error setter copies bit 1 only; bit 0 stays as it was.
    SetDevmodeJobCompleteSelect(image, 1);
    // Bit 1 of the argument 1 is clear, so the word stays 1. The argument 2 then gives 3, and
    // clearing bit 0 leaves 2.
    SetDevmodeJobErrSelect(image, 1);
    EXPECT_EQ(GetDevmodeSupportFunc2(image), 1u);
    SetDevmodeJobErrSelect(image, 2);
    EXPECT_EQ(GetDevmodeSupportFunc2(image), 3u);
    SetDevmodeJobCompleteSelect(image, 0);
    EXPECT_EQ(GetDevmodeSupportFunc2(image), 2u);
    SetDevmodeLockPrnMethod(image, 0x105);
    EXPECT_EQ(GetDevmodeLockPrnMethod(image), 5);
    image->bytes[349] = 0x70;
    image->bytes[350] = 0x72;
    image->bytes[351] = 0x69;
    image->bytes[352] = 0x76;
    EXPECT_EQ(GetDevmodeModelId(image), 0x76697270u);
    image->bytes[368] = 7;
    image->bytes[811] = 1;
    EXPECT_EQ(GetDevmodeMachineId(image), 7);
    EXPECT_EQ(GetDevmodeDriverType(image), 1);
    EXPECT_EQ(GetDevmodeFrontFunc(nullptr), 0u);
    SetDevmodeFrontFunc(nullptr, 1);
    std::free(image);
}
