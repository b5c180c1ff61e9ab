// The data folders of the user-interface library: the shared folder found from printer data, the
// registry or the system drive; created hidden with the Administrators owner and the Everyone
// DACL (compared with what the file system records); secured with the files directly in it;
// removed without following links or touching other files; the recursive delete, the INI write
// that keeps its time, the profile and LocalAppDataLow folders.
#include "printer_data/data_folders.h"

#include "data_folder_fixture.h"

#include "platform/winmodule.h"

#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::DataFolderTest;

// The tests judge the folder functions by their return value and by what they leave behind:
// attributes, owner and ACEs read back, surviving files and the refused paths. Printer data and
// the registry steer which folder counts as the data folder, and moving it away from C:\_gryn is
// what makes deleting that folder possible. Because those setters clear the process identity,
// tests pick the administrator or a plain user afterwards where ownership matters. TakeRefused
// empties its list, so its place in a test decides which refusals it covers.
class DataFoldersTest : public DataFolderTest {
  protected:
    // The descriptor parts every data folder gets.
    Security::Ace EveryoneAce(BYTE flags) const {
        // Sid(1, {0}) is S-1-1-0, Everyone. Only the flags vary, as they tell an ACE set on the
        // object from an inherited one.
        return Security::Ace{ACCESS_ALLOWED_ACE_TYPE, flags, 0x1F01FF, Sid(1, {0})};
    }
    // S-1-5-32-544, the built-in Administrators group.
    std::vector<BYTE> Administrators() const { return Sid(5, {32, 544}); }
};

// Fills in nothing but the server name, which is how the lookup tells a connection from a local
// printer, and checks that the returned length leaves out the terminator.
std::u16string SharedOfInfo(HANDLE printer, bool connection) {
    PRINTER_INFO_2W info{};
    WCHAR server[] = u"\\\\PRINTSRV";
    info.pServerName = connection ? server : nullptr;
    WCHAR buffer[260] = {};
    const int n = SharedDataDirOfInfo(buffer, 260, printer, &info);
    EXPECT_EQ(static_cast<std::size_t>(n), std::u16string(buffer).size());
    return buffer;
}

TEST_F(DataFoldersTest, SharedFolderFromPrinterDataRegistryOrSystemDrive) {
    WCHAR buffer[260];
    EXPECT_EQ(DefaultDataDir(buffer, 260), 8);
    EXPECT_EQ(std::u16string(buffer), u"C:\\_gryn");
    // C:\_gryn has 8 characters and needs a ninth place for the terminator, so a capacity of 8
    // yields 0.
    EXPECT_EQ(DefaultDataDir(buffer, 8), 0) << "does not fit";
    EXPECT_EQ(SharedOfInfo(printer, false), u"C:\\_gryn");

    // The client folder must exist to be taken; the _gryn folder joined to it need not.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Client", nullptr));
    SetPrinterString(u"_GRYNDirectoryClient", u"C:\\Client");
    EXPECT_EQ(SharedOfInfo(printer, true), u"C:\\Client\\_gryn") << "a connection";
    EXPECT_EQ(SharedOfInfo(printer, false), u"C:\\_gryn") << "a local printer ignores it";
    SetPrinterString(u"_GRYNDirectoryClient", u"C:\\Missing");
    // C:\Data does not exist, yet the value is taken: the lookup of a registry value does not ask
    // for the folder.
    SetDriverRegistryValue(u"_GRYNDirectory", u"C:\\Data\\_gryn");
    EXPECT_EQ(SharedOfInfo(printer, true), u"C:\\Data\\_gryn") << "a missing client folder: the registry";
    SetDriverRegistryValue(u"_GRYNDirectory", u"");
    EXPECT_EQ(SharedOfInfo(printer, true), u"C:\\_gryn") << "present but empty counts as absent";
    // Missing folders and empty values are passed over without a refusal. The list must be empty
    // here for the exact comparison further down.
    EXPECT_TRUE(TakeRefused().empty());

    // Values that would make another folder a data folder are refused, reported and passed over.
    PlantLink(u"C:\\Linked", outside / "dir");
    // In order: a folder not named _gryn, a climb through "..", a link on the way, a device name,
    // a network share and a relative path.
    const std::u16string hostile[] = {u"C:\\Windows\\system32",    u"C:\\_gryn\\..\\Windows\\_gryn",
                                      u"C:\\Linked\\_gryn",        u"C:\\CON\\_gryn",
                                      u"\\\\server\\share\\_gryn", u"relative\\_gryn"};
    for (const std::u16string& value : hostile) {
        SetDriverRegistryValue(u"_GRYNDirectory", value);
        EXPECT_EQ(SharedOfInfo(printer, false), u"C:\\_gryn") << gryn::test::Utf8(value);
    }
    // Expects exactly one refusal per lookup, in the order of the calls, with the value as it was
    // written.
    EXPECT_EQ(TakeRefused(), std::vector<std::u16string>(std::begin(hostile), std::end(hostile)));
    // Without this the last hostile value would still stand in the registry and add a refusal of
    // its own to the next check.
    SetDriverRegistryValue(u"_GRYNDirectory", u"");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Client2", nullptr));
    PlantLink(u"C:\\Client2\\_gryn", outside / "dir");
    // Client2 itself is a real folder; the link is the _gryn inside it, so the path has to be
    // checked after the join.
    SetPrinterString(u"_GRYNDirectoryClient", u"C:\\Client2");
    EXPECT_EQ(SharedOfInfo(printer, true), u"C:\\_gryn") << "a client folder that is a link";
    EXPECT_EQ(TakeRefused(), std::vector<std::u16string>{u"C:\\Client2\\_gryn"});
}

