// The device capabilities of the user-interface library: the constant answers without a printer,
// the lists of the demo printer's settings against the model's own lists, the trays' ready media,
// the N-up, duplex and colour answers from printer data, lock words and the printer's global
// devmode, and a global devmode that is short or foreign.
#include "ui_services_fixture.h"

#include "bundles/compact_block.h"
#include "contexts/environment_ui.h"
#include "settings/model/capabilities.h"
#include "sheets/device_capabilities.h"
#include "sheets/entry_points.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr DWORD kError = 0xFFFFFFFF;

// The texts of name slots of slotChars characters.
std::vector<std::u16string> Slots(const std::vector<WCHAR>& slots, std::size_t slotChars, DWORD count) {
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < count; ++i) {
        names.emplace_back(slots.data() + i * slotChars);
    }
    return names;
}

class DeviceCapabilitiesTest : public UiServicesTest {
  protected:
    DWORD Caps(DWORD code, void* output = nullptr, const DEVMODEW* devmode = nullptr) {
        return DeviceCapabilities(printer, nullptr, code, output, devmode);
    }
    // A list answer of 16-bit codes or 32-bit numbers: the count first, then the list.
    template <typename T> std::vector<T> List(DWORD code, std::size_t perEntry = 1) {
        const DWORD count = Caps(code);
        if (count == kError) {
            return {};
        }
        std::vector<T> out(count * perEntry);
        EXPECT_EQ(Caps(code, out.data()), count);
        return out;
    }
    std::vector<std::u16string> Names(DWORD code, std::size_t slotChars) {
        const DWORD count = Caps(code);
        if (count == kError) {
            return {};
        }
        std::vector<WCHAR> slots(count * slotChars + 1, u'\x7F');
        EXPECT_EQ(Caps(code, slots.data()), count);
        return Slots(slots, slotChars, count);
    }
    void SetByte(const std::u16string& name, BYTE value) { SetData(name, REG_BINARY, &value, 1); }
    void SetDword(const std::u16string& name, DWORD value) { SetData(name, REG_BINARY, &value, 4); }
    // This driver's devmode of the printer's settings (document properties without a sheet).
    std::vector<BYTE> OwnDevmode() {
        std::vector<BYTE> out(GetDevmodeSize(), 0);
        EXPECT_EQ(DocumentProperties(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()),
                                     nullptr, kDmCopy),
                  1); // IDOK
        return out;
    }
    static void Put(std::vector<BYTE>& devmode, FieldId id, std::uint32_t value) {
        DevmodeFieldPlace place{};
        ASSERT_TRUE(GetDevmodeFieldPlace(id, &place));
        if (place.bit >= 0) {
            devmode[place.offset] =
                static_cast<BYTE>((devmode[place.offset] & ~(1u << place.bit)) | ((value & 1) << place.bit));
        } else {
            std::memcpy(devmode.data() + place.offset, &value, place.size);
        }
    }
    void SetGlobalDevmode(const std::vector<BYTE>& devmode) {
        ASSERT_TRUE(gryn::machine::SetPrinterDefaultDevmode(machine.Printer().name,
                                                            std::string(devmode.begin(), devmode.end())));
    }
};

// The constant answers need no printer: each is asked with a null handle.
TEST_F(DeviceCapabilitiesTest, ConstantAnswersNeedNoPrinter) {
    struct Case {
        DWORD code;
        DWORD answer;
    };
    const Case cases[] = {
        {8, 220},                   // DC_SIZE
        {9, 1016},                  // DC_EXTRA
        {10, 0x401},                // DC_VERSION
        {11, 0x400},                // DC_DRIVER
        {14, 0},                    // DC_FILEDEPENDENCIES
        {17, 90},                   // DC_ORIENTATION
        {18, 999},                  // DC_COPIES
        {4, (1000u << 16) | 1000u}, // DC_MINEXTENT: length high, width low
        {5, (5940u << 16) | 4320u}, // DC_MAXEXTENT
        {27, 1},                    // DC_PRINTRATEUNIT: pages per minute
        {23, kError},               // DC_MANUFACTURER
        {24, kError},               // DC_MODEL
        {28, kError},               // DC_PRINTERMEM
        {0, kError},                // no code
        {34, kError},               // above the last code
        {35, kError},               // DC_MEDIATYPES
        {0xFFFF, kError},           //
        {0x10008, 220},             // the high 16 bits do not count
        {0xABCD0011, 90},           //
        {0x10000, kError},          // code 0 with high bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceCapabilities(nullptr, nullptr, c.code, nullptr, nullptr), c.answer)
            << "code " << c.code;
    }

    // The personality: its first 64 bytes cleared, "GRYN" in the first slot, nothing after them.
    std::vector<WCHAR> names(2 * kPersonalityChars, u'x');
    EXPECT_EQ(DeviceCapabilities(nullptr, nullptr, 25, names.data(), nullptr), 1u);
    EXPECT_EQ(std::u16string(names.data()), u"GRYN");
    EXPECT_EQ(std::u16string(names.data() + 4, names.data() + 32), std::u16string(28, u'\0'));
    EXPECT_EQ(names[kPersonalityChars], u'x');
    EXPECT_EQ(DeviceCapabilities(nullptr, nullptr, 25, nullptr, nullptr), 1u);
}

