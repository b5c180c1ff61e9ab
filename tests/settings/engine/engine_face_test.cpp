// The engine's public face on the test printer of the example model: find, set through the rules
// with what a change carries, and store as the printer's defaults.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "platform/winsync.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/engine/engine.h"
#include "settings/engine/engine_context.h"
#include "settings/engine/render.h"
#include "settings/engine/ui.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Copies of images for the compact settings block, taken again after earlier ones were given
// back: each holds its own source (zeros for none) in a block of its own.
TEST(SettingsImageCopyTest, ACopyHoldsItsSourceWhateverCopiesWentBefore) {
    SettingsImage first{};
    SettingsImage second{};
    std::memset(first.bytes, 0x11, sizeof first.bytes);
    std::memset(second.bytes, 0x22, sizeof second.bytes);
    const SettingsImage zeros{};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SettingsImage* a = AllocSettingsImageCopy(&first);
        SettingsImage* b = AllocSettingsImageCopy(nullptr);
        SettingsImage* c = AllocSettingsImageCopy(&second);
        ASSERT_TRUE(a && b && c);
        EXPECT_TRUE(a != b && b != c && a != c);
        EXPECT_EQ(std::memcmp(a, &first, sizeof first), 0);
        EXPECT_EQ(std::memcmp(b, &zeros, sizeof zeros), 0);
        EXPECT_EQ(std::memcmp(c, &second, sizeof second), 0);
        std::memset(b->bytes, 0x33, sizeof b->bytes); // a copy is the caller's to change
        FreeSettingsImageCopy(a);
        FreeSettingsImageCopy(b);
        FreeSettingsImageCopy(c);
    }
}

class EngineFaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine.Set("Identity", "Administrator", "1");
        // The shared data folder of the settings INI, as the driver's installation makes it.
        ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
        EngineDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr, nullptr);
    }
    void TearDown() override {
        for (EngineContext* context : opened) {
            EngineReleaseContext(context);
        }
        EngineDllMain(nullptr, DLL_PROCESS_DETACH, nullptr, nullptr);
    }

    EngineContext* Open(bool forChange = false) {
        EngineOpenResult result = EngineOpenResult::NoModel;
        EngineContext* context =
            EngineOpenContext(machine.Printer().name.c_str(),
                              EngineContextOptions{EngineUse::UserInterface, forChange}, &result);
        EXPECT_EQ(result, EngineOpenResult::Opened);
        if (context) {
            opened.push_back(context);
        }
        return context;
    }
    void Release(EngineContext* context) {
        std::erase(opened, context);
        EngineReleaseContext(context);
    }

    // Sets ITEM=OPTION as a caller of the face does: find, option, set.
    static EngineSetResult Set(EngineContext* context, const std::string& item, const std::string& option) {
        const EngineItem* found = EngineFindItem(context, item);
        std::int64_t number = 0;
        if (!found || !EngineFindOption(context, found, option, &number)) {
            ADD_FAILURE() << item << "=" << option << " names no item and option";
            return EngineSetResult::NotSettable;
        }
        return EngineSetItem(context, found, number);
    }
    // The current option of an item by its name, as the listing shows it.
    static std::string Current(EngineContext* context, const std::string& item) {
        const EngineItem* found = EngineFindItem(context, item);
        EngineItemState state;
        if (!EngineDescribeItem(context, found, &state)) {
            return "<no item>";
        }
        return state.valuesAreOptions ? std::to_string(state.current)
                                      : EngineOptionName(found, state.current);
    }
    static std::int64_t Field(EngineContext* context, std::uint16_t id) {
        return static_cast<std::int32_t>(GetItemValue(SettingsOf(context), FieldIdOf(id)));
    }
    static std::vector<BYTE> ImageCopy(EngineContext* context) {
        const BYTE* bytes = ImageBytes(GetSettingsImage(SettingsOf(context)));
        return std::vector<BYTE>(bytes, bytes + GetSettingsImageSize());
    }

    gryn::test::PrinterMachine machine;
    std::vector<EngineContext*> opened;
};