TEST_F(DataFoldersTest, CreateDataFolderRecordsHiddenOwnerAndEveryoneAcl) {
    // SetUp has made the folder already, without the hidden attribute, so it must go before its
    // creation can be tested.
    ASSERT_TRUE(RemoveDirectoryW(u"C:\\_gryn"));
    gryn::machine::SetProcessIdentity(u"admin", true);
    EXPECT_EQ(CreateDataFolder(printer), 1);
    EXPECT_EQ(GetFileAttributesW(u"C:\\_gryn"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    const Security folder = SecurityOf(u"C:\\_gryn");
    EXPECT_EQ(folder.owner, Administrators());
    // The two inherit flags pass the ACE on to files and to subfolders made in the folder.
    EXPECT_EQ(folder.aces,
              std::vector<Security::Ace>{EveryoneAce(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)});
    // What is made in it later inherits the ACE; it gets no owner of its own.
    gryn::machine::SetProcessIdentity(u"plain", false);
    ASSERT_TRUE(Write(u"C:\\_gryn\\user.vsd", "u"));
    const Security file = SecurityOf(u"C:\\_gryn\\user.vsd");
    EXPECT_TRUE(file.owner.empty());
    EXPECT_EQ(file.aces, std::vector<Security::Ace>{EveryoneAce(INHERITED_ACE)});
    // Again on the existing folder, as a plain user: 1; the owner cannot change, the rest holds.
    EXPECT_EQ(CreateDataFolder(printer), 1);
    EXPECT_EQ(SecurityOf(u"C:\\_gryn").owner, Administrators());
    // Without a printer the function works on the machine's shared folder, here the same C:\_gryn.
    EXPECT_EQ(CreateDataFolderOf(nullptr), 1) << "the machine's shared folder";
}

TEST_F(DataFoldersTest, CreateDataFolderAsPlainUserLeavesTheOwnerUnset) {
    gryn::machine::SetProcessIdentity(u"plain", false);
    // The folder exists from SetUp, so this call only secures it, and the result is 1 although the
    // owner could not be written.
    EXPECT_EQ(CreateDataFolder(printer), 1);
    const Security folder = SecurityOf(u"C:\\_gryn");
    EXPECT_TRUE(folder.owner.empty()) << "the owner write fails quietly";
    EXPECT_EQ(folder.aces,
              std::vector<Security::Ace>{EveryoneAce(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)});
    // C:\Data was never made, and a missing parent is not created along with the data folder.
    SetDriverRegistryValue(u"_GRYNDirectory", u"C:\\Data\\_gryn");
    EXPECT_EQ(CreateDataFolder(printer), 0) << "its parent is missing";
    EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\_gryn"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DataFoldersTest, SecureDataFolderChangesTheFilesDirectlyInIt) {
    ASSERT_TRUE(Write(u"C:\\_gryn\\PRNCM171.ini", "[a]\r\n"));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\sub", nullptr));
    ASSERT_TRUE(Write(u"C:\\_gryn\\sub\\deep.vsd", "d"));
    gryn::machine::SetProcessIdentity(u"admin", true);
    EXPECT_EQ(SecureDataFolder(printer), 1);
    // The folder and the file directly in it get this ACE themselves. The subfolder and deep.vsd
    // existed before the call, so their inherited ACE shows the new DACL being passed down to
    // existing entries.
    const std::vector<Security::Ace> own{EveryoneAce(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)};
    const std::vector<Security::Ace> inherited{EveryoneAce(INHERITED_ACE)};
    const struct {
        const char16_t* path;
        bool ownDescriptor;
    } cases[] = {{u"C:\\_gryn", true},
                 {u"C:\\_gryn\\PRNCM171.ini", true},
                 {u"C:\\_gryn\\sub", false},
                 {u"C:\\_gryn\\sub\\deep.vsd", false}};
    for (const auto& c : cases) {
        const Security s = SecurityOf(c.path);
        // An empty owner proves that the entry got no descriptor of its own, only what it
        // inherits.
        EXPECT_EQ(s.owner, c.ownDescriptor ? Administrators() : std::vector<BYTE>{})
            << gryn::test::Utf8(c.path);
        EXPECT_EQ(s.aces, c.ownDescriptor ? own : inherited) << gryn::test::Utf8(c.path);
    }
    EXPECT_EQ(ResetDataFolderSecurity(nullptr), 1);
    SetDriverRegistryValue(u"_GRYNDirectory", u"C:\\Windows\\system32");
    EXPECT_EQ(SecureDataFolder(printer), 0) << "a system folder is never made a data folder";
    // No ACEs and, below, unchanged attributes show that the refusal comes before anything is
    // written to the folder.
    EXPECT_TRUE(SecurityOf(u"C:\\Windows\\system32").aces.empty());
    EXPECT_EQ(CreateDataFolder(printer), 0);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\system32"), FILE_ATTRIBUTE_DIRECTORY);
    // One refusal from SecureDataFolder and one from CreateDataFolder.
    EXPECT_EQ(TakeRefused(), std::vector<std::u16string>(2, u"C:\\Windows\\system32"));
}

TEST_F(DataFoldersTest, SetFolderSecurityFlagsReachEntriesSubfoldersAndWalks) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\f", nullptr));
    ASSERT_TRUE(Write(u"C:\\_gryn\\f\\a.vsd", "a"));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\f\\sub", nullptr));
    ASSERT_TRUE(Write(u"C:\\_gryn\\f\\sub\\b.vsd", "b"));
    PlantLink(u"C:\\_gryn\\f\\link", outside / "dir");
    gryn::machine::SetProcessIdentity(u"admin", true);
    // Flags 2 and 4: subfolders get it and are walked; a link is passed over.
    EXPECT_EQ(SetFolderOwner(u"C:\\_gryn\\f", kFolderSubfolders | kFolderWalk), 1);
    // b.vsd is reached only because the walk enters sub; a.vsd lies directly in the folder.
    for (const char16_t* path :
         {u"C:\\_gryn\\f", u"C:\\_gryn\\f\\a.vsd", u"C:\\_gryn\\f\\sub", u"C:\\_gryn\\f\\sub\\b.vsd"}) {
        EXPECT_EQ(SecurityOf(path).owner, Administrators()) << gryn::test::Utf8(path);
    }
    // Flag 4 alone walks into a subfolder without giving it the descriptor.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\g", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\g\\sub", nullptr));
    ASSERT_TRUE(Write(u"C:\\_gryn\\g\\sub\\c.vsd", "c"));
    EXPECT_EQ(SetFolderSecurity(u"C:\\_gryn\\g", kFolderWalk), 1);
    // The subfolder holds just what it inherits from g, while c.vsd inside it gets the ACE
    // directly: the walk flag acts on the files found, not on the folders passed through.
    EXPECT_EQ(SecurityOf(u"C:\\_gryn\\g\\sub").aces, std::vector<Security::Ace>{EveryoneAce(INHERITED_ACE)});
    EXPECT_EQ(SecurityOf(u"C:\\_gryn\\g\\sub\\c.vsd").aces,
              std::vector<Security::Ace>{EveryoneAce(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)});
}

TEST_F(DataFoldersTest, DescriptorsBuiltAsTheFoldersGetThem) {
    PSECURITY_DESCRIPTOR everyone = BuildEveryoneAcl();
    ASSERT_NE(everyone, nullptr);
    BOOL present = FALSE;
    // Starts as TRUE so that the FALSE expected below must have been written by the call.
    BOOL defaulted = TRUE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(everyone, &present, &dacl, &defaulted));
    EXPECT_TRUE(present);
    EXPECT_FALSE(defaulted);
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AclRevision, ACL_REVISION);
    EXPECT_EQ(dacl->AceCount, 1);
    // An 8-byte ACL header, 8 bytes of ACE before the SID, and a 12-byte SID (8 fixed bytes and
    // one 4-byte sub-authority) make 28.
    EXPECT_EQ(dacl->AclSize, 8 + 8 + 12) << "the ACE (SID + 8) and the header";
    FreeEveryoneAcl(everyone);

    PSECURITY_DESCRIPTOR owner = BuildAdministratorsOwner();
    ASSERT_NE(owner, nullptr);
    PSID sid = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorOwner(owner, &sid, &defaulted));
    EXPECT_FALSE(defaulted);
    // The SID is compared before the descriptor is freed, as it may lie in the descriptor's
    // memory.
    EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid)),
              Administrators());
    ASSERT_TRUE(GetSecurityDescriptorDacl(owner, &present, &dacl, &defaulted));
    // No DACL is present at all, which is not the same as a present null DACL, which would grant
    // everyone access.
    EXPECT_FALSE(present);
    FreeAdministratorsOwner(owner);
    // Both free functions must accept null.
    FreeEveryoneAcl(nullptr);
    FreeAdministratorsOwner(nullptr);
}

