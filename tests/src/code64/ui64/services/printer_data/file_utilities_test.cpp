// The file utilities of the user-interface library: folders created, read-only bits cleared, the
// files of a folder deleted and settings files copied by their times; and the hostile paths
// (planted "..\", absolute paths elsewhere, device names, links, wrong extensions) refused on
// every road that writes, copies or deletes.
#include "printer_data/file_utilities.h"

#include "data_folder_fixture.h"

#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::DataFolderTest;

// Each test lays out real files and folders, calls the utilities, and then checks both the answer
// and what is left on disk. An answer of 0 has several meanings here, such as a missing parent,
// nothing to do or a refused path, so the list of refused paths is what tells a refusal from the
// rest. Tests of permitted use therefore mostly end by expecting that list to be empty. The
// hostile cases put bait files outside the data folders and read them again afterwards.
class FileUtilitiesTest : public DataFolderTest {};

TEST_F(FileUtilitiesTest, CreateFolderInsideTheDataFolders) {
    EXPECT_EQ(CreateFolder(u"C:\\_gryn"), 1) << "exists";
    EXPECT_EQ(CreateFolder(u"C:\\_gryn\\bundle"), 1);
    EXPECT_EQ(GetFileAttributesW(u"C:\\_gryn\\bundle"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(CreateFolder(u"C:\\_gryn\\bundle"), 1) << "again";
    EXPECT_EQ(CreateFolder(u"C:\\_gryn\\missing\\child"), 0) << "parents are not made";
    // The folder may be there already, and then CreateDirectoryW fails with ERROR_ALREADY_EXISTS,
    // which is just as good here.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Users", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // Cutting at the last backslash gives the parent folder. It has to exist first because
    // CreateFolder makes only the last level; the result is ignored since the parent may be there
    // already.
    CreateDirectoryW(userFolder.substr(0, userFolder.rfind(u'\\')).c_str(), nullptr);
    EXPECT_EQ(CreateFolder(userFolder.c_str()), 1) << "the user's data folder";
    EXPECT_EQ(CreateFolder(nullptr), 0);
    // The missing parent and the null path above gave 0 as ordinary failures, so neither may
    // appear as a refusal.
    EXPECT_TRUE(TakeRefused().empty());
}

TEST_F(FileUtilitiesTest, ClearReadOnly) {
    ASSERT_TRUE(Write(u"C:\\_gryn\\a.vsd", "a"));
    ASSERT_TRUE(SetFileAttributesW(u"C:\\_gryn\\a.vsd", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(ClearReadOnly(u"C:\\_gryn\\a.vsd"), 1);
    // The hidden bit must survive. The archive bit is expected although the attributes set above
    // did not include it, so the comparison is with the exact resulting value.
    EXPECT_EQ(GetFileAttributesW(u"C:\\_gryn\\a.vsd"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    // A missing file and a null path also answer 1, so a caller cannot take 1 as a sign that the
    // file exists.
    EXPECT_EQ(ClearReadOnly(u"C:\\_gryn\\missing.vsd"), 1);
    EXPECT_EQ(ClearReadOnly(nullptr), 1);
}

TEST_F(FileUtilitiesTest, DeleteFilesInFolderDeletesReadOnlyFilesButNoSubfolderOrLink) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\bundle", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\bundle\\sub", nullptr));
    ASSERT_TRUE(Write(u"C:\\_gryn\\bundle\\a.vsd", "a"));
    ASSERT_TRUE(Write(u"C:\\_gryn\\bundle\\b.ini", "b"));
    ASSERT_TRUE(Write(u"C:\\_gryn\\bundle\\sub\\c.ini", "c"));
    // Windows does not delete a file while it is read-only, so both files go only if that bit is
    // cleared first.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\_gryn\\bundle\\a.vsd", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(u"C:\\_gryn\\bundle\\b.ini", FILE_ATTRIBUTE_READONLY));
    PlantLink(u"C:\\_gryn\\bundle\\link.vsd", outside / "victim.vsd");
    // A link to a folder is planted beside the link to a file, because following it would reach
    // inner.ini outside the data folders.
    PlantLink(u"C:\\_gryn\\bundle\\linkdir", outside / "dir");

    EXPECT_EQ(DeleteFilesInFolder(u"C:\\_gryn\\bundle\\*.*"), 1);
    EXPECT_FALSE(Exists(u"C:\\_gryn\\bundle\\a.vsd"));
    EXPECT_FALSE(Exists(u"C:\\_gryn\\bundle\\b.ini"));
    EXPECT_TRUE(Exists(u"C:\\_gryn\\bundle\\sub\\c.ini")) << "subfolders are not walked";
    EXPECT_TRUE(Exists(u"C:\\_gryn\\bundle\\link.vsd")) << "links are left alone";
    EXPECT_TRUE(std::filesystem::exists(outside / "victim.vsd"));
    EXPECT_TRUE(std::filesystem::exists(outside / "dir" / "inner.ini"));

    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\empty", nullptr));
    // The answer is 0 for an empty folder as well, so 0 does not by itself mean that a deletion
    // failed.
    EXPECT_EQ(DeleteFilesInFolder(u"C:\\_gryn\\empty\\*.*"), 0) << "nothing to set";
    EXPECT_EQ(DeleteFilesInFolder(nullptr), 0);
    // The links met inside the folder were passed over without being reported; only a path handed
    // in by the caller can count as refused here.
    EXPECT_TRUE(TakeRefused().empty());
}

// In mode 2 the write times decide, not the contents. The early calls run while the target does
// not exist, so a wrong copy would show up as a new file.
TEST_F(FileUtilitiesTest, CopySettingsFileModeCopiesWhenTheTimesDiffer) {
    const std::u16string source = u"C:\\_gryn\\preset1.vsd";
    const std::u16string target = userFolder + u"\\preset1.vsd";
    CreateDirectoryW(u"C:\\Users", nullptr);
    CreateDirectoryW(userFolder.substr(0, userFolder.rfind(u'\\')).c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(userFolder.c_str(), nullptr));
    ASSERT_TRUE(Write(source, "new"));
    // A fixed time on the source keeps it apart from the time the target gets when it is written
    // below.
    SetWriteTime(source, 100);

    EXPECT_EQ(CopySettingsFileMode(u"_gryn\\preset1.vsd", source.c_str(), 2), 0) << "relative target";
    EXPECT_EQ(CopySettingsFileMode(target.c_str(), u"preset1.vsd", 2), 0) << "relative source";
    EXPECT_FALSE(Exists(target));
    // The two spellings differ only in case and must be seen as one file, which answers 1 with
    // nothing to copy.
    EXPECT_EQ(CopySettingsFileMode(source.c_str(), u"c:\\_GRYN\\PRESET1.VSD", 2), 1) << "the same file";
    EXPECT_EQ(CopySettingsFileMode(target.c_str(), u"C:\\_gryn\\missing.vsd", 2), 0);

    ASSERT_TRUE(Write(target, "old"));
    // A read-only target must not stop the copy, and the bit is gone afterwards, as the attribute
    // check below shows.
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(CopySettingsFileMode(target.c_str(), source.c_str(), 2), 1);
    EXPECT_EQ(Read(target), "new");
    // The copy carries the source's write time over to the target. Without that, the times would
    // differ on the next call and the file would be copied again.
    EXPECT_EQ(WriteTime(target), WriteTime(source));
    EXPECT_EQ(GetFileAttributesW(target.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(Write(source, "newer"));
    // Writing "newer" changes the contents, and setting the time back to 100 makes it equal to the
    // target's again. The call then answers 0 and the target still reads "new".
    SetWriteTime(source, 100);
    EXPECT_EQ(CopySettingsFileMode(target.c_str(), source.c_str(), 2), 0) << "the same time: nothing copied";
    EXPECT_EQ(Read(target), "new");
    EXPECT_TRUE(TakeRefused().empty());
}

// Every road that writes, copies or deletes refuses a path that leaves the data folders, names a
// device, goes through a link or names another kind of file; nothing is touched and each refusal
// is reported.
TEST_F(FileUtilitiesTest, HostilePathsAreRefusedOnEveryRoad) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\bundle", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Elsewhere", nullptr));
    ASSERT_TRUE(Write(u"C:\\_gryn\\good.vsd", "good"));
    // The file has an accepted extension, so only its place outside the data folders can get it
    // refused.
    ASSERT_TRUE(Write(u"C:\\Elsewhere\\secret.vsd", "secret"));
    ASSERT_TRUE(Write(u"C:\\Elsewhere\\keep.ini", "keep"));
    PlantLink(u"C:\\_gryn\\out", outside / "dir");
    // This link sits in the data folder under an accepted name, so neither its place nor its
    // extension gives it away.
    PlantLink(u"C:\\_gryn\\victim.vsd", outside / "victim.vsd");

    const std::u16string hostileFolders[] = {
        u"C:\\_gryn\\..\\Elsewhere", // planted "..\"
        u"C:\\_gryn\\bundle\\..\\..\\Elsewhere",
        u"C:\\Elsewhere",               // an absolute path outside
        u"D:\\_gryn\\x",                // another drive
        u"\\\\server\\share\\_gryn\\x", // a share
        u"C:\\_gryn\\CON",              // device names
        u"C:\\_gryn\\lpt1.txt",
        u"C:\\_gryn\\nul .vsd",
        u"C:\\_gryn\\out",       // a link
        u"C:\\_gryn\\out\\sub",  // through a link
        u"C:\\_gryn\\a:stream",  // a stream
        u"C:\\_gryn\\x*",        // wildcards
        u"C:\\_gryn\\trailing.", // a name Windows would cut
        u"C:\\_gryn/slash",      // the other separator
        u"_gryn\\relative",
    };
    for (const std::u16string& folder : hostileFolders) {
        EXPECT_EQ(CreateFolder(folder.c_str()), 0) << gryn::test::Utf8(folder);
        // The pattern is added to the same folder name, so creating and deleting are tried on
        // every hostile form.
        EXPECT_EQ(DeleteFilesInFolder((folder + u"\\*.*").c_str()), 0) << gryn::test::Utf8(folder);
    }
    // The path is inside the data folders, yet it is turned down because it names the top folder;
    // good.vsd must still be there afterwards.
    EXPECT_EQ(DeleteFilesInFolder(u"C:\\_gryn\\*.*"), 0) << "the data folder itself is not emptied";
    EXPECT_TRUE(Exists(u"C:\\_gryn\\good.vsd"));
    EXPECT_TRUE(Exists(u"C:\\Elsewhere\\keep.ini"));
    EXPECT_TRUE(std::filesystem::exists(outside / "dir" / "inner.ini"));
    EXPECT_FALSE(Exists(u"C:\\Elsewhere\\CON"));

    // Each case has one bad path and one acceptable path, so the single refusal expected below
    // belongs to the side under test.
    const struct {
        const char* name;
        std::u16string target;
        std::u16string source;
    } copies[] = {
        {"target outside", u"C:\\Elsewhere\\secret.vsd", u"C:\\_gryn\\good.vsd"},
        {"target planted ..", u"C:\\_gryn\\..\\Elsewhere\\secret.vsd", u"C:\\_gryn\\good.vsd"},
        {"target of another kind", u"C:\\_gryn\\PRNDV130.dll", u"C:\\_gryn\\good.vsd"},
        {"target without extension", u"C:\\_gryn\\preset", u"C:\\_gryn\\good.vsd"},
        {"target a device", u"C:\\_gryn\\CON.vsd", u"C:\\_gryn\\good.vsd"},
        {"target a link", u"C:\\_gryn\\victim.vsd", u"C:\\_gryn\\good.vsd"},
        {"target through a link", u"C:\\_gryn\\out\\x.vsd", u"C:\\_gryn\\good.vsd"},
        {"source outside", u"C:\\_gryn\\stolen.vsd", u"C:\\Elsewhere\\secret.vsd"},
        {"source of another kind", u"C:\\_gryn\\stolen.vsd", u"C:\\Elsewhere\\keep.ini"},
        {"source through a link", u"C:\\_gryn\\stolen.vsd", u"C:\\_gryn\\out\\inner.vsd"},
    };
    for (const auto& c : copies) {
        // Emptying the list for each case makes the count of 1 stand for this copy alone.
        ClearRefusedPaths();
        EXPECT_EQ(CopySettingsFileMode(c.target.c_str(), c.source.c_str(), 2), 0) << c.name;
        EXPECT_EQ(RefusedPaths().size(), 1u) << c.name << ": reported";
        // The last error is read after the two checks above, so a Win32 call added between them
        // and the copy could overwrite it.
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.name;
    }
    EXPECT_EQ(Read(u"C:\\Elsewhere\\secret.vsd"), "secret");
    EXPECT_EQ(Read(u"C:\\_gryn\\victim.vsd"), "keep") << "the link's target is untouched";
    // The cases with a bad source all aim at this name, so its absence shows that none of them
    // copied anything.
    EXPECT_FALSE(Exists(u"C:\\_gryn\\stolen.vsd"));
    EXPECT_FALSE(Exists(u"C:\\_gryn\\PRNDV130.dll"));
}

// Passing the printer lets its driver folder serve as a source but not as a target, which the same
// pair of files shows by being copied in both directions.
TEST_F(FileUtilitiesTest, ReadsMayComeFromThePrintersDriverFolder) {
    const std::u16string source = machine.DriverFolder() + u"default.vsd";
    ASSERT_TRUE(Write(source, "default"));
    EXPECT_EQ(CopySettingsFileMode(u"C:\\_gryn\\default.vsd", source.c_str(), 2, printer), 1);
    EXPECT_EQ(Read(u"C:\\_gryn\\default.vsd"), "default");
    EXPECT_EQ(CopySettingsFileMode(source.c_str(), u"C:\\_gryn\\default.vsd", 2, printer), 0)
        << "never written";
    // After the first copy the two write times may be equal, which would also answer 0. The list
    // settles it: it holds just the driver folder's path, refused as a target, and nothing from
    // the first copy.
    EXPECT_EQ(TakeRefused(), std::vector<std::u16string>{source});
}

} // namespace