TEST_F(EngineFaceTest, FindsItemsByModelOrFieldNameAndOptionsByNameOrNumber) {
    EngineContext* context = Open();
    ASSERT_NE(context, nullptr);
    const EngineItem* paper = EngineFindItem(context, "VPD_IDC_PRESET_CHOICE_PAPERSIZE");
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(EngineFindItem(context, "dmPaperSize"), paper);
    EXPECT_EQ(EngineFindItem(context, "DMPAPERSIZE"), paper);
    EXPECT_EQ(EngineFindItem(context, "vpd_idc_preset_choice_papersize"), paper);
    for (const char* missing : {"VPD_NoSuchItem", "", "dmPaperSiz", "dmPaperSizes"}) {
        EXPECT_EQ(EngineFindItem(context, missing), nullptr) << missing;
    }

    // The A3 option by its name in any case, by its number, and its name back from the number.
    std::int64_t a3 = -1;
    for (const EngineOption& option : EngineItemOptions(context, paper)) {
        if (option.name == "IDS_PAPERSIZE_A3") {
            a3 = option.option;
        }
    }
    ASSERT_NE(a3, -1);
    EXPECT_EQ(EngineOptionName(paper, a3), "IDS_PAPERSIZE_A3");
    const struct {
        const char* text;
        bool found;
        std::int64_t option;
    } kOptions[] = {
        {"IDS_PAPERSIZE_A3", true, a3},
        {"ids_papersize_a3", true, a3},
        {"8", true, 8},
        {"-1", true, -1},
        {"IDS_MEDIATYPE_THICK", false, 0},
        {"", false, 0},
        {"8x", false, 0},
        {"IDS_PAPERSIZE_A3 ", false, 0},
    };
    for (const auto& c : kOptions) {
        std::int64_t option = 12345;
        EXPECT_EQ(EngineFindOption(context, paper, c.text, &option), c.found) << c.text;
        EXPECT_EQ(option, c.found ? c.option : 12345) << c.text;
    }
    // The items whose options are their values have no names to find: only numbers.
    const EngineItem* copies = EngineFindItem(context, "dmCopies");
    ASSERT_NE(copies, nullptr);
    EXPECT_TRUE(EngineItemOptions(context, copies).empty());
    std::int64_t option = 0;
    EXPECT_TRUE(EngineFindOption(context, copies, "3", &option));
    EXPECT_EQ(option, 3);
    EXPECT_FALSE(EngineFindOption(context, copies, "IDS_PAPERSIZE_A3", &option));
}

TEST_F(EngineFaceTest, ItemsAreListedWithTheirDefaultsAndRuleStates) {
    EngineContext* context = Open();
    ASSERT_NE(context, nullptr);
    int items = 0;
    for (const EngineItem* item = EngineFirstItem(context); item; item = EngineNextItem(context, item)) {
        EngineItemState state;
        ASSERT_TRUE(EngineDescribeItem(context, item, &state));
        // Every item is found again by each of its names.
        EXPECT_EQ(EngineFindItem(context, state.name), item) << state.name;
        ++items;
    }
    EXPECT_GT(items, 40);

    EngineItemState state;
    ASSERT_TRUE(EngineDescribeItem(context, EngineFindItem(context, "dmPaperSize"), &state));
    EXPECT_EQ(state.name, "VPD_IDC_PRESET_CHOICE_PAPERSIZE");
    EXPECT_EQ(state.field, u"dmPaperSize");
    EXPECT_EQ(state.type, EngineItemType::PickPage);
    EXPECT_FALSE(state.valuesAreOptions);
    EXPECT_EQ(EngineOptionName(EngineFindItem(context, "dmPaperSize"), state.defaultOption),
              "IDS_PAPERSIZE_A4");
    EXPECT_FALSE(state.disabled || state.hidden);
    // Without the finisher a rule disables stapling; the vertical scale is hidden.
    ASSERT_TRUE(EngineDescribeItem(context, EngineFindItem(context, "VPD_IDC_FINISH_CHOICE_STAPLE"), &state));
    EXPECT_TRUE(state.disabled);
    EXPECT_EQ(state.type, EngineItemType::Boolean);
    ASSERT_TRUE(EngineDescribeItem(context, EngineFindItem(context, "VPD_IDC_PRESET_EDIT_SCALE_V"), &state));
    EXPECT_TRUE(state.hidden);
}

