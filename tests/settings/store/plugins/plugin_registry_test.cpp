// Plug-ins of a category listed from the registry and the plug-in INI, the libraries they may
// name, and the UI plug-in named in printer data.
#include "settings/store/plugins/plugin_registry.h"

#include "plugin_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using gryn::test::Bytes;
using gryn::test::Le;
using gryn::test::PluginTest;
using gryn::test::RegistryPlugin;
using gryn::test::Text;

using ListPtr = std::unique_ptr<PluginList, int (*)(PluginList*)>;
ListPtr Read(const char* category, const std::string& directory) {
    return ListPtr(ReadPluginList(category, directory.c_str()), FreePluginList);
}

using PluginRegistryTest = PluginTest;

TEST_F(PluginRegistryTest, RegistryPluginsComeFirstAndTheIniAddsOnlyWhatTheRegistryLacks) {
    const std::string dir = Directory();
    Register({u"Filters", u"com.b", u"Beta", DirectoryW() + u"\\beta.dll", 1, 2});
    Register({u"Filters", u"com.a", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    Register({u"Other", u"com.other", u"Other", u"other.dll", 0, 0});
    WritePluginIni("[Filters]\nCount=5\nPluginID0=COM.B\nPluginID1=\nPluginID2=ini.c\nPluginID3=ini.d\n"
                   "PluginID4=ini.c\n"
                   "[COM.B]\nName=Shadowed\nInstallPath=shadow.dll\n"
                   "[ini.c]\nName=Gamma\nInstallPath=gamma.dll\nForceRAW=3\nPerPrinter=4\n"
                   "[ini.d]\nName=Delta\n");
    ListPtr list = Read("Filters", dir);
    ASSERT_NE(list, nullptr);
    // The registry in its key order, then the INI in key order (an identifier listed twice in
    // the INI is listed twice).
    EXPECT_EQ(PluginTest::Ids(list.get()), "com.a,com.b,ini.c,ini.d,ini.c");
    const PluginInfo* a = list->items[0];
    EXPECT_EQ(Text(a->name) + "|" + Text(a->installPath), "(null)|(null)");
    EXPECT_EQ(a->forceRaw + a->perPrinter, 0u);
    const PluginInfo* b = list->items[1];
    EXPECT_EQ(Text(b->name) + "|" + Text(b->installPath), "Beta|" + dir + "\\beta.dll");
    EXPECT_EQ(b->forceRaw, 1u);
    EXPECT_EQ(b->perPrinter, 2u);
    const PluginInfo* c = list->items[2];
    EXPECT_EQ(Text(c->name) + "|" + Text(c->installPath), "Gamma|" + dir + "\\gamma.dll");
    EXPECT_EQ(c->forceRaw, 3u);
    EXPECT_EQ(c->perPrinter, 4u);
    // An INI plug-in without a library value stands for the driver folder itself.
    EXPECT_EQ(Text(list->items[3]->installPath), dir + "\\");
}

TEST_F(PluginRegistryTest, EachSourceListsAloneAndNothingListedIsNoList) {
    const std::string dir = Directory();
    EXPECT_EQ(Read("Filters", dir), nullptr) << "no key, no INI";
    EXPECT_EQ(ReadPluginList(nullptr, dir.c_str()), nullptr);
    EXPECT_EQ(ReadPluginList("Filters", nullptr), nullptr);
    EXPECT_EQ(FreePluginList(nullptr), 1);
    EXPECT_EQ(FreePluginNameList(nullptr), 1);

    WritePluginIni("[Filters]\nCount=1\nPluginID0=ini.a\n[ini.a]\nInstallPath=a.dll\n");
    EXPECT_EQ(PluginTest::Ids(Read("Filters", dir).get()), "ini.a");
    EXPECT_EQ(Read("Toolbars", dir), nullptr) << "no section of the category";

    WritePluginIni("");
    Register({u"Filters", u"reg.a", u"A", u"a.dll", std::nullopt, std::nullopt});
    EXPECT_EQ(PluginTest::Ids(Read("Filters", dir).get()), "reg.a");
}

TEST_F(PluginRegistryTest, APlainUserSeesThePluginsTheAdministratorRegistered) {
    Register({u"Filters", u"reg.a", u"A", u"a.dll", 7, std::nullopt});
    AsAdministrator(false);
    ListPtr list = Read("Filters", Directory());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1u);
    EXPECT_EQ(list->items[0]->forceRaw, 7u);
}

// Libraries outside the driver folder are left out of the list; bare names and full paths in
// the folder itself stay. Output filters alone may also be named by a full path elsewhere, and
// only by the registry key (which only administrators write), never by the plug-in INI.
TEST_F(PluginRegistryTest, OnlyLibrariesOfTheDriverFolderAreListed) {
    const std::u16string dir = DirectoryW();
    struct Case {
        std::u16string path;
        bool listed;       // in any category
        bool filterListed; // in the output filters' category, with the path as it stands
    };
    const Case registry[] = {
        {u"bare.dll", true, true},
        {dir + u"\\full.dll", true, true},
        {u"C:\\WINDOWS\\SYSTEM32\\SPOOL\\DRIVERS\\X64\\3\\upper.dll", true, true},
        {u"C:\\Windows\\evil.dll", false, true},
        {u"D:\\filters\\sub\\f.dll", false, true},
        {u"d:\\filters/f.dll", false, true},
        {u"d:/filters/f.dll", false, false},
        {u"D:\\evil.dll", false, true},
        {u"D:evil.dll", false, false},
        {u"D:\\", false, false},
        {u"D:\\filters\\", false, false},
        {u"D:\\filters\\\\f.dll", false, false},
        {u"D:\\filters\\.\\f.dll", false, false},
        {u"D:\\filters\\..\\f.dll", false, false},
        {dir + u"\\..\\evil.dll", false, false},
        {u"..\\evil.dll", false, false},
        {u"..", false, false},
        {u"\\\\server\\share\\evil.dll", false, false},
        {u"\\\\?\\D:\\evil.dll", false, false},
        {u"\\evil.dll", false, false},
        {u"sub\\evil.dll", false, false},
        {dir + u"\\sub\\evil.dll", false, true},
        {u"/tmp/evil.so", false, false},
        {u"evil.dll:stream", false, false},
        {u"D:\\filters\\f.dll:stream", false, false},
        {u"", false, false},
    };
    const std::string ini =
        "Count=6\nPluginID0=ini.good\nPluginID1=ini.up\nPluginID2=ini.abs\n"
        "PluginID3=ini.unc\nPluginID4=ini.sub\nPluginID5=ini.full\n"
        "[ini.good]\nInstallPath=good.dll\n[ini.up]\nInstallPath=..\\evil.dll\n"
        "[ini.abs]\nInstallPath=C:\\Windows\\evil.dll\n[ini.unc]\nInstallPath=\\\\server\\s\\e.dll\n"
        "[ini.sub]\nInstallPath=sub/evil.dll\n"
        "[ini.full]\nInstallPath=" +
        Directory() + "\\full.dll\n";
    for (const bool filters : {false, true}) {
        const std::u16string category = filters ? u"iGRYNFilter" : u"UIControl";
        SCOPED_TRACE(std::string(category.begin(), category.end()));
        std::string expected;
        std::vector<std::string> paths;
        int n = 0;
        for (const Case& c : registry) {
            const std::u16string id = u"reg" + std::u16string(1, static_cast<WCHAR>(u'a' + n++));
            Register({category, id, std::nullopt, c.path, std::nullopt, std::nullopt});
            if (filters ? c.filterListed : c.listed) {
                expected += (expected.empty() ? "" : ",") + std::string(id.begin(), id.end());
                paths.push_back(c.listed ? "" : std::string(c.path.begin(), c.path.end()));
            }
        }
        WritePluginIni("[" + std::string(category.begin(), category.end()) + "]\n" + ini);
        ListPtr list = Read(filters ? kPluginCategoryFilter : kPluginCategoryUiControl, Directory());
        EXPECT_EQ(PluginTest::Ids(list.get()), expected + ",ini.good");
        for (std::uint32_t i = 0; list && i < list->count; ++i) {
            // A library of the driver folder is listed as a full path in it, a filter elsewhere
            // as the registry names it.
            const std::string path = Text(list->items[i]->installPath);
            if (i < paths.size() && !paths[i].empty()) {
                EXPECT_EQ(path, paths[i]);
            } else {
                EXPECT_EQ(path.rfind(Directory() + "\\", 0), 0u) << path;
            }
        }
    }
}

// The category of the output filters is the registry key's name, so any letter case of it reads
// the same plug-ins under the same rule.
TEST_F(PluginRegistryTest, TheFilterCategoryInAnyCaseKeepsItsRule) {
    Register({u"iGRYNFilter", u"reg.a", std::nullopt, u"D:\\filters\\f.dll", std::nullopt, std::nullopt});
    ListPtr list = Read("IGRYNFILTER", Directory());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1u);
    EXPECT_EQ(Text(list->items[0]->installPath), "D:\\filters\\f.dll");
}

