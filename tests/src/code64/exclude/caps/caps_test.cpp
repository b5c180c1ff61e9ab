// The capability records on the demo printer: every id's size answer, fill and elements against
// the committed listing, the list answers' guard against lists that grew after the size query,
// names within their slots, and the all-capabilities block built, read and given back.
#include "api_fixture.h"
#include "caps/all_caps_block.h"
#include "caps/caps_support.h"
#include "caps_listing.h"

#include "settings/core/paths.h"
#include "settings/store/named_lists/named_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace gryn::test {
namespace {

using namespace gryn::api;

class CapsTest : public ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        RegisterLibraryCapabilityRows();
        ForgetToldCounts(0);
    }
    void TearDown() override {
        ForgetToldCounts(0);
        ApiTest::TearDown();
    }
    // A handle on the demo printer with the model and the caller at the version.
    DrvHandle EnableWithVersion(std::int32_t version) {
        const DrvHandle handle = EnableAt(u"16");
        const DrvCallerInfo info{0, version};
        InitApi(1, &info);
        return handle;
    }
    SettingsContext* ContextOf(DrvHandle handle) { return FindHandle(handle)->context; }
    // Writes a value of the printer's section of the settings INI.
    void WriteIni(DrvHandle handle, const char16_t* key, const char16_t* value) {
        // The settings INI is named by the printer a call opens.
        const CallPrinter printer(FindHandle(handle), 0);
        SettingsContext* context = ContextOf(handle);
        const std::u16string section(IniSectionOf(context));
        const std::u16string path(IniPathOf(context));
        ASSERT_FALSE(section.empty() || path.empty());
        CreateDirectoryW(path.substr(0, path.rfind(u'\\')).c_str(), nullptr); // a fresh machine has none
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key, value, path.c_str())) << Utf8(path);
    }
};

std::int32_t GetCapsFn(GRYNDRV_HANDLE handle, std::uint32_t id, void* buffer) {
    return GetCaps(handle, id, buffer);
}

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(GRYN_FIXTURE_DIR) + "/api/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(CapsTest, EveryCapabilityOfTheDemoPrinterAnswersAsListed) {
    const DrvHandle handle = EnableWithVersion(16);
    ASSERT_NE(handle, 0u);
    const std::string listing = caps_listing::CapabilityListing(GetCapsFn, handle);
    EXPECT_EQ(listing, ReadFixture("caps_demo.txt")) << listing;
    // Ids without a record or that the model does not support answer 0, with a buffer or without.
    for (const std::uint32_t id : {58u, 59u, 68u, 273u, 283u, 128u}) {
        std::int32_t buffer[4] = {};
        EXPECT_EQ(GetCaps(handle, id, nullptr), 0) << id;
        EXPECT_EQ(GetCaps(handle, id, buffer), 0) << id;
    }
}

