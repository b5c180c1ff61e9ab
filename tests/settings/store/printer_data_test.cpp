// Printer data writes, the help file name, and the printer's default devmode that a new context
// starts from when it is of the driver's own layout.
#include "settings/engine/devmode_family.h"
#include "settings/core/printer_data.h"

#include "devmode_bytes.h"
#include "store_fixture.h"

#include "platform/winreg.h"
#include "settings/core/devmode.h"
#include "settings/core/image.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

using gryn::test::Bytes;
using gryn::test::StoreTest;
using PrinterDataTest = StoreTest;

const std::u16string kPrinterKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\GRYN Test Printer";
using gryn::test::kMarker;
using gryn::test::kMarkerAt;
constexpr std::size_t kDmDriverVersionAt = offsetof(DEVMODEW, dmDriverVersion);
constexpr std::size_t kDmSizeAt = offsetof(DEVMODEW, dmSize);
constexpr std::size_t kDmDriverExtraAt = offsetof(DEVMODEW, dmDriverExtra);
// The private part of a devmode follows the public part directly, so a private offset becomes an
// offset into the whole devmode once the public size is added.
constexpr std::size_t kModelIdAt = kPublicDevmodeSize + kPrivModelId;

// Stores the low byte first, as the devmode's WORD fields are laid out: 0x401 becomes the bytes 01
// 04. Neither index is checked, so at + 1 must lie inside b.
void PutWord(Bytes& b, std::size_t at, std::uint16_t value) {
    b[at] = static_cast<BYTE>(value);
    b[at + 1] = static_cast<BYTE>(value >> 8);
}

TEST_F(PrinterDataTest, WritesTakeTheirTypeAndRefuseWhatTheSpoolerRefuses) {
    const DWORD value = 0x11223344;
    EXPECT_EQ(SetPrinterDataBinary(printer, &value, 4, u"Bin"), 1);
    EXPECT_EQ(Value(u"Bin").type, REG_BINARY);
    EXPECT_EQ(SetPrinterDataTyped(printer, &value, 4, REG_DWORD, u"Dw"), 1);
    EXPECT_EQ(Value(u"Dw").type, REG_DWORD);
    EXPECT_EQ(Value(u"Dw").bytes, gryn::test::Le(value, 4));
    // Each of these four calls spoils one argument of the first, successful call, so the 0 can be
    // traced to that argument alone.
    EXPECT_EQ(SetPrinterDataBinary(nullptr, &value, 4, u"Bin"), 0);
    EXPECT_EQ(SetPrinterDataBinary(printer, nullptr, 4, u"Bin"), 0);
    EXPECT_EQ(SetPrinterDataBinary(printer, &value, 0, u"Bin"), 0);
    EXPECT_EQ(SetPrinterDataBinary(printer, &value, 4, nullptr), 0);
    AsAdministrator(false);
    // A value different from the stored one is needed here: with the same bytes, the check below
    // could not tell a refused write from one that went through.
    const DWORD other = 7;
    EXPECT_EQ(SetPrinterDataBinary(printer, &other, 4, u"Bin"), 0);
    EXPECT_EQ(Value(u"Bin").bytes, gryn::test::Le(value, 4));
}

TEST_F(PrinterDataTest, TheHelpFileNameIsAlwaysTerminated) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    // The buffer starts without any zero, so the zero found after a failed call was put there by
    // the call itself.
    WCHAR name[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(GetHelpFileName(name, sizeof name, c), 0) << "no value";
    EXPECT_EQ(name[0], 0);
    const std::u16string stored = u"PRNDV1us.chm";
    // The + 1 takes the terminator along: 12 characters and the zero make 26 bytes, which fit the
    // 64 bytes of big but not the 16 bytes of name.
    Bytes bytes(reinterpret_cast<const BYTE*>(stored.c_str()),
                reinterpret_cast<const BYTE*>(stored.c_str() + stored.size() + 1));
    PutValue(u"HelpFileName", REG_SZ, bytes);
    WCHAR big[32] = {};
    EXPECT_EQ(GetHelpFileName(big, sizeof big, c), 1);
    EXPECT_EQ(std::u16string(big), stored);
    EXPECT_EQ(GetHelpFileName(name, sizeof name, c), 0) << "larger than the buffer";
    // A value without its terminator that fills the buffer is not a name.
    bytes.resize(stored.size() * 2);
    PutValue(u"HelpFileName", REG_SZ, Bytes(bytes.begin(), bytes.begin() + 16));
    // The 16 stored bytes are eight characters, exactly what name holds, so no room is left for a
    // terminator.
    EXPECT_EQ(GetHelpFileName(name, sizeof name, c), 0);
    EXPECT_EQ(name[0], 0);
    PutValue(u"HelpFileName", REG_SZ, Bytes(bytes.begin(), bytes.begin() + 8));
    // Eight bytes are four characters. They have no terminator either, but the buffer has room for
    // one, so the call answers 1 with a complete text.
    EXPECT_EQ(GetHelpFileName(name, sizeof name, c), 1);
    EXPECT_EQ(std::u16string(name), u"PRND");
    EXPECT_EQ(GetHelpFileName(nullptr, 16, c), 0);
    // The size counts bytes, and one byte cannot hold even an empty UTF-16 text.
    EXPECT_EQ(GetHelpFileName(big, 1, c), 0);
}

