// The printer data and registry values of the user-interface library: driver file names, names,
// log defaults and the permission word; the font substitution tables (stale entries, the order of
// writes under a failure); fields under their dictionary names; bounded readers.
#include "printer_data/printer_data_ui.h"
#include "ui_services_fixture.h"

#include "names/field_dictionary.h"
#include "settings/core/field_dictionary.h"

#include <array>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;

// The driver record's slots are read by their word; a bare slot number does not build.
template <typename Slot>
concept ReadsDriverSlotsBy = requires(const SettingsContext* c, Slot slot) {
    DriverRecordText(c, slot);
    TemplateDriverRecordText(slot);
    DriverRecordNumber(c, slot);
};
static_assert(ReadsDriverSlotsBy<EngineDriverSlot>);
static_assert(!ReadsDriverSlotsBy<int> && !ReadsDriverSlotsBy<unsigned> &&
              !ReadsDriverSlotsBy<std::uint64_t>);

class PrinterDataUiTest : public UiServicesTest {
  protected:
    // A table of count rows whose names tell the row: "TT<n><tag>" and "Dev<n><tag>".
    static std::vector<BYTE> Table(int count, const std::u16string& tag) {
        std::vector<BYTE> rows(static_cast<std::size_t>(count) * 128);
        for (int i = 0; i < count; ++i) {
            const std::u16string tt = u"TT" + Number(i + 1) + tag;
            const std::u16string dev = u"Dev" + Number(i + 1) + tag;
            std::memcpy(rows.data() + i * 128, tt.c_str(), tt.size() * 2);
            std::memcpy(rows.data() + i * 128 + 64, dev.c_str(), dev.size() * 2);
        }
        return rows;
    }
    static std::u16string Number(int n) {
        std::u16string text;
        for (char c : std::to_string(n)) {
            text += static_cast<char16_t>(c);
        }
        return text;
    }
    // The user-table values as they stand: the count, then each name n = 1 ... upTo.
    std::vector<std::u16string> UserTable(int upTo) {
        std::vector<std::u16string> values;
        const std::string count = Data(u"LastFontTableNum");
        values.push_back(count == "<missing>" ? u"<missing>" : Number(count[0] | (count[1] << 8)));
        for (int n = 1; n <= upTo; ++n) {
            values.push_back(DataText(u"TTFontTable" + Number(n)));
            values.push_back(DataText(u"DevFontTable" + Number(n)));
        }
        return values;
    }
};

