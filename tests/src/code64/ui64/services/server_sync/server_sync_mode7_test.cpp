// The full synchronisation of a new connection (mode 7) end to end against the scripted service,
// and the service's hostile answers: names that would leave the printer's copy folder and sizes
// beyond reason are refused, and nothing is written outside the data folders.
#include "server_sync/server_sync.h"
#include "server_sync/server_sync_binding.h"
#include "server_sync_fixture.h"

#include "printer_data/safe_paths.h"

#include "names/field_dictionary.h"
#include "platform/winspool.h"

using namespace gryn::ui;

namespace {

using gryn::test::ServerSyncTest;
using gryn::test::Utf8;

// Runs the mode-7 synchronisation against a scripted service library and checks both sides of it.
// A test writes a script holding the server's files and answers, starts the synchronisation (or
// only its fetch or path step), then compares the recorded calls with the files in the printer's
// copy folder and the values in printer data. The fixture works out the INI's name and the copy
// folder once, since scripts and expectations are built from both. The call log outlives a run, so
// a test that runs several cases clears it before each.
class Mode7Test : public ServerSyncTest {
  protected:
    void SetUp() override {
        ServerSyncTest::SetUp();
        ServiceAvailable();
        // Comes after ServiceAvailable because its registry step ends by dropping administrator
        // rights, and the printer-data markers are to be written with them.
        AsAdministrator(true);
        const std::u16string ini = ContextIniPath(context);
        // Script and local copy both use this bare name, because the server's settings INI is
        // named like the user's own.
        iniName = ini.substr(ini.rfind(u'\\') + 1);
        // The user's data folder, as the user's first use leaves it.
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
        WCHAR folder[MAX_PATH] = {};
        ASSERT_EQ(PrinterCopyFolder(context, folder), 1);
        copyFolder = folder;
        // Later expectations build paths from the raw printer name, which holds only while
        // cleaning the name for the folder changes nothing.
        ASSERT_EQ(copyFolder, u"C:\\_gryn\\" + machine.Printer().name);
    }

    // A server with the device-query INI, the printer's settings INI listing the presets and
    // quality sets, their files and one printer-data value.
    std::string ServerScript(const std::string& presetList, const std::string& extra = "") const {
        // The list text lands inside the settings INI's section and is followed directly by "end",
        // so it must be empty or finish with a newline. The extra text follows the last file block
        // and can therefore add directives such as data, fail, size or another file.
        return "kind 18\n"
               "name \\\\server\\GRYN-S\n"
               "os 6 2\n"
               "file %SystemDrive%\\_gryn\\PRNCM171.ini\n"
               "[\\\\server\\GRYN-S]\n"
               "BidiFlag=1\n"
               "end\n"
               "file %SystemDrive%\\_gryn\\" +
               Utf8(iniName) +
               "\n"
               "[\\\\server\\GRYN-S]\n" +
               presetList +
               "end\n"
               "file D:\\lists\\user0001.vst\n"
               "[x]\n"
               "setname=Server preset\n"
               "end\n"
               "file D:\\lists\\fine.vsq\n"
               "[x]\n"
               "qualityname=Fine\n"
               "end\n" +
               extra;
    }
    // Both D:\lists paths match file blocks in ServerScript, so a run with these lists finds each
    // file it asks for.
    static std::string Lists() {
        return "Count=1\n"
               "PresetList0=D:\\lists\\user0001.vst\n"
               "PresetList0Name=Server preset\n"
               "QualityCount=1\n"
               "QualityList0=D:\\lists\\fine.vsq\n"
               "QualityList0Name=Fine\n";
    }
    // The fetched copy carries the DscomFlg marker; the user's own INI has the same file name but
    // another folder.
    std::u16string ServerIniCopy() const { return copyFolder + u"\\" + iniName; }