class DefaultDevmodeTest : public StoreTest {
  protected:
    // The devmode of a context built from the defaults, with the marker set.
    Bytes OwnDevmode() {
        SettingsContext* c = Create(CreateFlags::kModeFromDefaults);
        return gryn::test::MarkedDevmode(c);
    }
    void Store(const Bytes& devmode) {
        HKEY key = nullptr;
        // The key is opened, not created, so the fixture must already have set up the printer. A
        // failed ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrinterKey.c_str(), 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, devmode.data(),
                                 static_cast<DWORD>(devmode.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(DefaultDevmodeTest, OnlyADevmodeOfTheDriversOwnLayoutIsTaken) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so each shape works on
        // nothing but the devmode handed to it.
        void (*shape)(Bytes& devmode);
        int taken;
    } const kCases[] = {
        {"ours", [](Bytes&) {}, 1},
        {"a shorter private part",
         [](Bytes& d) {
             // The bytes and the dmDriverExtra word shrink together, 220 public plus 1000 private,
             // so the devmode still agrees with itself and is refused for its shorter private
             // part.
             d.resize(220 + 1000);
             PutWord(d, kDmDriverExtraAt, 1000);
         },
         0},
        {"another driver version", [](Bytes& d) { PutWord(d, kDmDriverVersionAt, 0x401); }, 0},
        {"another model", [](Bytes& d) { d[kModelIdAt] ^= 0xFF; }, 0},
        {"another signature", [](Bytes& d) { std::memcpy(d.data() + 220, "ABCD", 4); }, 0},
        {"a public part of 212 bytes", [](Bytes& d) { PutWord(d, kDmSizeAt, 212); }, 0},
    };
    const Bytes own = OwnDevmode();
    SettingsContext* c = Create(CreateFlags::kModeFromDefaults);
    ASSERT_NE(c, nullptr);
    // The image as a new context has it while its default is built: zero.
    std::memset(c->image, 0, GetSettingsImageSize());
    // Clearing the image wiped the area bases as well, so they are stamped again before the
    // snapshot is taken; every later reset then brings them back too.
    ImageStampAreaBases(c->image);
    const Bytes zero(c->image->bytes, c->image->bytes + GetSettingsImageSize());
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        Bytes stored = own;
        k.shape(stored);
        Store(stored);
        EXPECT_EQ(CopyPrinterDefaultDevmode(c), k.taken);
        // The marker is non-zero only in the stored devmode, so it shows whether bytes were really
        // copied, apart from what the call answers.
        EXPECT_EQ(c->image->bytes[kMarkerAt], k.taken ? kMarker : 0);
        EXPECT_EQ(ImageAreaBase(c->image, 2), 1236u) << "the area bases stay the image's";
        // Puts the image back so that the load below is judged on its own and the next case does
        // not start with this case's marker.
        std::memcpy(c->image->bytes, zero.data(), zero.size());
        EXPECT_EQ(LoadPrinterDefaultDevmode(c), k.taken);
        std::memcpy(c->image->bytes, zero.data(), zero.size());
    }
    EXPECT_EQ(CopyPrinterDefaultDevmode(nullptr), 0);
}

TEST_F(DefaultDevmodeTest, ANewContextStartsFromTheStoredDefaultDevmode) {
    Store(OwnDevmode());
    // The default must be stored before this call, because the context picks it up while it is
    // being created.
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->image->bytes[kMarkerAt], kMarker);
    EXPECT_EQ(DevmodeMatchesTemplate(c->image), 1);
    // A devmode of another model is not taken: the new context has the defaults.
    Bytes foreign = OwnDevmode();
    // Flipping all bits of the byte gives a different model whatever the printer's own number is.
    foreign[kModelIdAt] ^= 0xFF;
    Store(foreign);
    SettingsContext* d = Create(CreateFlags::kModeFull);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->image->bytes[kMarkerAt], 0);
    EXPECT_EQ(DevmodeMatchesTemplate(d->image), 1);
}

} // namespace