TEST_F(PluginRegistryTest, OverlongTextsAreNotTakenAndCountsAreBounded) {
    const std::string dir = Directory();
    const std::u16string long251(251, u'n');
    const std::u16string long250(250, u'n');
    Register({u"Filters", u"reg.long", long251, u"a.dll", std::nullopt, std::nullopt});
    Register({u"Filters", u"reg.fit", long250, long251, std::nullopt, std::nullopt});
    Register({u"Filters", std::u16string(251, u'k'), u"A", u"a.dll", std::nullopt, std::nullopt});
    ListPtr list = Read("Filters", dir);
    // The overlong identifier is passed over; an overlong name or library value is absent.
    EXPECT_EQ(PluginTest::Ids(list.get()), "reg.fit,reg.long");
    ASSERT_EQ(list ? list->count : 0, 2u);
    EXPECT_EQ(Text(list->items[0]->name), std::string(250, 'n'));
    EXPECT_EQ(Text(list->items[0]->installPath), "(null)");
    EXPECT_EQ(Text(list->items[1]->name), "(null)");

    // A count far beyond the identifiers the file holds, and a negative one.
    WritePluginIni("[Filters]\nCount=2000000000\nPluginID0=ini.a\nPluginID7=ini.b\nPluginID9=" +
                   std::string(251, 'x') + "\n[Toolbars]\nCount=-3\nPluginID0=ini.c\n");
    EXPECT_EQ(PluginTest::Ids(Read("Filters", dir).get()), "reg.fit,reg.long,ini.a,ini.b");
    EXPECT_EQ(Read("Toolbars", dir), nullptr);
}