TEST_F(EngineFaceTest, ASetAnswersTheChecksResultAndARefusedOneChangesNothing) {
    EngineContext* context = Open();
    ASSERT_NE(context, nullptr);
    const struct {
        const char* item;
        const char* option;
        EngineSetResult answer;
    } kCases[] = {
        {"VPD_IDC_FINISH_CHOICE_STAPLE", "1", EngineSetResult::Disabled}, // no finisher installed
        {"VPD_IDC_PRESET_EDIT_SCALE_V", "50", EngineSetResult::Hidden},
        {"dmPrintQuality", "300", EngineSetResult::NotOffered},
        {"dmCopies", "100000", EngineSetResult::NotOffered},
        {"VPD_OptionHDD", "2", EngineSetResult::NotOffered},
        {"dmDeviceName", "1", EngineSetResult::NotSettable}, // a text
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.item) + "=" + c.option);
        const std::vector<BYTE> before = ImageCopy(context);
        EXPECT_EQ(Set(context, c.item, c.option), c.answer);
        EXPECT_TRUE(ImageCopy(context) == before);
    }
    EXPECT_EQ(Set(context, "dmCopies", "3"), EngineSetResult::Set);
    EXPECT_EQ(Current(context, "dmCopies"), "3");
    EXPECT_EQ(EngineSetItem(context, nullptr, 1), EngineSetResult::NotSettable);
    EXPECT_EQ(EngineSetItem(nullptr, EngineFindItem(context, "dmCopies"), 1), EngineSetResult::NotSettable);
}

TEST_F(EngineFaceTest, AChangeCarriesToWhatDependsOnIt) {
    EngineContext* context = Open();
    ASSERT_NE(context, nullptr);
    // The paper: its public size in 0.1 mm and its length in dots.
    const std::int64_t dotsBefore = Field(context, FieldNumber(FieldId::vdmSrcPaperLengthDot));
    ASSERT_EQ(Set(context, "dmPaperSize", "IDS_PAPERSIZE_A3"), EngineSetResult::Set);
    EXPECT_EQ(Field(context, FieldNumber(FieldId::dmPaperLength)), 4200);
    EXPECT_EQ(Field(context, FieldNumber(FieldId::dmPaperWidth)), 2970);
    EXPECT_GT(Field(context, FieldNumber(FieldId::vdmSrcPaperLengthDot)), dotsBefore);

    // The destination resolution carries to the other resolutions, and the print quality to them.
    ASSERT_EQ(Set(context, "vdmDstResolutionW", "IDS_RESOLUTION_1200"), EngineSetResult::Set);
    EXPECT_EQ(Field(context, FieldNumber(FieldId::vdmDstResolutionH)), 1200);
    EXPECT_EQ(Field(context, FieldNumber(FieldId::dmPrintQuality)), 1200);
    EXPECT_EQ(Field(context, FieldNumber(FieldId::dmYResolution)), 1200);
    ASSERT_EQ(Set(context, "dmPrintQuality", "DMRESO_600DPI"), EngineSetResult::Set);
    EXPECT_EQ(Field(context, FieldNumber(FieldId::vdmDstResolutionH)), 600);
    EXPECT_EQ(Field(context, FieldNumber(FieldId::dmYResolution)), 600);

    // The model's transact rules: proof printing goes with the hard disk it needs.
    ASSERT_EQ(Set(context, "VPD_OptionHDD", "1"), EngineSetResult::Set);
    ASSERT_EQ(Set(context, "VPD_IDC_PRESET_CHOICE_PRINTTYPE", "IDS_PRINTTYPE_PROOF"), EngineSetResult::Set);
    ASSERT_EQ(Set(context, "VPD_OptionHDD", "0"), EngineSetResult::Set);
    EXPECT_EQ(Current(context, "VPD_IDC_PRESET_CHOICE_PRINTTYPE"), "IDS_PRINTTYPE_NORMAL");

    // The public members that follow the private settings: duplex, and the layout pictures of the
    // orientation.
    ASSERT_EQ(Field(context, FieldNumber(FieldId::dmDuplex)), 1);
    ASSERT_EQ(Set(context, "VPD_IDC_EDIT_CHOICE_DUPLEX", "1"), EngineSetResult::Set);
    EXPECT_NE(Field(context, FieldNumber(FieldId::dmDuplex)), 1);
    ASSERT_EQ(Set(context, "dmOrientation", "2"), EngineSetResult::Set);
    EXPECT_EQ(Current(context, "VPD_IDC_EDIT_CHOICE_NUP_TYPE"), "IDB_E_LAY_2A_L");
}