// Presets live in the settings INI, which another process may change between the size query and
// the fill: a list that grew answers -1 and writes nothing past what the caller was told.
// A handle of the driver API carries no pages of its own: the toner-saving records find their
// settings on the sheets' pages, where the demo model shows them on the user quality page 1029. Its
// level choice is disabled while the switch is off: then the level in force is the only one.
TEST_F(CapsTest, TonerSavingIsFoundOnTheSheetsPages) {
    const DrvHandle handle = EnableWithVersion(16);
    ASSERT_NE(handle, 0u);
    SettingsContext* context = ContextOf(handle);
    struct Case {
        FieldId item;
        std::int16_t page;
        int onPage;
    };
    const auto expectOnPages = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            EXPECT_EQ(IsItemOnPage(context, c.item, c.page), c.onPage)
                << FieldNumber(c.item) << " on " << c.page;
        }
    };
    const auto levels = [&] {
        std::vector<std::int32_t> values(3, 77);
        const std::int32_t size = GetCaps(handle, 275, nullptr);
        EXPECT_EQ(GetCaps(handle, 275, values.data()), size);
        values.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        return values;
    };
    ASSERT_EQ(GetItemValue(context, FieldId::vdmFuncSelectTonerSave), 0u);
    expectOnPages({{FieldId::vdmFuncSelectTonerSave, 1029, 1},
                   {FieldId::vdmTonerSave, 1029, 0}, // disabled while the switch is off
                   {FieldId::vdmFuncSelectTonerSave, 1006, 0},
                   {FieldId::vdmFuncSelectTonerSave, 9999, 0}});
    EXPECT_EQ(IsItemOnPage(nullptr, FieldId::vdmTonerSave, 1029), 0);
    EXPECT_EQ(GetCaps(handle, 274, nullptr), 2);
    EXPECT_EQ(levels(), (std::vector<std::int32_t>{1}));

    SetItemValue(context, FieldId::vdmFuncSelectTonerSave, 1);
    expectOnPages({{FieldId::vdmTonerSave, 1029, 1}, {FieldId::vdmTonerSave, 1021, 0}});
    EXPECT_EQ(GetCaps(handle, 274, nullptr), 2);
    EXPECT_EQ(levels(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(CapsTest, ListThatGrewAfterTheSizeQueryIsRefused) {
    const DrvHandle handle = EnableWithVersion(16);
    ASSERT_NE(handle, 0u);
    WriteIni(handle, u"Count", u"2");
    ASSERT_EQ(GetCaps(handle, 85, nullptr), 2);
    WriteIni(handle, u"Count", u"5");
    std::vector<std::int32_t> buffer(3, 77);
    EXPECT_EQ(GetCaps(handle, 85, buffer.data()), -1);
    EXPECT_EQ(buffer, (std::vector<std::int32_t>{77, 77, 77}));
    // Asked again, the list is whole; a list that shrank is written as it now stands.
    ASSERT_EQ(GetCaps(handle, 85, nullptr), 5);
    WriteIni(handle, u"Count", u"1");
    buffer.assign(5, 77);
    EXPECT_EQ(GetCaps(handle, 85, buffer.data()), 1);
    EXPECT_EQ(buffer, (std::vector<std::int32_t>{1, 77, 77, 77, 77}));
}

TEST_F(CapsTest, PresetNamesAreCutToTheirSlot) {
    const DrvHandle handle = EnableWithVersion(16);
    ASSERT_NE(handle, 0u);
    WriteIni(handle, u"Count", u"2");
    const std::u16string longName(70, u'x');
    WriteIni(handle, u"PresetList0Name", longName.c_str());
    WriteIni(handle, u"PresetList1Name", u"Draft");
    ASSERT_EQ(GetCaps(handle, 86, nullptr), 2);
    std::vector<char> slots(2 * 64 + 8, '#');
    ASSERT_EQ(GetCaps(handle, 86, slots.data()), 2);
    EXPECT_EQ(std::string(slots.data()), std::string(63, 'x'));
    EXPECT_STREQ(slots.data() + 64, "Draft");
    EXPECT_EQ(slots[64 + 6], '#'); // behind the terminator the caller's bytes stay
    EXPECT_EQ(slots[128], '#');    // nothing past the second slot
}

// A handler's names are converted whole into their slots before anything is written.
TEST_F(CapsTest, NamesAreWrittenWithinTheirSlots) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::u16string>> names;
        std::int32_t answer;
        std::string firstSlot; // the bytes at the first slot's start
    };
    const Case cases[] = {
        {"63 bytes and the terminator fit", {std::u16string(63, u'a'), u"b"}, 2, std::string(63, 'a') + '\0'},
        {"64 bytes do not, and nothing is written", {u"b", std::u16string(64, u'a')}, -1, "########"},
        {"a slot without a name stays", {std::nullopt, u"b"}, 2, "########"},
        {"an empty name is a terminator", {u"", u"b"}, 2, std::string("\0#", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetToldCounts(0);
        std::vector<char> slots(3 * 64, '#');
        const CapabilityCall size{1, nullptr, 33, nullptr};
        ASSERT_EQ(AnswerSlots(size, c.names, 64), 2);
        const CapabilityCall fill{1, nullptr, 33, slots.data()};
        EXPECT_EQ(AnswerSlots(fill, c.names, 64), c.answer);
        EXPECT_EQ(std::string(slots.data(), c.firstSlot.size()), c.firstSlot);
        EXPECT_EQ(std::string(slots.data() + 64, 2), c.answer == 2 ? std::string("b\0", 2) : "##");
        EXPECT_EQ(std::string(slots.data() + 128, 64), std::string(64, '#')); // the third slot untouched
    }
}

// The block's fields read as the single answers give them, and its pointers reach lists below
// 2 GiB that the library gives back only once.
TEST_F(CapsTest, AllCapabilitiesBlockHoldsTheSingleAnswers) {
    const DrvHandle handle = EnableWithVersion(16);
    ASSERT_NE(handle, 0u);
    const std::size_t issuedBefore = IssuedAllCapsBlocks();
    const std::int32_t answer = GetCaps(handle, kBuildAllCapsBlock, nullptr);
    ASSERT_GT(answer, 0);
    const auto* block = reinterpret_cast<const BYTE*>(static_cast<std::uintptr_t>(answer));
    std::vector<BYTE> bitmap(64);
    ASSERT_EQ(GetCaps(handle, 0, bitmap.data()), 64);
    const BYTE* bitmapCopy = nullptr;
    std::memcpy(&bitmapCopy, block, sizeof bitmapCopy);
    ASSERT_NE(bitmapCopy, nullptr);
    EXPECT_EQ(std::memcmp(bitmapCopy, bitmap.data(), 64), 0);
    auto supported = [&](std::uint32_t status) {
        return (bitmap[(status - 1) / 8] & (0x80 >> ((status - 1) % 8))) != 0;
    };
    std::int32_t asked = 0;
    for (const AllCapsField& field : AllCapsFields()) {
        SCOPED_TRACE(field.capability);
        std::int32_t word = 0;
        std::memcpy(&word, block + field.offset, 4);
        if (!supported(field.status)) {
            EXPECT_EQ(word, 0);
            continue;
        }
        ++asked;
        const std::int32_t single = GetCaps(handle, field.capability, nullptr);
        if (field.kind == AllCapsField::kValue) {
            EXPECT_EQ(word, field.gate && GetCaps(handle, field.gate, nullptr) == 0 ? 0 : single);
        } else if (field.kind == AllCapsField::kPair16 || field.kind == AllCapsField::kPair32) {
            std::int32_t pair[2] = {};
            GetCaps(handle, field.capability, pair);
            EXPECT_EQ(std::memcmp(block + field.offset, pair, field.kind == AllCapsField::kPair16 ? 4 : 8),
                      0);
        } else {
            // A list the model cannot give (the demo has no emulations: -1) is left empty.
            EXPECT_EQ(word, single < 0 ? 0 : single);
            const BYTE* list = nullptr;
            std::memcpy(&list, block + (field.offset + 4 + 7) / 8 * 8, sizeof list);
            EXPECT_EQ(list == nullptr, single <= 0);
            if (single > 0) {
                const std::size_t bytes =
                    static_cast<std::size_t>(single) * (field.kind == AllCapsField::kValues    ? 4
                                                        : field.kind == AllCapsField::kExtents ? 8
                                                        : field.kind == AllCapsField::kNames24 ? 24
                                                        : field.kind == AllCapsField::kNames64 ? 64
                                                                                               : 260);
                std::vector<BYTE> direct(bytes, 0);
                GetCaps(handle, field.capability, direct.data());
                EXPECT_LT(reinterpret_cast<std::uintptr_t>(list) + bytes, 0x80000000u);
                // Names compare up to their terminators (the bytes behind are the caller's).
                if (field.kind == AllCapsField::kValues || field.kind == AllCapsField::kExtents) {
                    EXPECT_EQ(std::memcmp(list, direct.data(), bytes), 0);
                } else {
                    const std::size_t slot = bytes / static_cast<std::size_t>(single);
                    for (std::size_t i = 0; i < static_cast<std::size_t>(single); ++i) {
                        EXPECT_STREQ(reinterpret_cast<const char*>(list + i * slot),
                                     reinterpret_cast<const char*>(direct.data() + i * slot));
                    }
                }
            }
        }
    }
    EXPECT_GT(asked, 0);
    EXPECT_EQ(IssuedAllCapsBlocks(), issuedBefore + 1);
    void* issued = const_cast<BYTE*>(block);
    EXPECT_EQ(GetCaps(handle, kFreeAllCapsBlock, issued), 1);
    EXPECT_EQ(IssuedAllCapsBlocks(), issuedBefore);
}

TEST_F(CapsTest, OnlyAnIssuedBlockIsFreedAndOnlyOnce) {
    const DrvHandle handle = EnableWithVersion(16);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(GetCaps(handle, kFreeAllCapsBlock, nullptr), 1);
    const std::size_t issuedBefore = IssuedAllCapsBlocks();
    const std::int32_t answer = GetCaps(handle, kBuildAllCapsBlock, nullptr);
    ASSERT_GT(answer, 0);
    auto* block = reinterpret_cast<BYTE*>(static_cast<std::uintptr_t>(answer));
    std::vector<BYTE> foreign(kAllCapsBlockBytes, 0);
    SetDrvLastErrorCode(handle, 0);
    EXPECT_EQ(GetCaps(handle, kFreeAllCapsBlock, foreign.data()), 0);
    EXPECT_EQ(GetDrvLastError(handle), 100);
    EXPECT_EQ(GetCaps(handle, kFreeAllCapsBlock, block + 8), 0); // inside the block, not its start
    EXPECT_EQ(IssuedAllCapsBlocks(), issuedBefore + 1);
    EXPECT_EQ(GetCaps(handle, kFreeAllCapsBlock, block), 1);
    EXPECT_EQ(GetCaps(handle, kFreeAllCapsBlock, block), 0);
    EXPECT_EQ(IssuedAllCapsBlocks(), issuedBefore);
}

// Fields beyond the interface version in force stay zero, and the build still succeeds.
TEST_F(CapsTest, BlockFieldsFollowTheVersionInForce) {
    struct Case {
        std::int32_t version;
        std::uint32_t zeroFrom, zeroTo; // a byte range that must be zero
    };
    for (const Case c : {Case{5, 468, 1144}, Case{13, 956, 1040}, Case{13, 1112, 1128}, Case{13, 1132, 1144},
                         Case{15, 1112, 1128}}) {
        SCOPED_TRACE(c.version);
        const DrvHandle handle = EnableWithVersion(c.version);
        ASSERT_NE(handle, 0u);
        const std::int32_t answer = GetCaps(handle, kBuildAllCapsBlock, nullptr);
        ASSERT_GT(answer, 0);
        auto* block = reinterpret_cast<BYTE*>(static_cast<std::uintptr_t>(answer));
        const std::vector<BYTE> range(block + c.zeroFrom, block + c.zeroTo);
        EXPECT_EQ(range, std::vector<BYTE>(c.zeroTo - c.zeroFrom, 0));
        const BYTE* bitmapCopy = nullptr;
        std::memcpy(&bitmapCopy, block, sizeof bitmapCopy);
        EXPECT_NE(bitmapCopy, nullptr);
        EXPECT_EQ(GetCaps(handle, kFreeAllCapsBlock, block), 1);
        DisableHandle(handle);
    }
}

} // namespace
} // namespace gryn::test