    std::u16string iniName;
    std::u16string copyFolder;
};

TEST_F(Mode7Test, FetchesTheServerFilesCopiesThePrinterDataAndMarksTheConnection) {
    // A value of the device settings, and one of a size the field does not have.
    Script(ServerScript(Lists(), "data Tray1 53657276657220747261790000000000AA\ndata Tray2 41414141\n"));
    // Enters through the mode check, while the other tests call the mode-7 function or one of its
    // steps directly.
    ASSERT_EQ(CheckServerSyncMode(7, context), 1);

    // The four size-and-fetch pairs are the device-query INI, the settings INI, the preset and the
    // quality set, in that order. The settings INI has to come before the last two, as it lists
    // them.
    const std::vector<std::string> expected = {
        "VMGetServerType",  "VMSaveInformationClear",  "VMPrintConfigConnectEx",
        "VMClientOSType",   "VMRegFileGetSize",        "VMGetDataFile",
        "VMRegFileGetSize", "VMGetDataFile",           "VMRegFileGetSize",
        "VMGetDataFile",    "VMRegFileGetSize",        "VMGetDataFile",
        "<printer data>",   "VMPrintConfigDisConnect", "VMSetDevmode"};
    EXPECT_EQ(CallNames(), expected);
    // CallNames folds a run of printer-data calls into one entry, so indexes agree with the raw
    // list only up to that run. Calls after it are addressed from the end.
    const std::vector<std::string> calls = Calls();
    const std::string printerName = Utf8(machine.Printer().name);
    EXPECT_EQ(calls[1], "VMSaveInformationClear\t" + printerName + "\t18");
    EXPECT_EQ(calls[2], "VMPrintConfigConnectEx\t18\tserver");
    // The files go into the printer's copy folder, named with the drive left to the service.
    const std::string local = "%SystemDrive%\\_gryn\\" + printerName + "\\";
    // The closing 31 equals the length of the CRLF text checked below: 17 + 2 for the section line
    // and 10 + 2 for BidiFlag=1.
    EXPECT_EQ(calls[5], "VMGetDataFile\t1511456769\t18\t%SystemDrive%\\_gryn\\PRNCM171.ini\t" + local +
                            "PRNCM171.ini\t0\t0\t31");
    EXPECT_EQ(calls[4], "VMRegFileGetSize\t1511456769\t18\t%SystemDrive%\\_gryn\\PRNCM171.ini\t1\t(null)");
    // Index 9 is the third fetch, the preset. Its trailing numbers are cut off, so only source and
    // target are compared.
    EXPECT_EQ(calls[9].substr(0, calls[9].find("\t0\t0")),
              "VMGetDataFile\t1511456769\t18\tD:\\lists\\user0001.vst\t" + local + "user0001.vst");
    EXPECT_EQ(calls[calls.size() - 2], "VMPrintConfigDisConnect\t1511456769\tconnection\t18");
    EXPECT_EQ(calls.back(), "VMSetDevmode\t18\t" + printerName + "\t" + Utf8(ContextDriverDir(context)) +
                                "PRNDV130.DLL\tDrvConvertDevMode\t0\t0");
    // Every printer-data call names the server's printer in 8-bit and the key.
    for (const std::string& call : calls) {
        if (call.rfind("VMGetPrinterDataSize", 0) == 0) {
            EXPECT_NE(call.find("\t1511456769\t18\t\\\\server\\GRYN-S\tPrinterDriverData\t"),
                      std::string::npos)
                << call;
        }
    }

    // The script's lines end in LF, yet the copies hold CRLF.
    EXPECT_EQ(FileBytes(copyFolder + u"\\PRNCM171.ini"), "[\\\\server\\GRYN-S]\r\nBidiFlag=1\r\n");
    EXPECT_EQ(FileBytes(copyFolder + u"\\user0001.vst"), "[x]\r\nsetname=Server preset\r\n");
    EXPECT_EQ(FileBytes(copyFolder + u"\\fine.vsq"), "[x]\r\nqualityname=Fine\r\n");
    // At 1 the copy still waits for its import; the refresh of the user's lists moves it to 2 and
    // then skips it.
    EXPECT_EQ(Ini(ServerIniCopy(), u"dscom", u"DscomFlg"), u"1");
    EXPECT_EQ(Data(u"DscomConnection"), Dword(1));
    EXPECT_EQ(Data(u"DscomIni"), Dword(1));
    EXPECT_EQ(Data(u"PresetRefresh"), Dword(1));
    // The explicit length keeps the embedded zeros: 11 characters, 5 zeros and the final AA byte
    // make 17, exactly the scripted bytes.
    EXPECT_EQ(Data(u"Tray1"), std::string("Server tray\0\0\0\0\0\xAA", 17));
    EXPECT_EQ(Data(u"Tray2"), "<missing>");
    WCHAR tray[40] = {};
    // Read as text, the field ends at the first zero, so the padding and the AA byte do not show.
    GetFieldText(context, FieldId::wdmPrintPostTray1Name, tray, 40);
    EXPECT_EQ(std::u16string(tray), u"Server tray");
    EXPECT_EQ(Ini(ContextIniPath(context), machine.Printer().name, u"PresetRefresh"), u"1");

    // A connected printer returns at once.
    ClearCalls();
    EXPECT_EQ(SyncServerConfigMode7(context), 1);
    // Not even VMGetServerType, the first call of a full run, is repeated.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(Mode7Test, AFailingStepEndsTheSynchronisationAndAMadeConnectionIsClosed) {
    struct Case {
        const char* fail;
        std::string last; // the last call made
        bool disconnected;
    };
    // A failed connect leaves nothing to close. The next three fail while connected, so the
    // disconnect is still made and comes last. A failing disconnect stops the run before
    // VMSetDevmode, which itself runs only after the connection is closed.
    const Case cases[] = {
        {"VMPrintConfigConnectEx", "VMPrintConfigConnectEx", false},
        {"VMClientOSType", "VMPrintConfigDisConnect", true},
        {"VMGetDataFile", "VMPrintConfigDisConnect", true},
        {"VMRegFileGetSize", "VMPrintConfigDisConnect", true},
        {"VMPrintConfigDisConnect", "VMPrintConfigDisConnect", true},
        {"VMSetDevmode", "VMSetDevmode", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        Script(ServerScript(Lists(), std::string("fail ") + c.fail + " 5\n"));
        ClearCalls();
        EXPECT_EQ(SyncServerConfigMode7(context), 0);
        const std::vector<std::string> names = CallNames();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), c.last);
        EXPECT_EQ(std::count(names.begin(), names.end(), "VMPrintConfigDisConnect"), c.disconnected ? 1 : 0);
        // A marker left behind would also make the next case return at once as already connected,
        // with no calls to check.
        EXPECT_EQ(Data(u"DscomConnection"), "<missing>");
        EXPECT_EQ(Data(u"DscomIni"), "<missing>");
    }
}