// The lists of the printer's settings are the model's lists, in the call's slot widths; every
// list asked with a null output answers its count.
TEST_F(DeviceCapabilitiesTest, ListsOfThePrintersSettingsAreTheModelsLists) {
    const std::int32_t papers = ListPaperSizes(context, nullptr, 0, FieldId::dmPaperSize);
    ASSERT_GT(papers, 1);
    std::vector<std::uint16_t> codes(static_cast<std::size_t>(papers));
    ListPaperSizes(context, codes.data(), papers, FieldId::dmPaperSize);
    EXPECT_EQ(List<std::uint16_t>(2), codes);

    std::vector<WCHAR> nameSlots(static_cast<std::size_t>(papers) * kPaperNameChars);
    ListPaperNames(context, nameSlots.data(), kPaperNameChars, papers, FieldId::dmPaperSize);
    EXPECT_EQ(Names(16, kPaperNameChars), Slots(nameSlots, kPaperNameChars, static_cast<DWORD>(papers)));

    std::vector<PaperExtent> extents(static_cast<std::size_t>(papers));
    ListPaperExtents(context, extents.data(), papers, FieldId::dmPaperSize);
    const std::vector<std::int32_t> pairs = List<std::int32_t>(3, 2);
    ASSERT_EQ(pairs.size(), 2 * extents.size());
    for (std::size_t i = 0; i < extents.size(); ++i) {
        EXPECT_EQ(pairs[2 * i], extents[i].width);
        EXPECT_EQ(pairs[2 * i + 1], extents[i].length);
    }

    const std::int32_t trays = ListTrayBins(context, nullptr, 0);
    ASSERT_GT(trays, 1);
    std::vector<std::uint16_t> bins(static_cast<std::size_t>(trays));
    ListTrayBins(context, bins.data(), trays);
    EXPECT_EQ(List<std::uint16_t>(6), bins);
    std::vector<WCHAR> traySlots(static_cast<std::size_t>(trays) * kBinNameChars);
    ListTrayNames(context, traySlots.data(), kBinNameChars, trays);
    EXPECT_EQ(Names(12, kBinNameChars), Slots(traySlots, kBinNameChars, static_cast<DWORD>(trays)));

    const std::int32_t resolutions = ListResolutions(context, nullptr, 0);
    ASSERT_GT(resolutions, 0);
    std::vector<std::int32_t> dpi(2 * static_cast<std::size_t>(resolutions));
    ListResolutions(context, dpi.data(), resolutions);
    EXPECT_EQ(List<std::int32_t>(13, 2), dpi);

    const BYTE* image = SettingsImageDevmodeBytes(GetSettingsImage(context));
    EXPECT_EQ(Caps(1), reinterpret_cast<const DEVMODEW*>(image)->dmFields);
    EXPECT_EQ(Caps(22), ContextHasSortTypeOptions(context) ? 1u : 0u);
    EXPECT_EQ(Caps(30), HasAllowedValue(context, FieldNumber(FieldId::vdmStapleType)) ? 1u : 0u);
    EXPECT_EQ(Caps(15), (GetItemValue(context, FieldId::vdmFrontFunc) & 1) ? 5u : 1u);
    for (DWORD unanswered : {19u, 20u, 21u}) {
        EXPECT_EQ(Caps(unanswered), kError) << unanswered;
    }
}

// The caller's devmode is merged before a list is made; one whose header is impossible is not
// read past its header and the answer is that without a devmode.
TEST_F(DeviceCapabilitiesTest, ACallersDevmodeIsMergedWithinItsSize) {
    const std::vector<std::uint16_t> codes = List<std::uint16_t>(2);
    std::vector<BYTE> devmode = OwnDevmode();
    EXPECT_EQ(Caps(2, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data())), codes.size());
    std::vector<BYTE> header(offsetof(DEVMODEW, dmFields) + 4, 0);
    reinterpret_cast<DEVMODEW*>(header.data())->dmSize = 0xFFFF;
    reinterpret_cast<DEVMODEW*>(header.data())->dmDriverExtra = 0xFFFF;
    EXPECT_EQ(Caps(2, nullptr, reinterpret_cast<DEVMODEW*>(header.data())), codes.size());
}