namespace {

// Whether another thread can take the global mutex now.
bool GlobalMutexIsFree() {
    bool free = false;
    std::thread([&free] {
        HANDLE mutex = CreateGlobalMutex();
        const DWORD wait = mutex ? WaitForSingleObject(mutex, 0) : WAIT_FAILED;
        free = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        if (free) {
            ReleaseMutex(mutex);
        }
        if (mutex) {
            CloseHandle(mutex);
        }
    }).join();
    return free;
}

} // namespace

TEST_F(EngineFaceTest, AContextForAChangeHoldsTheGlobalMutexUntilItIsReleased) {
    EngineContext* looking = Open(false);
    ASSERT_NE(looking, nullptr);
    EXPECT_TRUE(GlobalMutexIsFree());
    EngineContext* changing = Open(true);
    ASSERT_NE(changing, nullptr);
    EXPECT_FALSE(GlobalMutexIsFree());
    Release(changing);
    EXPECT_TRUE(GlobalMutexIsFree());

    // A context that cannot be had holds nothing.
    EngineOpenResult result = EngineOpenResult::Opened;
    EXPECT_EQ(
        EngineOpenContext(u"No Such Printer", EngineContextOptions{EngineUse::UserInterface, true}, &result),
        nullptr);
    EXPECT_EQ(result, EngineOpenResult::NoPrinter);
    EXPECT_EQ(EngineCreateContext(nullptr, EngineContextOptions{}, &result), nullptr);
    EXPECT_EQ(result, EngineOpenResult::NoPrinter);
    EXPECT_TRUE(GlobalMutexIsFree());
}

// A context for a change held for a scope keeps the global mutex until its holder leaves scope or
// is reset; a holder it was moved out of gives nothing back.
TEST_F(EngineFaceTest, AHeldEngineContextIsReleasedOnceByItsLastHolder) {
    const EngineContextOptions forChange{EngineUse::UserInterface, true};
    {
        EngineContextHold outer;
        {
            EngineContextHold inner(EngineOpenContext(machine.Printer().name.c_str(), forChange));
            ASSERT_TRUE(inner);
            outer = std::move(inner);
            EXPECT_FALSE(inner);
        }
        ASSERT_TRUE(outer);
        EXPECT_FALSE(GlobalMutexIsFree());
    }
    EXPECT_TRUE(GlobalMutexIsFree());

    EngineContextHold early(EngineOpenContext(machine.Printer().name.c_str(), forChange));
    ASSERT_TRUE(early);
    early.reset();
    EXPECT_FALSE(early);
    EXPECT_TRUE(GlobalMutexIsFree());
}