// Every writer of driver and printer names on the demo printer, compared with what the driver
// record, the installed driver, the printer and the model INI give.
TEST_F(PrinterDataUiTest, DriverAndPrinterNamesInPrinterData) {
    AsAdministrator(true);
    const std::u16string modelIni(ContextModelIniPath(context));
    ASSERT_TRUE(WritePrivateProfileStringW(u"DriversFileName", u"DriverEDFileName", u"PRNED64.DLL",
                                           modelIni.c_str()));
    EXPECT_EQ(UpdateDriverFileNames(printer, context), 1);
    EXPECT_EQ(UpdatePrinterNameData(printer), 1);
    EXPECT_EQ(UpdateDriverNameData(printer), 1);
    EXPECT_EQ(UpdateHelpFileName(context), 1);
    EXPECT_EQ(UpdateLogFileName(1, context), 1);
    const DWORD permission = 0x1234;
    EXPECT_EQ(WritePermission(printer, &permission, 4), 1);
    struct Row {
        std::u16string name;
        DWORD type;
        std::string bytes;
    } const rows[] = {
        {u"SPLUserModePrinterDriver", REG_SZ, Bytes(u"PRNSL124.DLL")},
        {u"DriverIniFileName", REG_SZ, Bytes(u"PRNDV170.ini")},
        {u"DriverGRFileName", REG_SZ, Bytes(u"PRNDV100.DLL")},
        {u"DriverEDFileName", REG_SZ, Bytes(u"PRNED64.DLL")},
        {u"GRYNPrinterName", REG_SZ, Bytes(u"GRYN Test Printer")},
        {u"DriverName", REG_SZ, Bytes(u"KESMO tallix Pro Q710 GRYN")},
        {u"HelpFileName", REG_SZ, Bytes(u"PRNDV1us.chm")},
        {u"LogFileName", REG_SZ, Bytes(u"PRNDV100.log")},
        {u"Permission", REG_DWORD, Dword(0x1234)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(gryn::test::Utf8(row.name));
        EXPECT_EQ(Data(row.name), row.bytes);
        EXPECT_EQ(DataType(row.name), row.type);
    }
    // The print-log defaults in the registry.
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(Registry(u"Software\\KESMO\\PrintLog", u"LogFileDirectory"),
              Bytes(std::u16string(windows) + u"\\temp\\PrintLog"));
    EXPECT_EQ(Registry(u"Software\\KESMO\\PrintLog", u"MaxLogFileSize"), Dword(64));
    // A set folder and size stay as they are.
    const std::u16string own = u"D:\\Logs";
    ASSERT_EQ(WriteHklmValue(u"Software\\KESMO\\PrintLog", u"LogFileDirectory", own.c_str(),
                             static_cast<DWORD>((own.size() + 1) * 2), REG_SZ),
              1);
    EXPECT_EQ(EnsurePrintLogSettings(context), 1);
    EXPECT_EQ(Registry(u"Software\\KESMO\\PrintLog", u"LogFileDirectory"), Bytes(own));
    // The driver's registry values and the device-setup switch.
    EXPECT_EQ(WriteDriverRegistryValue(u"LastFolder", u"C:\\Work", 16), 1);
    EXPECT_EQ(Registry(u"SOFTWARE\\KESMO\\GrynDrv", u"LastFolder"), Bytes(u"C:\\Work"));
    EXPECT_EQ(SaveDeviceSetupFlag(context), 0);
    const DWORD one = 1;
    ASSERT_EQ(WriteHklmValue(u"Software\\KESMO\\GrynDrvCustomSetup", u"SaveDeviceSetup", &one, 4, REG_DWORD),
              1);
    EXPECT_EQ(SaveDeviceSetupFlag(context), 1);
}

// A plain user may write neither printer data nor HKLM: every writer answers 0 and nothing is
// written.
TEST_F(PrinterDataUiTest, WritersAnswerZeroWithoutRights) {
    EXPECT_EQ(UpdateDriverFileNames(printer, context), 0);
    EXPECT_EQ(UpdatePrinterNameData(printer), 0);
    EXPECT_EQ(UpdateHelpFileName(context), 0);
    EXPECT_EQ(SetPrinterDataString(printer, u"x", 4, u"Name"), 0);
    EXPECT_EQ(WriteDriverRegistryValue(u"LastFolder", u"C:\\Work", 16), 0);
    EXPECT_EQ(DataText(u"SPLUserModePrinterDriver"), u"<missing>");
    EXPECT_EQ(DataText(u"GRYNPrinterName"), u"<missing>");
    EXPECT_EQ(Registry(u"SOFTWARE\\KESMO\\GrynDrv", u"LastFolder"), "<missing>");
}

// A driver record without the spool library's name writes the INI name and the two further names
// and answers by the INI name's write; a rendering library named without an extension gives the
// log file name "log".
TEST_F(PrinterDataUiTest, DriverRecordWithoutSpoolLibraryAndNameWithoutExtension) {
    AsAdministrator(true);
    const std::uint64_t spool =
        context->driverRecord->slot[DriverSlotNumber(EngineDriverSlot::kSpoolLibrary)];
    context->driverRecord->slot[DriverSlotNumber(EngineDriverSlot::kSpoolLibrary)] = 0;
    EXPECT_EQ(UpdateDriverFileNames(printer, context), 1);
    context->driverRecord->slot[DriverSlotNumber(EngineDriverSlot::kSpoolLibrary)] = spool;
    EXPECT_EQ(DataText(u"SPLUserModePrinterDriver"), u"<missing>");
    EXPECT_EQ(DataText(u"DriverIniFileName"), u"PRNDV170.ini");
    EXPECT_EQ(DataText(u"DriverGRFileName"), u"PRNDV100.DLL");
    // The INI name's write failing makes the answer 0.
    GrynFailPrinterDataWriteAt(2);
    EXPECT_EQ(UpdateDriverFileNames(printer, context), 0);

    gryn::machine::PrinterSetup setup;
    setup.printerName = machine.Printer().name;
    setup.driverName = machine.Printer().driverName;
    setup.driverFile = u"PRNDV100";
    setup.configFile = u"PRNDV130.DLL";
    setup.dataFile = machine.Printer().dataFile;
    ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
    EXPECT_EQ(UpdateLogFileName(1, context), 1);
    EXPECT_EQ(DataText(u"LogFileName"), u"log");
}

// The file-name readers are bounded by the size they are given: a name that does not fit is
// refused and the buffer emptied, never cut or written past.
TEST_F(PrinterDataUiTest, ReadersAreBoundedByTheirBuffers) {
    struct Case {
        DWORD size;
        int answer;
        std::u16string text;
    } const cases[] = {{26, 1, u"PRNDV100.DLL"}, {24, 0, u""}, {2, 0, u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::array<WCHAR, 40> buffer;
        buffer.fill(u'#');
        EXPECT_EQ(GetDriverFileName(nullptr, buffer.data(), c.size, context), c.answer);
        EXPECT_EQ(std::u16string(buffer.data()), c.text);
        // Nothing past the size given was touched.
        EXPECT_EQ(buffer[c.size / 2], u'#');
    }
    std::array<WCHAR, 40> help;
    help.fill(u'#');
    EXPECT_EQ(GetDriverHelpFileName(nullptr, help.data(), 26, context), 1);
    EXPECT_EQ(std::u16string(help.data()), u"PRNDV1us.chm");
    EXPECT_EQ(GetDriverHelpFileName(nullptr, help.data(), 24, context), 0);
    EXPECT_EQ(help[0], 0);

    // "HelpFileName" and "GRYNPrinterName" in printer data.
    SetDataText(u"HelpFileName", u"PRNDV1gm.chm");
    EXPECT_EQ(GetHelpFileNameUi(help.data(), 26, printer), 1);
    EXPECT_EQ(std::u16string(help.data()), u"PRNDV1gm.chm");
    EXPECT_EQ(GetHelpFileNameUi(help.data(), 24, printer), 0);
    EXPECT_EQ(GetHelpFileNameUi(help.data(), 0, printer), 0);
    EXPECT_EQ(GetHelpFileNameUi(nullptr, 26, printer), 0);

    // A stored printer name of 261 characters and more does not fit the 522 bytes: refused, and
    // the context's printer-name slot is emptied rather than cut.
    WCHAR name[kPrinterNameDataBytes / 2] = {};
    EXPECT_EQ(ReadPrinterNameData(printer, name), 0);
    EXPECT_EQ(ReadPrinterNameData(printer, nullptr), 0);
    SetDataText(u"GRYNPrinterName", u"Other Name");
    EXPECT_EQ(ReadPrinterNameData(printer, name), 1);
    EXPECT_EQ(std::u16string(name), u"Other Name");
    EXPECT_EQ(LoadPrinterNameData(printer, nullptr, context), 1);
    EXPECT_EQ(std::u16string(ContextPrinterName(context)), u"Other Name");
    SetDataText(u"GRYNPrinterName", std::u16string(261, u'N'));
    EXPECT_EQ(ReadPrinterNameData(printer, name), 0);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(LoadPrinterNameData(printer, nullptr, context), 0);
    SetDataText(u"GRYNPrinterName", std::u16string(260, u'N'));
    EXPECT_EQ(ReadPrinterNameData(printer, name), 1);
    EXPECT_EQ(LoadPrinterNameData(printer, nullptr, context), 0);
    EXPECT_EQ(context->work->printerName[0], 0);
}

// Saving a user table of 3 over one of 5 leaves no entries 4 and 5; an empty table deletes all;
// the default table keeps its own names.
TEST_F(PrinterDataUiTest, FontTablesLeaveNoStaleEntries) {
    AsAdministrator(true);
    const std::vector<BYTE> five = Table(5, u"a");
    const std::vector<BYTE> three = Table(3, u"b");
    ASSERT_EQ(SaveFontTablesUi(printer, five.data(), 5, FontSaveFlags::kNone), 1);
    EXPECT_EQ(UserTable(5), (std::vector<std::u16string>{u"5", u"TT1a", u"Dev1a", u"TT2a", u"Dev2a", u"TT3a",
                                                         u"Dev3a", u"TT4a", u"Dev4a", u"TT5a", u"Dev5a"}));
    ASSERT_EQ(SaveFontTablesUi(printer, three.data(), 3, FontSaveFlags::kNone), 1);
    EXPECT_EQ(UserTable(5),
              (std::vector<std::u16string>{u"3", u"TT1b", u"Dev1b", u"TT2b", u"Dev2b", u"TT3b", u"Dev3b",
                                           u"<missing>", u"<missing>", u"<missing>", u"<missing>"}));
    ASSERT_EQ(SaveFontTablesUi(printer, nullptr, 0, FontSaveFlags::kNone), 1);
    EXPECT_EQ(UserTable(1), (std::vector<std::u16string>{u"0", u"<missing>", u"<missing>"}));
    EXPECT_EQ(SaveFontTablesUi(printer, nullptr, 2, FontSaveFlags::kNone), 0);
    EXPECT_EQ(SaveFontTablesUi(printer, five.data(), 4097, FontSaveFlags::kNone), 0);

    ASSERT_EQ(SaveFontTablesUi(printer, three.data(), 3, FontSaveFlags::kDefaultTable), 1);
    EXPECT_EQ(Data(u"DefFontTableNum"), std::string("\x03\x00", 2));
    EXPECT_EQ(DataText(u"TTFontDefTable3"), u"TT3b");
    EXPECT_EQ(DataText(u"DevFontDefTable3"), u"Dev3b");

    ASSERT_EQ(SaveFontTablesUi(printer, five.data(), 5, FontSaveFlags::kNone), 1);
    EXPECT_EQ(DeleteFontTableEntries(printer), 1);
    EXPECT_EQ(UserTable(5), (std::vector<std::u16string>{
                                u"0", u"<missing>", u"<missing>", u"<missing>", u"<missing>", u"<missing>",
                                u"<missing>", u"<missing>", u"<missing>", u"<missing>", u"<missing>"}));
}

// A write that fails part way never leaves a count that names entries which are not the new
// table's, nor the old table deleted without the new one in place.
TEST_F(PrinterDataUiTest, FontTableWriteFailureKeepsCountAndEntriesInStep) {
    AsAdministrator(true);
    const std::vector<BYTE> five = Table(5, u"a");
    const std::vector<BYTE> three = Table(3, u"b");
    // Writes of a 3-row save: 6 entries (1-6), the count (7), then the deletions of rows 4, 5.
    for (DWORD failing : {1u, 4u, 6u, 7u}) {
        SCOPED_TRACE(failing);
        ASSERT_EQ(SaveFontTablesUi(printer, five.data(), 5, FontSaveFlags::kNone), 1);
        GrynFailPrinterDataWriteAt(failing);
        EXPECT_EQ(SaveFontTablesUi(printer, three.data(), 3, FontSaveFlags::kNone), 0);
        GrynFailPrinterDataWriteAt(0);
        // The old count stands, and every entry it names is there.
        const std::vector<std::u16string> table = UserTable(5);
        EXPECT_EQ(table[0], u"5");
        for (std::size_t i = 1; i < table.size(); ++i) {
            EXPECT_NE(table[i], u"<missing>") << i;
        }
    }
    // A failure among the deletions of the stale entries leaves the new count, with every entry
    // it names in place (a stale one beyond it may stay).
    ASSERT_EQ(SaveFontTablesUi(printer, five.data(), 5, FontSaveFlags::kNone), 1);
    GrynFailPrinterDataWriteAt(8);
    SaveFontTablesUi(printer, three.data(), 3, FontSaveFlags::kNone);
    GrynFailPrinterDataWriteAt(0);
    const std::vector<std::u16string> table = UserTable(3);
    EXPECT_EQ(table,
              (std::vector<std::u16string>{u"3", u"TT1b", u"Dev1b", u"TT2b", u"Dev2b", u"TT3b", u"Dev3b"}));
    // The deletion of the whole table: its count goes first.
    GrynFailPrinterDataWriteAt(2);
    EXPECT_EQ(DeleteFontTableEntries(printer), 1);
    GrynFailPrinterDataWriteAt(0);
    EXPECT_EQ(UserTable(1)[0], u"0");
}

// The default table into the context: absent, zero, present and unreadable.
TEST_F(PrinterDataUiTest, DefaultFontTableIntoTheContext) {
    EXPECT_EQ(LoadDefaultFontTable(printer, context), 1);
    EXPECT_EQ(SettingsFontSubstCount(context), 0);
    AsAdministrator(true);
    EXPECT_EQ(EnsureDefaultFontTable(printer, context), 1);
    const std::vector<BYTE> three = Table(3, u"d");
    ASSERT_EQ(SaveFontTablesUi(printer, three.data(), 3, FontSaveFlags::kDefaultTable), 1);
    // Present: EnsureDefaultFontTable leaves it alone.
    EXPECT_EQ(EnsureDefaultFontTable(printer, context), 1);
    EXPECT_EQ(Data(u"DefFontTableNum"), std::string("\x03\x00", 2));
    EXPECT_EQ(LoadDefaultFontTable(printer, context), 1);
    ASSERT_EQ(SettingsFontSubstCount(context), 3);
    const WCHAR* trueType = nullptr;
    const WCHAR* device = nullptr;
    ASSERT_EQ(SettingsFontSubst(context, 2, &trueType, &device), 1);
    EXPECT_EQ(std::u16string(trueType), u"TT3d");
    EXPECT_EQ(std::u16string(device), u"Dev3d");
    // A count that names an entry which cannot be read: 0, and the context has no table.
    ASSERT_EQ(DeletePrinterDataW(printer, u"TTFontDefTable2"), ERROR_SUCCESS);
    EXPECT_EQ(LoadDefaultFontTable(printer, context), 0);
    EXPECT_EQ(SettingsFontSubstCount(context), 0);
    const std::int16_t zero = 0;
    ASSERT_EQ(SetPrinterDataW(printer, u"DefFontTableNum", REG_BINARY,
                              reinterpret_cast<LPBYTE>(const_cast<std::int16_t*>(&zero)), 2),
              ERROR_SUCCESS);
    EXPECT_EQ(LoadDefaultFontTable(printer, context), 1);
    EXPECT_EQ(SettingsFontSubstCount(context), 0);
}

// Fields under their dictionary names, the device-settings saves and the small readers.
TEST_F(PrinterDataUiTest, FieldsByDictionaryNameAndDeviceSettings) {
    AsAdministrator(true);
    FieldDescriptor* owner = FindField(context, FieldId::vdmOwnerName);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(SetFieldText(context, owner, u"Owner One"), nullptr);
    EXPECT_EQ(SaveFieldByAltNameData(printer, context, owner), 1);
    EXPECT_NE(Data(u"vdmOwnerName"), "<missing>");
    ASSERT_NE(SetFieldText(context, owner, u"Changed"), nullptr);
    EXPECT_EQ(LoadFieldByAltName(printer, context, owner), 1);
    WCHAR text[40] = {};
    GetFieldText(context, owner, text, 40);
    EXPECT_EQ(std::u16string(text), u"Owner One");
    EXPECT_EQ(LoadFieldByAltName(printer, context, nullptr), 0);
    EXPECT_EQ(SaveFieldByAltNameData(printer, context, nullptr), 0);

    EXPECT_EQ(SaveDefaultDeviceSettingsToPrinterData(printer, context), 1);
    EXPECT_NE(Data(u"DeviceFontNum"), "<missing>");
    EXPECT_EQ(SaveDeviceSettingsToPrinterData(printer, context), 1);

    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    EXPECT_EQ(HasPrinterDevmode(printer), reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode ? 1 : 0);
    EXPECT_EQ(WritePermission(printer, nullptr, 4), 0);
    const std::uint64_t wide = 7;
    EXPECT_EQ(WritePermission(printer, &wide, 8), 0);
}

} // namespace