// Calls the fetch step alone, so the test itself must connect and fill in the handle, kind and
// client system that the full synchronisation would otherwise supply.
TEST_F(Mode7Test, TheServerTemplateFollowsTheClientSystem) {
    struct Case {
        const char* os;
        std::string server;
    };
    const Case cases[] = {
        {"6 2", "%SystemDrive%\\_gryn\\"}, {"4 2", "%SystemRoot%\\"}, {"4 1", "%SystemRoot%\\"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.os);
        const std::string ini = Utf8(iniName);
        // The files exist only under the expected folder, and the settings INI lists nothing, so
        // exactly two fetches are due.
        Script(std::string("kind 18\nos ") + c.os + "\nfile " + c.server + "PRNCM171.ini\n[a]\nend\nfile " +
               c.server + ini + "\n[b]\nend\n");
        ClearCalls();
        ServiceBinding binding{};
        ASSERT_EQ(BindServiceLibrary(&binding, context), 1);
        DWORD extra = 0;
        ASSERT_EQ(binding.VMPrintConfigConnectEx(18, &binding.handle, binding.connection,
                                                 binding.identification, &extra),
                  0u);
        binding.kind = 18;
        ASSERT_EQ(binding.VMClientOSType(binding.handle, 18, &binding.client), 0u);
        EXPECT_EQ(FetchServerFilesMode7(&binding, context), 1);
        UnbindServiceLibrary(&binding);
        std::vector<std::string> fetched;
        for (const std::string& call : Calls()) {
            if (call.rfind("VMGetDataFile", 0) == 0) {
                fetched.push_back(call.substr(0, call.find("\t%SystemDrive%\\_gryn\\G")));
            }
        }
        EXPECT_EQ(fetched,
                  (std::vector<std::string>{"VMGetDataFile\t1511456769\t18\t" + c.server + "PRNCM171.ini",
                                            "VMGetDataFile\t1511456769\t18\t" + c.server + ini}));
    }
}