// A settings context held for a scope is given back by the holder's release type when its last
// holder leaves scope, or at once on a reset; one handed over with release() is the caller's.
// The count of parked contexts (what a flush of every cache destroys) shows what was parked.
TEST_F(EngineFaceTest, AHeldSettingsContextIsGivenBackByItsReleaseTypeOnce) {
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(machine.Printer().name.c_str(), &printer, nullptr));
    FlushContextCaches(1);
    struct Case {
        ReleaseType type;
        int parked;
    };
    for (const Case& c : {Case{ReleaseType::kPark, 1}, Case{ReleaseType::kParkDeviceCaps, 1},
                          Case{ReleaseType::kDestroy, 0}, Case{ReleaseType::kDestroyKeepingFonts, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        {
            ContextHold outer;
            {
                ContextHold inner(CreateContext(printer, printer, nullptr, ContextKind::kDuz), c.type);
                ASSERT_TRUE(inner);
                outer = std::move(inner);
                EXPECT_FALSE(inner);
                EXPECT_EQ(inner.get(), nullptr);
            }
            ASSERT_TRUE(outer);
            EXPECT_EQ(FlushContextCaches(1), 0); // the moved-from holder gave nothing back
        }
        EXPECT_EQ(FlushContextCaches(1), c.parked);
    }

    ContextHold early(CreateContext(printer, printer, nullptr, ContextKind::kDuz));
    ASSERT_TRUE(early);
    early.reset();
    EXPECT_FALSE(early);
    EXPECT_EQ(FlushContextCaches(1), 1);

    SettingsContext* kept = nullptr;
    {
        ContextHold handed(CreateContext(printer, printer, nullptr, ContextKind::kDuz));
        kept = handed.release();
        ASSERT_NE(kept, nullptr);
        EXPECT_FALSE(handed);
    }
    EXPECT_EQ(FlushContextCaches(1), 0);
    DestroyContextEx(kept, ReleaseType::kPark);
    EXPECT_EQ(FlushContextCaches(1), 1);
    ClosePrinter(printer);
}

// A grouped write makes its writes in the order given, each seeing what the ones before it
// carried: the horizontal scale follows into the vertical one only once the scale type is 1.
// A field the model lacks is skipped and the writes after it are made.
TEST_F(EngineFaceTest, AGroupedWriteSetsItsFieldsInOrder) {
    EngineContext* context = Open();
    ASSERT_NE(context, nullptr);
    SettingsContext* settings = SettingsOf(context);
    ASSERT_EQ(SetItemValues(settings, {{FieldId::vdmScaleType, 0}, {FieldId::vdmScaleV, 100}}), 2);

    EXPECT_EQ(SetItemValues(settings, {{FieldId::vdmScaleH, 150}, {FieldId::vdmScaleType, 1}}), 2);
    EXPECT_EQ(GetItemValue(settings, FieldId::vdmScaleH), 150u);
    EXPECT_EQ(GetItemValue(settings, FieldId::vdmScaleV), 100u);

    EXPECT_EQ(SetItemValues(settings, {{FieldId::vdmScaleType, 1}, {FieldId::vdmScaleH, 175}}), 2);
    EXPECT_EQ(GetItemValue(settings, FieldId::vdmScaleV), 175u);

    EXPECT_EQ(SetItemValues(settings,
                            {{FieldId::vdmScaleType, 0}, {FieldIdOf(1600), 1}, {FieldId::vdmScaleH, 120}}),
              2);
    EXPECT_EQ(GetItemValue(settings, FieldId::vdmScaleType), 0u);
    EXPECT_EQ(GetItemValue(settings, FieldId::vdmScaleH), 120u);
    EXPECT_EQ(GetItemValue(settings, FieldId::vdmScaleV), 175u);

    EXPECT_EQ(SetItemValues(nullptr, {{FieldId::vdmScaleH, 100}}), 0);
}

namespace {

// The printer's default devmode as the spooler answers it; empty for none.
std::vector<BYTE> DefaultDevmode(const std::u16string& printerName) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName.c_str(), &printer, nullptr)) {
        return {};
    }
    std::vector<BYTE> bytes;
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info && info->pDevMode) {
        const auto* devmode = reinterpret_cast<const BYTE*>(info->pDevMode);
        bytes.assign(devmode, devmode + info->pDevMode->dmSize + info->pDevMode->dmDriverExtra);
    }
    FreeGlobal(info);
    ClosePrinter(printer);
    return bytes;
}