// The removal empties the default folder of the driver's own files only, never follows a link
// and never removes the folder the data now live in.
TEST_F(DataFoldersTest, RemoveDataFolderDeletesOnlyTheDriversOwnFiles) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\bundle", nullptr));
    ASSERT_TRUE(Write(u"C:\\_gryn\\PRNCM171.ini", "[a]\r\n"));
    ASSERT_TRUE(Write(u"C:\\_gryn\\preset1.vsd", "p"));
    ASSERT_TRUE(Write(u"C:\\_gryn\\bundle\\Vxxxxxx1.vsb", "b"));
    EXPECT_EQ(RemoveDataFolder(printer, nullptr), 0) << "the printer's data live there";
    EXPECT_TRUE(Exists(u"C:\\_gryn\\preset1.vsd"));
    // This folder is never created; its path lying under C:\_gryn is enough to stop the removal.
    SetDriverRegistryValue(u"_GRYNDirectory", u"C:\\_gryn\\moved\\_gryn");
    EXPECT_EQ(RemoveDataFolder(printer, nullptr), 0) << "nor inside it";
    EXPECT_TRUE(Exists(u"C:\\_gryn\\preset1.vsd"));

    // With the printer's data outside the default folder, the removal goes ahead from here on.
    SetDriverRegistryValue(u"_GRYNDirectory", u"C:\\Data\\_gryn");
    ASSERT_TRUE(Write(u"C:\\_gryn\\notes.doc", "someone else's"));
    PlantLink(u"C:\\_gryn\\link", outside / "dir");
    // The link has the same extension as the driver's preset files, so the name alone must not get
    // it deleted.
    PlantLink(u"C:\\_gryn\\victim.vsd", outside / "victim.vsd");
    // The result tells whether the folder itself went: it is 0 here although the driver's files
    // were deleted.
    EXPECT_EQ(RemoveDataFolder(printer, nullptr), 0) << "not empty afterwards";
    EXPECT_FALSE(Exists(u"C:\\_gryn\\PRNCM171.ini"));
    EXPECT_FALSE(Exists(u"C:\\_gryn\\preset1.vsd"));
    EXPECT_FALSE(Exists(u"C:\\_gryn\\bundle")) << "emptied and removed";
    EXPECT_TRUE(Exists(u"C:\\_gryn\\notes.doc"));
    EXPECT_TRUE(Exists(u"C:\\_gryn\\link"));
    EXPECT_TRUE(std::filesystem::exists(outside / "dir" / "inner.ini"));
    EXPECT_TRUE(std::filesystem::exists(outside / "victim.vsd"));

    ASSERT_TRUE(DeleteFileW(u"C:\\_gryn\\notes.doc"));
    // RemoveDirectoryW takes away the directory link itself, not its target.
    ASSERT_TRUE(RemoveDirectoryW(u"C:\\_gryn\\link"));
    ASSERT_TRUE(DeleteFileW(u"C:\\_gryn\\victim.vsd"));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\a", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\a\\b", nullptr));
    // Two levels down, to show that nested folders are emptied before they are removed.
    ASSERT_TRUE(Write(u"C:\\_gryn\\a\\b\\deep.tmp", "t"));
    EXPECT_EQ(RemoveDataFolder(printer, nullptr), 1);
    EXPECT_FALSE(Exists(u"C:\\_gryn"));
    EXPECT_EQ(RemoveDataFolder(printer, nullptr), 0) << "no folder";
}