TEST_F(Mode7Test, AServerWithoutTheDeviceQueryIniLeavesAnEmptyLocalOne) {
    // The old content shows that the local file is really emptied: an untouched file would keep
    // its text, and a deleted one would read as "<missing>".
    ASSERT_TRUE(
        machine.WriteHostFile(machine.Host(copyFolder + u"\\PRNCM171.ini"), "[old]\r\nBidiFlag=1\r\n"));
    Script("kind 18\nfile %SystemDrive%\\_gryn\\" + Utf8(iniName) + "\n[\\\\server\\GRYN]\nend\n");
    EXPECT_EQ(SyncServerConfigMode7(context), 1);
    EXPECT_EQ(FileBytes(copyFolder + u"\\PRNCM171.ini"), "");
    const std::vector<std::string> names = CallNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "VMGetDataFile"), 1)
        << "only the settings INI is fetched";
}

TEST_F(Mode7Test, AListEntryWithoutABackslashEndsTheFetchOfBothListsWithSuccess) {
    Script(ServerScript("Count=2\nPresetList0=D:\\lists\\user0001.vst\nPresetList1=plain.vst\n"
                        "QualityCount=1\nQualityList0=D:\\lists\\fine.vsq\n"));
    EXPECT_EQ(SyncServerConfigMode7(context), 1);
    const std::vector<std::string> names = CallNames();
    // Three fetches are the two INIs and user0001.vst. The entry plain.vst then ends the work
    // before the quality list is reached.
    EXPECT_EQ(std::count(names.begin(), names.end(), "VMGetDataFile"), 3) << "no quality set fetched";
    EXPECT_EQ(FileBytes(copyFolder + u"\\fine.vsq"), "<missing>");
}

TEST_F(Mode7Test, APrinterNameWithPathCharactersGetsAFolderWithoutThem) {
    SetContextPrinterName(context, u"Office/Floor?2:a");
    WCHAR folder[MAX_PATH] = {};
    ASSERT_EQ(PrinterCopyFolder(context, folder), 1);
    // The characters / ? and : are dropped rather than replaced.
    EXPECT_EQ(std::u16string(folder), u"C:\\_gryn\\OfficeFloor2a");
    // Names that clean to nothing or to a name no folder may bear give no folder.
    for (const char16_t* name : {u"/?*", u"..", u"CON", u"a."}) {
        SetContextPrinterName(context, name);
        // Filled beforehand so that the check for an empty path proves the failing call cleared
        // it.
        WCHAR path[MAX_PATH] = {u'x'};
        EXPECT_EQ(PrinterCopyFile(context, u"PRNCM171.ini", path, false), 0) << Utf8(name);
        EXPECT_EQ(path[0], 0);
    }
}