// The bytes of a field's place in a devmode of the context's layout.
std::vector<BYTE> PlaceIn(EngineContext* context, std::vector<BYTE> devmode, std::uint16_t id) {
    devmode.resize(GetSettingsImageSize());
    const FieldDescriptor* d = FindField(SettingsOf(context), FieldIdOf(id));
    const BYTE* place = FieldAddressIn(reinterpret_cast<SettingsImage*>(devmode.data()), d);
    return place ? std::vector<BYTE>(place, place + FieldSize(d)) : std::vector<BYTE>();
}

bool AllZero(const std::vector<BYTE>& bytes) {
    return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](BYTE b) { return b == 0; });
}

} // namespace

TEST_F(EngineFaceTest, StoredAsPrinterDefaultsWithoutTheSecretsAndSeenByTheNextContext) {
    EngineContext* context = Open(true);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(Set(context, "dmPaperSize", "IDS_PAPERSIZE_A3"), EngineSetResult::Set);
    ASSERT_EQ(Set(context, "VPD_OptionHDD", "1"), EngineSetResult::Set);
    SettingsContext* settings = SettingsOf(context);
    ASSERT_NE(SetFieldText(settings, FieldId::vdmJOBPassword, u"PW9137"), nullptr);
    ASSERT_NE(SetFieldText(settings, FieldId::vdmUserCode, u"UC4711"), nullptr);
    ASSERT_TRUE(EngineStoreAsPrinterDefaults(context));

    // The default devmode holds the settings without the secrets; the context keeps them.
    const std::vector<BYTE> stored = DefaultDevmode(machine.Printer().name);
    ASSERT_EQ(stored.size(), GetDevmodeSize());
    EXPECT_TRUE(AllZero(PlaceIn(context, stored, FieldNumber(FieldId::vdmJOBPassword))));
    EXPECT_TRUE(AllZero(PlaceIn(context, stored, FieldNumber(FieldId::vdmUserCode))));
    EXPECT_FALSE(AllZero(PlaceIn(context, ImageCopy(context), FieldNumber(FieldId::vdmJOBPassword))));
    EXPECT_EQ(PlaceIn(context, stored, FieldNumber(FieldId::dmPaperLength)),
              PlaceIn(context, ImageCopy(context), FieldNumber(FieldId::dmPaperLength)));
    Release(context);

    // The next context starts from them: the devmode's paper, printer data's hard disk.
    EngineContext* next = Open();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Current(next, "dmPaperSize"), "IDS_PAPERSIZE_A3");
    EXPECT_EQ(Current(next, "VPD_OptionHDD"), "1");
}

// The installed options reach printer data before the settings INI is written; when the INI cannot
// be written (its folder is gone), neither they nor the default devmode are stored.
TEST_F(EngineFaceTest, AStoreThatFailsStoresNothing) {
    EngineContext* context = Open(true);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(Set(context, "dmPaperSize", "IDS_PAPERSIZE_A3"), EngineSetResult::Set);
    ASSERT_EQ(Set(context, "VPD_OptionHDD", "1"), EngineSetResult::Set);
    const std::vector<BYTE> before = DefaultDevmode(machine.Printer().name);
    std::filesystem::remove_all(machine.Host(u"C:\\_gryn"));
    EXPECT_FALSE(EngineStoreAsPrinterDefaults(context));
    EXPECT_EQ(DefaultDevmode(machine.Printer().name), before);
    Release(context);
    EngineContext* next = Open();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Current(next, "dmPaperSize"), "IDS_PAPERSIZE_A4");
    EXPECT_EQ(Current(next, "VPD_OptionHDD"), "0");
}