// Printer data values "PluginIDCount" and "PluginID<n>" of the test printer.
class PrinterPluginTest : public PluginTest {
  protected:
    void PutId(int index, const std::u16string& id, bool terminated = true) {
        const std::u16string name = u"PluginID" + std::u16string(1, static_cast<WCHAR>(u'0' + index));
        Bytes bytes(reinterpret_cast<const BYTE*>(id.c_str()),
                    reinterpret_cast<const BYTE*>(id.c_str() + id.size() + (terminated ? 1 : 0)));
        PutValue(name.c_str(), REG_SZ, bytes);
    }
};

TEST_F(PrinterPluginTest, ThePrinterNamesTheUiPluginOnlyInAnUnbrokenRunOfReadableValues) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(HasPrinterPlugin(c), 0) << "no count";
    EXPECT_EQ(HasPrinterPlugin(nullptr), 0);
    PutValue(u"PluginIDCount", REG_DWORD, Le(2, 4));
    PutId(1, kUiPluginIdW);
    EXPECT_EQ(HasPrinterPlugin(c), 0) << "PluginID0 missing ends the search";
    PutId(0, u"com.other");
    EXPECT_EQ(HasPrinterPlugin(c), 1);
    PutValue(u"PluginIDCount", REG_DWORD, Le(1, 4));
    EXPECT_EQ(HasPrinterPlugin(c), 0) << "beyond the count";
    PutId(0, u"COM.KESMO.GRYN.PAVOUI");
    EXPECT_EQ(HasPrinterPlugin(c), 0) << "printer data is compared with case";
    PutId(0, kUiPluginIdW, false);
    EXPECT_EQ(HasPrinterPlugin(c), 1) << "a value stored without its terminator";
    PutId(0, std::u16string(kUiPluginIdW) + std::u16string(200, u'x'));
    EXPECT_EQ(HasPrinterPlugin(c), 0) << "a value larger than 260 bytes is not read";

    WCHAR id[130];
    std::uint32_t count = 9;
    EXPECT_EQ(ReadPrinterPluginCount(c->printer, &count), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ReadPrinterPluginId(c->printer, id, sizeof id, 0), 0);
    EXPECT_EQ(id[0], 0);
    PutId(0, u"0123456789");
    EXPECT_EQ(ReadPrinterPluginId(c->printer, id, 12, 0), 0) << "larger than the buffer";
    EXPECT_EQ(ReadPrinterPluginId(c->printer, id, 22, 0), 1);
    EXPECT_EQ(std::u16string(id), u"0123456789");
}

TEST_F(PluginRegistryTest, TheUiPluginPathComesFromItsFirstRecordWithALibrary) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    char path[kPluginPathBytes] = "untouched";
    EXPECT_EQ(GetUiPluginPath(c, path), 0) << "no PavoUI plug-in";
    // Listed in the registry without a library: the INI's record of it is not taken.
    Register({u"PavoUI", u"COM.Kesmo.Gryn.PavoUI", u"UI", std::nullopt, std::nullopt, std::nullopt});
    WritePluginIni("[PavoUI]\nCount=1\nPluginID0=com.kesmo.gryn.pavoui\n[com.kesmo.gryn.pavoui]\n"
                   "InstallPath=pavoui.dll\n");
    EXPECT_EQ(GetUiPluginPath(c, path), 0);
    EXPECT_STREQ(path, "untouched");
    ASSERT_EQ(
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\KESMO\\GrynPlugins\\PavoUI\\COM.Kesmo.Gryn.PavoUI"),
        ERROR_SUCCESS);
    EXPECT_EQ(GetUiPluginPath(c, path), 1);
    EXPECT_EQ(std::string(path), Directory() + "\\pavoui.dll");
    EXPECT_EQ(GetUiPluginPath(c, nullptr), 1);
    EXPECT_EQ(GetUiPluginPath(nullptr, path), 0);
}

} // namespace
