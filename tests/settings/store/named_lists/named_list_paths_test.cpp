// File names of the preset and quality-set lists: which paths count as inside the lists' folder,
// and how a stored value is read.
#include "settings/store/named_lists/named_lists.h"

#include "named_lists_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gryn::test::NamedListTest;
using NamedListPathsTest = NamedListTest;

TEST_F(NamedListPathsTest, OnlyFilesDirectlyInTheListFolderAreTaken) {
    // The table below is built on this folder. If the INI lay elsewhere, the refused paths would
    // be refused for the wrong reason.
    ASSERT_EQ(ini, u"C:\\_gryn\\PRNDV170.ini");
    // A path counts when a plain file name directly follows the folder, in upper or lower case.
    // Refused are steps up or down, doubled or forward slashes, a trailing dot or space, streams,
    // device names (even with an extension, as in NUL.vst), wildcards, quotes and characters below
    // 0x20. 0x7f and é are allowed.
    struct Case {
        const char16_t* path;
        int inside;
    } const kCases[] = {
        {u"C:\\_gryn\\user0001.vst", 1},
        {u"c:\\_GRYN\\User0002.VSR", 1},
        {u"C:\\_gryn\\..\\Windows\\evil.vst", 0},
        {u"..\\..\\Windows\\evil.vst", 0},
        {u"..\\evil.vst", 0},
        {u"C:\\Windows\\system32\\evil.vst", 0},
        {u"D:\\elsewhere\\evil.vst", 0},
        {u"C:\\_gryn\\sub\\x.vst", 0},
        {u"C:\\_gryn\\.\\x.vst", 0},
        {u"C:\\_gryn\\\\x.vst", 0},
        {u"C:\\_gryn\\..", 0},
        {u"C:\\_gryn\\x.vst.", 0},
        {u"C:\\_gryn\\x.vst ", 0},
        {u"C:\\_gryn/x.vst", 0},
        {u"C:\\_gryn\\x.vst:stream", 0},
        {u"C:\\_gryn\\NUL.vst", 0},
        {u"C:\\_gryn\\com1", 0},
        {u"C:\\_gryn\\x*.vst", 0},
        {u"C:\\_gryn\\x?.vst", 0},
        {u"C:\\_gryn\\x\".vst", 0},
        {u"C:\\_gryn\\x<.vst", 0},
        {u"C:\\_gryn\\x>.vst", 0},
        {u"C:\\_gryn\\x|.vst", 0},
        {u"C:\\_gryn\\x\x1f.vst", 0},
        {u"C:\\_gryn\\x\t.vst", 0},
        {u"C:\\_gryn\\x\x7f~!.vst", 1},
        {u"C:\\_gryn\\x\u00e9.vst", 1},
        {u"\\\\server\\_gryn\\x.vst", 0},
        {u"\\\\?\\C:\\_gryn\\x.vst", 0},
        {u"\\\\.\\C:\\_gryn\\x.vst", 0},
        {u"C:_gryn\\x.vst", 0},
        {u"x.vst", 0},
        {u"C:\\_gryn\\", 0},
        {u"", 0},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(gryn::test::Utf8(k.path));
        EXPECT_EQ(IsListFileInFolder(context, k.path), k.inside);
    }
    // A null path or a null context answers 0, the same as a path outside the folder.
    EXPECT_EQ(IsListFileInFolder(context, nullptr), 0);
    EXPECT_EQ(IsListFileInFolder(nullptr, u"C:\\_gryn\\x.vst"), 0);
}

TEST_F(NamedListPathsTest, StoredValuesAreUsableEmptyOrRefused) {
    // With 300 letters the path of PresetList3 has 9 + 300 + 4 = 313 characters.
    const std::string longName(300, 'a');
    WriteIni("[GRYN Test Printer]\r\n"
             "PresetList0=C:\\_gryn\\user0000.vst\r\n"
             "PresetList1=\r\n"
             "PresetList2=C:\\_gryn\\..\\evil.vst\r\n"
             "PresetList3=C:\\_gryn\\" +
             longName + ".vst\r\n");
    // A key that is not stored (PresetList9) and a key with an empty value (PresetList1) give the
    // same answer, so a caller cannot tell them apart.
    struct Case {
        const char16_t* key;
        int answer;
        const char16_t* path;
    } const kCases[] = {
        {u"PresetList0", kListPathUsable, u"C:\\_gryn\\user0000.vst"},
        {u"PresetList1", kListPathEmpty, u""},
        {u"PresetList9", kListPathEmpty, u""},
        {u"PresetList2", kListPathRefused, u""},
        // Too long for a path: refused whole, never cut into the name of another file.
        {u"PresetList3", kListPathRefused, u""},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(gryn::test::Utf8(k.key));
        // The buffer starts with other text to show that it is emptied for an empty or refused
        // value and does not keep its old contents.
        WCHAR path[kPathChars] = u"junk";
        EXPECT_EQ(ReadListFilePath(context, k.key, path), k.answer);
        EXPECT_EQ(std::u16string(path), k.path);
    }
}

} // namespace