// A save into the bytes of a settings file writes what a save into the file writes, for every kind
// of file that may be there: the same bytes (sections merged alike, lines of other sections as
// they stand), the same answer and result; and it changes no file of the machine. A file that is
// no settings file's text is refused by both and stays as it was.
TEST_F(EngineFaceTest, ASaveIntoBytesWritesWhatASaveIntoTheFileWrites) {
    EngineContext* context = Open();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(Set(context, "dmPaperSize", "IDS_PAPERSIZE_A3"), EngineSetResult::Set);
    SettingsContext* settings = SettingsOf(context);
    ASSERT_NE(SetFieldText(settings, FieldId::vdmJOBPassword, u"PW9137"), nullptr);
    const std::string driver = "[KESMO tallix Pro Q710 GRYN]";
    const std::string others = "[Mine]\r\nvdmJOBPassword=TopSecret1\r\n[Lf]\nkey = 1\n;note\n\n[Last]\r\nx";
    const std::u16string path = u"C:\\_gryn\\user.vst";
    const struct {
        const char* what;
        bool there;
        std::string bytes;
        bool written;
    } kFiles[] = {
        {"none", false, "", true},
        {"empty", true, "", true},
        {"other sections only", true, others, true},
        {"an older settings section between others", true,
         "[Mine]\r\na=1\r\n" + driver +
             "\r\nVstVersion=221\r\ndmCopies=9\r\nOldKey=1\r\n\r\n[Last]\r\nb=2\r\n",
         true},
        {"a settings section twice", true, driver + "\r\ndmCopies=9\r\n[Mine]\r\n" + driver + "\r\nk=1\r\n",
         true},
        {"a damaged settings section", true,
         driver + "\r\nVstVersion=322\r\ndmCopies=\x01\x02\r\n" + std::string(5000, 'L') + "\r\n" + others,
         true},
        {"a zero byte in another section", true, others + "\r\n[Bin]\r\nz=" + std::string(1, '\0') + "\r\n",
         false},
        {"more than a settings file", true, others + "\r\n" + std::string(kEngineSettingsFileMaxBytes, ';'),
         false},
    };
    for (const auto& file : kFiles) {
        SCOPED_TRACE(file.what);
        const std::string host = machine.Host(path);
        std::filesystem::remove(host);
        if (file.there) {
            ASSERT_TRUE(machine.WriteHostFile(host, file.bytes));
        }
        std::int32_t fileResult = -1;
        const bool fileAnswer = EngineSaveSettingsFile(context, path.c_str(), &fileResult);
        std::ifstream in(host, std::ios::binary);
        std::ostringstream written;
        written << in.rdbuf();

        const std::map<std::string, std::string> before = gryn::test::MachineFileBytes(machine.Root());
        std::string saved = "stale";
        std::int32_t bytesResult = -1;
        const bool bytesAnswer = EngineSaveSettingsBytes(context, file.bytes, &saved, &bytesResult);
        EXPECT_EQ(bytesAnswer, fileAnswer);
        EXPECT_EQ(fileAnswer, file.written);
        // Bytes larger than a settings file are refused without a copy.
        const std::string& expected = file.bytes.size() > kEngineSettingsFileMaxBytes ? "" : written.str();
        EXPECT_TRUE(saved == expected) << saved.substr(0, 200) << "\n--\n" << expected.substr(0, 200);
        EXPECT_TRUE(gryn::test::MachineFileBytes(machine.Root()) == before)
            << "the bytes save wrote a file of the machine";
        if (!file.written) {
            EXPECT_EQ(fileResult, kEngineFileUnreadable);
            EXPECT_EQ(bytesResult, kEngineFileUnreadable);
            EXPECT_TRUE(written.str() == file.bytes) << "a refused file stays as it was";
            continue;
        }
        // The section of the printer's driver comes first, without the context's password; the
        // other sections follow as they were.
        EXPECT_EQ(saved.rfind(driver + "\r\nVstVersion=322\r\n", 0), 0u);
        EXPECT_EQ(saved.find("PW9137"), std::string::npos);
        EXPECT_NE(saved.find("\r\ndmPaperSize=8\r\n"), std::string::npos);
        if (file.bytes == others) {
            EXPECT_EQ(saved.substr(saved.size() - others.size()), others);
        }
    }

    // A null buffer is refused.
    std::int32_t result = -1;
    EXPECT_FALSE(EngineSaveSettingsBytes(context, "", nullptr, &result));
    EXPECT_EQ(result, kEngineFileUnreadable);
}

} // namespace