// Another printer of the machine whose data live in the default folder keeps them there.
TEST_F(DataFoldersTest, RemoveDataFolderLeavesAnotherPrintersSettings) {
    gryn::machine::PrinterSetup setup;
    // The name starts with a server, and the other printer's folder comes from its client value,
    // as for a connection.
    setup.printerName = u"\\\\PRINTSRV\\Floor 2";
    setup.driverName = u"GRYN Other Driver";
    ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
    gryn::machine::SetProcessIdentity(u"admin", true);
    HANDLE other = nullptr;
    // Writing printer data needs more than the default access, so the handle is opened with full
    // access under the administrator identity.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(setup.printerName.data(), &other, &all));
    // Its data folder: "_gryn" inside a folder of the default folder.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\Floor2", nullptr));
    // The value names the parent only, since the lookup appends _gryn: the data folder becomes
    // C:\_gryn\Floor2\_gryn.
    std::u16string root = u"C:\\_gryn\\Floor2";
    ASSERT_EQ(SetPrinterDataW(other, u"_GRYNDirectoryClient", REG_SZ, reinterpret_cast<LPBYTE>(root.data()),
                              static_cast<DWORD>((root.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    gryn::machine::ClearProcessIdentity();
    // Moves the demo printer's data away, so that only the other printer can hold the default
    // folder back.
    SetDriverRegistryValue(u"_GRYNDirectory", u"C:\\Data\\_gryn");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\Floor2\\_gryn", nullptr));
    ASSERT_TRUE(Write(u"C:\\_gryn\\Floor2\\_gryn\\PRNCM171.ini", "[Floor 2]\r\n"));
    EXPECT_EQ(RemoveDataFolder(printer, nullptr), 0);
    EXPECT_EQ(Read(u"C:\\_gryn\\Floor2\\_gryn\\PRNCM171.ini"), "[Floor 2]\r\n");

    gryn::machine::SetProcessIdentity(u"admin", true);
    // Without its client value the other printer falls back to the registry folder C:\Data\_gryn,
    // so nothing lives under C:\_gryn any more.
    ASSERT_EQ(DeletePrinterDataW(other, u"_GRYNDirectoryClient"), ERROR_SUCCESS);
    gryn::machine::ClearProcessIdentity();
    ClosePrinter(other);
    EXPECT_EQ(RemoveDataFolder(printer, nullptr), 1) << "its data moved too";
    EXPECT_FALSE(Exists(u"C:\\_gryn"));
}

TEST_F(DataFoldersTest, DeleteFolderTreeKeepsReadOnlyFilesAndLinks) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\tree", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\tree\\sub", nullptr));
    ASSERT_TRUE(Write(u"C:\\_gryn\\tree\\a.doc", "a"));
    ASSERT_TRUE(Write(u"C:\\_gryn\\tree\\sub\\b.ini", "b"));
    ASSERT_TRUE(Write(u"C:\\_gryn\\tree\\ro.ini", "r"));
    ASSERT_TRUE(SetFileAttributesW(u"C:\\_gryn\\tree\\ro.ini", FILE_ATTRIBUTE_READONLY));
    PlantLink(u"C:\\_gryn\\tree\\link", outside / "dir");
    // Returns 1 although the read-only file and the link stay, so the result does not mean that
    // the tree is gone. Unlike RemoveDataFolder, it also deletes a .doc file.
    EXPECT_EQ(DeleteFolderTree(u"C:\\_gryn\\tree"), 1);
    EXPECT_FALSE(Exists(u"C:\\_gryn\\tree\\a.doc"));
    EXPECT_FALSE(Exists(u"C:\\_gryn\\tree\\sub"));
    EXPECT_TRUE(Exists(u"C:\\_gryn\\tree\\ro.ini"));
    EXPECT_TRUE(Exists(u"C:\\_gryn\\tree\\link"));
    EXPECT_TRUE(std::filesystem::exists(outside / "dir" / "inner.ini"));
    EXPECT_EQ(DeleteFolderTree(u"C:\\_gryn\\missing"), 0) << "cannot be searched";
    for (const char16_t* hostile : {u"C:\\Windows", u"C:\\_gryn\\..\\Windows", u"C:\\_gryn\\tree\\link",
                                    u"C:\\_gryn\\tree\\link\\sub", u"C:\\_gryn\\CON"}) {
        EXPECT_EQ(DeleteFolderTree(hostile), 0) << gryn::test::Utf8(hostile);
    }
    // One refusal for each hostile path; the missing folder before them also returned 0 but was
    // not reported as refused.
    EXPECT_EQ(TakeRefused().size(), 5u);
    EXPECT_TRUE(Exists(u"C:\\Windows\\system32"));
}

// The default folder is emptied only after every printer's settings moved out of it.
TEST_F(DataFoldersTest, DeleteFolderTreeLeavesTheDefaultFolderWhileSettingsLiveThere) {
    ASSERT_TRUE(Write(u"C:\\_gryn\\PRNCM171.ini", "[a]\r\n"));
    // The cast gives both list elements the type HANDLE, without which the list's type could not
    // be deduced.
    for (HANDLE who : {printer, static_cast<HANDLE>(nullptr)}) {
        EXPECT_EQ(DeleteFolderTree(u"C:\\_gryn", who), 0);
        // A trailing backslash must not make the default folder pass for another one.
        EXPECT_EQ(DeleteFolderTree(u"C:\\_gryn\\", who), 0);
    }
    // Two handles times two spellings of the path.
    EXPECT_EQ(TakeRefused().size(), 4u);
    EXPECT_TRUE(Exists(u"C:\\_gryn\\PRNCM171.ini"));

    SetDriverRegistryValue(u"_GRYNDirectory", u"C:\\Data\\_gryn");
    EXPECT_EQ(DeleteFolderTree(u"C:\\_gryn", printer), 1);
    EXPECT_FALSE(Exists(u"C:\\_gryn\\PRNCM171.ini"));
}

TEST_F(DataFoldersTest, IniWriteStringKeepTimeKeepsTheLastWriteTime) {
    const std::u16string ini = u"C:\\_gryn\\GRYN.ini";
    ASSERT_TRUE(Write(ini, "[Install]\r\nGRYNDirectory=C:\\\r\nOther=1\r\n"));
    SetWriteTime(ini, 500);
    const ULONGLONG before = WriteTime(ini);
    // A null value deletes the key, so the file's content changes while its time must not.
    EXPECT_TRUE(IniWriteStringKeepTime(u"Install", u"GRYNDirectory", nullptr, ini.c_str()));
    EXPECT_EQ(WriteTime(ini), before);
    EXPECT_EQ(Read(ini), "[Install]\r\nOther=1\r\n");
    EXPECT_TRUE(IniWriteStringKeepTime(u"Install", u"Added", u"2", ini.c_str()));
    EXPECT_EQ(WriteTime(ini), before);

    const std::u16string fresh = u"C:\\_gryn\\fresh.ini";
    EXPECT_TRUE(IniWriteStringKeepTime(u"s", u"k", u"v", fresh.c_str()));
    HANDLE h = CreateFileW(fresh.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME created{};
    FILETIME written{};
    GetFileTime(h, &created, nullptr, &written);
    CloseHandle(h);
    EXPECT_EQ(Read(fresh), "[s]\r\nk=v\r\n");
    // A new file has no earlier write time to keep, so its write time must not be later than its
    // creation.
    EXPECT_LE(CompareFileTime(&written, &created), 0) << "the time it was created with";
}

TEST_F(DataFoldersTest, ProfileAndLocalAppDataLowFolders) {
    WCHAR buffer[260];
    EXPECT_EQ(GetProfileFolder(buffer, 260, printer), 1);
    // userFolder already ends in \_gryn, so the suffix is added to the bare profile path before
    // comparing.
    EXPECT_EQ(std::u16string(buffer) + u"\\_gryn", userFolder);
    const std::u16string profile(buffer);
    EXPECT_EQ(GetLocalAppDataLow(buffer, 260), 0) << "the folder does not exist yet";
    // These three results are unchecked because the folders may exist already; the assertion on
    // LocalLow fails if a parent is missing.
    CreateDirectoryW(u"C:\\Users", nullptr);
    CreateDirectoryW(profile.c_str(), nullptr);
    CreateDirectoryW((profile + u"\\AppData").c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW((profile + u"\\AppData\\LocalLow").c_str(), nullptr));
    EXPECT_EQ(GetLocalAppDataLow(buffer, 260), 1);
    EXPECT_EQ(std::u16string(buffer), profile + u"\\AppData\\LocalLow");
    // \AppData\LocalLow has 17 characters, so length is the whole path without its terminator and
    // the smallest capacity that works is length + 1.
    const int length = static_cast<int>(profile.size() + 17);
    EXPECT_EQ(GetLocalAppDataLow(buffer, length), 0) << "no room for the terminator";
    EXPECT_EQ(GetLocalAppDataLow(buffer, length + 1), 1);
    // Without the shell's library the folder is not had.
    ASSERT_TRUE(DeleteFileW(u"C:\\Windows\\system32\\shell32.so"));
    // The folder still exists and the buffer is large enough, so the 0 comes from the missing
    // library. This has to stay the last check, as the library is gone afterwards.
    EXPECT_EQ(GetLocalAppDataLow(buffer, 260), 0);
}

} // namespace