TEST_F(Mode7Test, HostileNamesAndSizesAreRefusedAndNothingIsWrittenOutsideTheDataFolders) {
    struct Case {
        const char* what;
        std::string lists;
        std::string extra;
    };
    // The first seven cases fail on the name after the last backslash, the last two on the
    // reported size of an otherwise valid file. In the climb case that name is
    // "../../../../x.vsd", since only backslashes separate here. The INI case would land on the
    // settings INI's own copy.
    const Case cases[] = {
        {"a drive path without a file name", "Count=1\nPresetList0=C:\\x\n", ""},
        {"a device name", "Count=1\nPresetList0=D:\\lists\\CON\n", ""},
        {"a device name with an extension", "Count=1\nPresetList0=D:\\lists\\CON.vst\n", ""},
        {"a forward-slash climb", "Count=1\nPresetList0=D:\\lists\\../../../x.vsd\n", ""},
        {"a stream", "Count=1\nPresetList0=D:\\lists\\x.vsd:evil\n", ""},
        {"the parent folder", "Count=1\nPresetList0=D:\\lists\\..\n", ""},
        {"an INI in place of a settings file", "Count=1\nPresetList0=D:\\lists\\" + Utf8(iniName) + "\n", ""},
        {"a huge device-query INI", Lists(), "size %SystemDrive%\\_gryn\\PRNCM171.ini 4294967295\n"},
        {"a huge preset", Lists(), "size D:\\lists\\user0001.vst 2147483648\n"},
    };
    // Taken before the first attempt, so whatever the cases add can be told apart afterwards.
    const auto before = AllFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(ServerScript(c.lists, c.extra));
        ClearCalls();
        // Without this, a refusal recorded by an earlier case would satisfy the check below.
        ClearRefusedPaths();
        EXPECT_EQ(SyncServerConfigMode7(context), 0);
        EXPECT_NE(LastPathRefusal().reason, PathRefusalReason::kNone);
        EXPECT_EQ(Data(u"DscomConnection"), "<missing>");
        const std::vector<std::string> names = CallNames();
        EXPECT_EQ(names.back(), "VMPrintConfigDisConnect");
        for (const std::string& call : Calls()) {
            // The size query may appear in the log, but no fetch may carry the oversized value as
            // its last argument. A tab and ten digits make the 11 characters.
            const bool huge =
                call.size() > 11 && (call.ends_with("\t4294967295") || call.ends_with("\t2147483648"));
            EXPECT_FALSE(call.starts_with("VMGetDataFile") && huge) << call;
        }
    }
    // Every file the attempts left lies in the printer's copy folder (or is the service's log).
    const std::string copies = machine.Host(copyFolder);
    for (const std::string& file : AllFiles()) {
        if (std::find(before.begin(), before.end(), file) != before.end() || file == "zivuvira.log" ||
            file == "zivuvira.txt") {
            continue;
        }
        const std::string host = machine.Root() + "/" + file;
        // The slash after the folder keeps a sibling whose name merely begins like the copy folder
        // from passing.
        EXPECT_EQ(host.rfind(copies + "/", 0), 0u) << file;
    }
}

TEST_F(Mode7Test, AClimbInTheServerPathKeepsOnlyTheFileNameInTheCopyFolder) {
    Script(ServerScript("Count=1\nPresetList0=..\\..\\x.vsd\n", "file ..\\..\\x.vsd\n[x]\nend\n"));
    EXPECT_EQ(SyncServerConfigMode7(context), 1);
    EXPECT_EQ(FileBytes(copyFolder + u"\\x.vsd"), "[x]\r\n");
    EXPECT_EQ(FileBytes(u"C:\\x.vsd"), "<missing>");
    const std::vector<std::string> calls = Calls();
    // The service still gets the server path unchanged as the source; only the local target is
    // reduced to the text after the last backslash.
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& call) {
                               return call.starts_with("VMGetDataFile") &&
                                      call.find("\t..\\..\\x.vsd\t%SystemDrive%\\_gryn\\") !=
                                          std::string::npos;
                           }),
              calls.end());
}

} // namespace
