// The in-memory preset snapshots: what a snapshot holds and gives back, fields that join a set
// after it was taken, bit fields that share a word, and the list changes that free them.
#include "settings/store/named_lists/named_lists.h"

#include "named_lists_fixture.h"

#include "settings/core/image.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using gryn::test::NamedListTest;
using PresetSlotsTest = NamedListTest;

// Bits 2 to 7 of a field's flags say which sets it belongs to; Join leaves bits 0 and 1 alone.
constexpr std::uint64_t kSetBits = 0xFC;

// Replaces the field's set membership and keeps its other flags: 0x83 joined with 0x40 becomes
// 0x43. Passing 0 takes the field out of the sets. The id must name an existing field, since the
// descriptor is used without a check.
void Join(SettingsContext* c, std::uint16_t id, std::uint64_t setBits) {
    FieldDescriptor* d = FindField(c, FieldIdOf(id));
    d->flags = (d->flags & ~kSetBits) | setBits;
}

TEST_F(PresetSlotsTest, ASnapshotGivesBackTheLayoutAndWatermarkFields) {
    // A slot never packed gives nothing back.
    const std::uint32_t size = GetSettingsImageSize();
    // The whole image is copied so that an unpack of an empty slot can be shown to change no byte
    // of it.
    const std::vector<BYTE> fresh(context->image->bytes, context->image->bytes + size);
    EXPECT_EQ(PresetSlots(context, u"PresetList2", kPresetSlotsUnpack), 0);
    EXPECT_EQ(std::memcmp(fresh.data(), context->image->bytes, size), 0);

    SetItemValue(context, FieldId::dmDuplex, 2);
    SetItemValue(context, FieldId::wdmWmNum, 5);
    SetFieldText(context, FieldId::wdmWmChar, u"DRAFT");
    SetItemValue(context, FieldId::dmSpecVersion, 0x401);
    // Packing answers 0 even when it succeeds. Whether a slot holds a snapshot shows only when
    // unpacking it answers 1.
    EXPECT_EQ(PresetSlots(context, u"PresetList2", kPresetSlotsPack), 0);
    SetItemValue(context, FieldId::dmDuplex, 3);
    SetItemValue(context, FieldId::wdmWmNum, 9);
    SetFieldText(context, FieldId::wdmWmChar, u"COPY");
    // dmSpecVersion is changed after packing like the others, but as it belongs to no set it must
    // keep this later value.
    SetItemValue(context, FieldId::dmSpecVersion, 0x402);

    // The key is written in lower case here and still finds the slot packed as PresetList2.
    EXPECT_EQ(PresetSlots(context, u"presetlist2", kPresetSlotsUnpack), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmDuplex)), 2u);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmWmNum)), 5u);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmWmChar)), u"DRAFT");
    EXPECT_EQ(Value(FieldNumber(FieldId::dmSpecVersion)), 0x402u) << "not a set member";
    // Keys outside the sixteen have no slot.
    EXPECT_EQ(PresetSlots(context, u"PresetList16", kPresetSlotsPack), 0);
    // The slots run from PresetList0 to PresetList15, so 16 is the first number beyond them.
    EXPECT_EQ(PresetSlots(context, u"PresetList16", kPresetSlotsUnpack), 0);
    EXPECT_EQ(PresetSlots(context, nullptr, kPresetSlotsUnpack), 0);
}

TEST_F(PresetSlotsTest, FieldsThatJoinASetLaterNeverOverrunASnapshot) {
    SetItemValue(context, FieldId::wdmWmNum, 5);
    // The line pitch is not in a set yet, so the snapshot taken next does not contain this 40.
    SetItemValue(context, FieldId::wdmWmLinePitch, 40);
    EXPECT_EQ(PresetSlots(context, u"PresetList0", kPresetSlotsPack), 0);
    // The stamp fields join the watermark set, as a stamp read or written makes them.
    for (std::uint16_t id = 1022; id <= 1032; ++id) {
        Join(context, id, 0x40);
    }
    // Both fields change after the pack. Unpacking brings wmNum back to 5 but leaves the pitch at
    // 41: a snapshot has to be read by the fields it was taken with, not by today's membership.
    SetItemValue(context, FieldId::wdmWmNum, 9);
    SetItemValue(context, FieldId::wdmWmLinePitch, 41);
    EXPECT_EQ(PresetSlots(context, u"PresetList0", kPresetSlotsUnpack), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmWmNum)), 5u);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmWmLinePitch)), 41u)
        << "not in the snapshot taken before it joined";

    // The next snapshot holds them.
    EXPECT_EQ(PresetSlots(context, u"PresetList0", kPresetSlotsPack), 0);
    SetItemValue(context, FieldId::wdmWmLinePitch, 42);
    EXPECT_EQ(PresetSlots(context, u"PresetList0", kPresetSlotsUnpack), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmWmLinePitch)), 41u);
}

TEST_F(PresetSlotsTest, ABitFieldTakesOnlyItsOwnBit) {
    // The sort bit leaves the sets while the watermark bit stays in. The pack sees watermark 1 and
    // sort 0, then both are flipped. Restoring the whole shared word would give 1 and 0; restoring
    // just the member's bit gives 1 and 1.
    Join(context, FieldNumber(FieldId::vdmFuncSelectSort), 0);
    SetItemValue(context, FieldId::vdmFuncSelectWaterMark, 1);
    SetItemValue(context, FieldId::vdmFuncSelectSort, 0);
    EXPECT_EQ(PresetSlots(context, u"PresetList1", kPresetSlotsPack), 0);
    SetItemValue(context, FieldId::vdmFuncSelectWaterMark, 0);
    SetItemValue(context, FieldId::vdmFuncSelectSort, 1);
    EXPECT_EQ(PresetSlots(context, u"PresetList1", kPresetSlotsUnpack), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmFuncSelectWaterMark)), 1u);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmFuncSelectSort)), 1u) << "a bit outside the sets keeps its value";
}

TEST_F(PresetSlotsTest, ListChangesFreeEverySnapshot) {
    // With a count of 1, stamp 0 is already listed, so the "stamp saved" case frees the snapshots
    // even though the list does not grow.
    WriteIni("[us]\r\nStampCount=1\r\n");
    struct Case {
        const char* what;
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer; the context comes in as the argument.
        void (*change)(SettingsContext*);
    } const kCases[] = {
        {"append", [](SettingsContext* c) { AppendIniListEntry(c, u"C:\\_gryn\\a.vst", u"a", u""); }},
        {"reset", [](SettingsContext* c) { ResetIniListCount(c); }},
        {"stamp saved", [](SettingsContext* c) { SaveStamp(c, 0); }},
        {"free", [](SettingsContext* c) { PresetSlots(c, nullptr, kPresetSlotsFree); }},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        // The first and the last slot are packed, so a change that frees only part of the range is
        // noticed.
        PresetSlots(context, u"PresetList0", kPresetSlotsPack);
        PresetSlots(context, u"PresetList15", kPresetSlotsPack);
        // This proves that the slot was really filled; otherwise the 0 expected after the change
        // would mean nothing.
        ASSERT_EQ(PresetSlots(context, u"PresetList15", kPresetSlotsUnpack), 1);
        k.change(context);
        EXPECT_EQ(PresetSlots(context, u"PresetList0", kPresetSlotsUnpack), 0);
        EXPECT_EQ(PresetSlots(context, u"PresetList15", kPresetSlotsUnpack), 0);
    }
    // Packed snapshots go with the context (the leak checker sees any that stay).
    PresetSlots(context, u"PresetList3", kPresetSlotsPack);
}

} // namespace