// The trays that hold paper list each paper once, first tray first, with its name; a printer
// without level-2 information answers the error.
TEST_F(DeviceCapabilitiesTest, MediaReadyListsEachPaperOnce) {
    // Trays 1 and 3 hold A4, tray 2 Letter, tray 4 holds A3 but is not there, trays 5 and 6 hold
    // the first user size, named in the settings INI.
    const std::u16string ini = ContextIniPath(context);
    const std::u16string section = u"FreeSize0" + std::u16string(ContextLanguageCode(context));
    std::filesystem::create_directories(std::filesystem::path(machine.Host(ini)).parent_path());
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), FieldKeyNameOf(context, FieldId::wdmFreeSizeName),
                                           u"Card", ini.c_str()));
    for (const char16_t* tray : {u"Tray5", u"Tray6"}) {
        SetDword(tray + std::u16string(u"Field"), 1);
        SetData(tray + std::u16string(u"Paper"), REG_BINARY, "\x80\x01", 2);
    }
    SetDword(u"Tray1Field", 1);
    SetDword(u"Tray2Field", 1);
    SetDword(u"Tray3Field", 1);
    SetDword(u"Tray4Field", 0);
    SetData(u"Tray1Paper", REG_BINARY, "\x09\x00", 2);
    SetData(u"Tray2Paper", REG_BINARY, "\x01\x00", 2);
    SetData(u"Tray3Paper", REG_BINARY, "\x09\x00", 2);
    SetData(u"Tray4Paper", REG_BINARY, "\x08\x00", 2);
    const std::vector<std::u16string> ready = Names(29, kMediaReadyChars);
    ASSERT_EQ(ready.size(), 3u);
    EXPECT_EQ(Utf8(ready[2]), "Card");

    // The names are those the paper list gives the same papers.
    const std::vector<std::uint16_t> codes = List<std::uint16_t>(2);
    const std::vector<std::u16string> names = Names(16, kPaperNameChars);
    auto nameOf = [&](std::uint16_t code) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == code) {
                return names[i];
            }
        }
        return std::u16string(u"<none>");
    };
    EXPECT_EQ(Utf8(ready[0]), Utf8(nameOf(9)));
    EXPECT_EQ(Utf8(ready[1]), Utf8(nameOf(1)));

    EXPECT_EQ(DeviceCapabilities(reinterpret_cast<HANDLE>(0x1234), nullptr, 29, nullptr, nullptr), kError);
}

// Unlocked N-up offers all five choices; locked, the single page and the printer's own choice.
TEST_F(DeviceCapabilitiesTest, NupLockedAndUnlocked) {
    std::vector<BYTE> devmode = OwnDevmode();
    Put(devmode, FieldId::vdmNUPPOSTKind, 2);
    SetGlobalDevmode(devmode);
    struct Case {
        const char* what;
        BYTE lock;
        DWORD answer;
        std::vector<DWORD> pages;
    };
    const Case cases[] = {
        {"no lock", 0x0, 5, {1, 2, 4, 9, 16}},
        {"lock lifted", 0x18, 5, {1, 2, 4, 9, 16}},
        {"other lock bits", 0x27, 5, {1, 2, 4, 9, 16}},
        {"locked", 0x8, 2, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetByte(u"vdmLock000InfoBit", c.lock);
        EXPECT_EQ(Caps(33), c.answer);
        std::vector<DWORD> pages(c.answer + 1, 0xEEEE);
        EXPECT_EQ(Caps(33, pages.data()), c.answer);
        EXPECT_EQ(std::vector<DWORD>(pages.begin(), pages.begin() + c.answer), c.pages);
        EXPECT_EQ(pages.back(), 0xEEEEu) << "nothing past the answer";
    }

    // Locked to the single page: one choice matches, the second value is 0.
    Put(devmode, FieldId::vdmNUPPOSTKind, 0);
    SetGlobalDevmode(devmode);
    std::vector<DWORD> pages(2, 0xEEEE);
    EXPECT_EQ(Caps(33, pages.data()), 2u);
    EXPECT_EQ(pages, (std::vector<DWORD>{1, 0}));

    // Locked without a global devmode: the count without a buffer, 0 with one.
    SetGlobalDevmode({});
    EXPECT_EQ(Caps(33), 2u);
    EXPECT_EQ(Caps(33, pages.data()), 0u);
}

// Duplex from the printer data of the duplex unit, else from the duplex lock; no data is an error.
TEST_F(DeviceCapabilitiesTest, DuplexFromPrinterDataAndTheLockBit) {
    struct Case {
        const char* what;
        bool data;
        DWORD unit;
        BYTE lock;
        DWORD answer;
    };
    const Case cases[] = {
        {"unit installed", true, 1, 0x0, 1},
        {"no unit", true, 0, 0x0, 0},
        {"no unit, duplex locked on", true, 0, 0x20, 1},
        {"no unit, other lock bits", true, 0, 0xDF, 0},
        {"no data", false, 0, 0x20, kError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetByte(u"vdmLock000InfoBit", c.lock);
        if (c.data) {
            SetDword(u"Duplex", c.unit);
        } else {
            AsAdministrator(true);
            DeletePrinterDataW(printer, u"Duplex");
            AsAdministrator(false);
        }
        EXPECT_EQ(Caps(7), c.answer);
    }
}

// The print rate is the "PPM" of the driver's section of the model INI, 0 without one.
TEST_F(DeviceCapabilitiesTest, PrintRateFromTheModelIni) {
    WCHAR driver[260] = {};
    WCHAR ini[260] = {};
    ASSERT_TRUE(GetDriverNameOfPrinter(printer, driver, 260)[0]);
    ASSERT_TRUE(GetModelIniPathUi(printer, ini, 260)[0]);
    AsAdministrator(true);
    for (const char16_t* ppm : {u"50", static_cast<const char16_t*>(nullptr)}) {
        ASSERT_TRUE(WritePrivateProfileStringW(driver, u"PPM", ppm, ini));
        const DWORD answer = ppm ? 50 : 0;
        EXPECT_EQ(Caps(26), answer);
        EXPECT_EQ(Caps(31), answer);
    }
    AsAdministrator(false);
}

// Colour from the printer's global devmode and the colour lock.
TEST_F(DeviceCapabilitiesTest, ColourFromTheGlobalDevmodeAndTheLock) {
    std::vector<BYTE> devmode = OwnDevmode();
    struct Case {
        const char* what;
        std::uint32_t colorMachine;
        std::int16_t color;
        BYTE lock;
        DWORD answer;
    };
    const Case cases[] = {
        {"colour machine", 1, 2, 0, 1},
        {"colour machine set to monochrome, unlocked", 1, 1, 0, 1},
        {"colour machine locked to monochrome", 1, 1, 1, 0},
        {"colour machine locked, colour set", 1, 2, 1, 1},
        {"monochrome machine", 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(devmode, FieldId::vdmMachineTypeColor, c.colorMachine);
        reinterpret_cast<DEVMODEW*>(devmode.data())->dmColor = c.color;
        SetGlobalDevmode(devmode);
        SetByte(u"vdmLock001InfoBit", c.lock);
        EXPECT_EQ(Caps(32), c.answer);
    }
}

// A global devmode that is not this driver's whole current devmode counts as none: colour answers
// the error and locked N-up writes nothing. The short devmode lies at the end of the printer
// information, so a read past its own size would leave it.
TEST_F(DeviceCapabilitiesTest, AShortOrForeignGlobalDevmodeCountsAsNone) {
    const std::vector<BYTE> own = OwnDevmode();
    SetByte(u"vdmLock000InfoBit", 0x8);
    auto resized = [&](std::size_t privateBytes) {
        std::vector<BYTE> devmode(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(220 + privateBytes));
        reinterpret_cast<DEVMODEW*>(devmode.data())->dmDriverExtra = static_cast<WORD>(privateBytes);
        return devmode;
    };
    std::vector<BYTE> foreign = own;
    foreign[220] = 'X';
    std::vector<BYTE> otherModel = own;
    otherModel[220 + 129] ^= 0xFF;
    std::vector<BYTE> publicOnly = resized(0);
    std::vector<BYTE> larger = own;
    larger.resize(own.size() + 64, 0);
    reinterpret_cast<DEVMODEW*>(larger.data())->dmDriverExtra += 64;
    const std::pair<const char*, std::vector<BYTE>> cases[] = {
        {"none", {}},
        {"public part only", publicOnly},
        {"private part cut short", resized(100)},
        {"another signature", foreign},
        {"another model", otherModel},
        {"a longer private part", larger},
    };
    for (const auto& [what, devmode] : cases) {
        SCOPED_TRACE(what);
        SetGlobalDevmode(devmode);
        EXPECT_EQ(Caps(32), kError);
        std::vector<DWORD> pages(2, 0xEEEE);
        EXPECT_EQ(Caps(33, pages.data()), 0u);
        EXPECT_EQ(pages, (std::vector<DWORD>{0xEEEE, 0xEEEE}));
    }
    SetGlobalDevmode(own);
    EXPECT_NE(Caps(32), kError);
}

} // namespace
} // namespace gryn::test
