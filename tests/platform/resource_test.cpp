// Strings of a resource library read with LoadStringW from our resource table format, and the
// string tables of the UI resource stand-ins.
#include "machine_fixture.h"

#include "platform/resource_table.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winresource.h"

#include <set>

using gryn::test::TempMachine;

namespace {

// Loads a built library from the machine's driver folder.
HMODULE LoadStandIn(TempMachine& machine, const std::string& soName) {
    const std::u16string folder = gryn::machine::DriverFolder();
    EXPECT_TRUE(machine.CopyLibrary(soName, folder));
    const std::u16string dll = folder + std::u16string(soName.begin(), soName.end() - 3) + u".DLL";
    return LoadLibraryW(dll.c_str());
}

// The string ids of a library's resource table, checked for order on the way (the dialogs, of
// a lower kind, come first).
std::set<std::uint32_t> StringIds(HMODULE module) {
    auto get = reinterpret_cast<GrynGetResourceTableProc>(GetProcAddress(module, kResourceTableExport));
    std::set<std::uint32_t> ids;
    if (!get) {
        ADD_FAILURE() << "no resource table";
        return ids;
    }
    const GrynResourceTable* table = get();
    EXPECT_EQ(table->signature, kResourceTableSignature);
    EXPECT_EQ(table->version, kResourceTableVersion);
    EXPECT_EQ(table->entrySize, sizeof(GrynResourceEntry));
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const GrynResourceEntry& e = table->entries[i];
        if (e.kind != kResourceKindString) {
            EXPECT_LT(e.kind, kResourceKindString) << "other kinds come before the strings";
            continue;
        }
        EXPECT_TRUE(ids.empty() || *ids.rbegin() < e.id) << "ids ascending at " << e.id;
        EXPECT_GT(e.size, 0u);
        EXPECT_EQ(e.size % 2, 0u);
        ids.insert(e.id);
    }
    return ids;
}

} // namespace

TEST(ResourceTest, LoadStringCopiesCutsAndTerminates) {
    TempMachine machine;
    HMODULE h = LoadStandIn(machine, "PRNUI1gm.so");
    ASSERT_NE(h, nullptr) << GetLastError();
    WCHAR text[64];
    EXPECT_EQ(LoadStringW(h, 2, text, 64), 6);
    EXPECT_EQ(std::u16string(text), u"Fach 1");
    EXPECT_EQ(LoadStringW(h, 13274, text, 64), 16);
    EXPECT_EQ(std::u16string(text), u"Länge: %s bis %s");
    EXPECT_EQ(LoadStringW(h, 2, text, 4), 3);
    EXPECT_EQ(std::u16string(text), u"Fac");
    EXPECT_EQ(LoadStringW(h, 2, text, 1), 0);
    EXPECT_EQ(text[0], 0);
    // With no room given, the answer is the text in place (not terminated) and its length.
    const WCHAR* inPlace = nullptr;
    EXPECT_EQ(LoadStringW(h, 153, reinterpret_cast<LPWSTR>(&inPlace), 0), 3);
    EXPECT_EQ(std::u16string(inPlace, 3), u" mm");
    // A string the table lacks.
    text[0] = u'x';
    EXPECT_EQ(LoadStringW(h, 12345, text, 64), 0);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(LoadStringW(h, 2, nullptr, 64), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(LoadStringW(h, 2, text, -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(LoadStringW(h, 2, text, 64), 0) << "a freed module";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ResourceTest, ASurrogatePairIsNeverSplit) {
    TempMachine machine;
    HMODULE h = LoadStandIn(machine, "PRNUI1fr.so");
    ASSERT_NE(h, nullptr);
    WCHAR text[8];
    EXPECT_EQ(LoadStringW(h, 50000, text, 4), 2);
    EXPECT_EQ(std::u16string(text), u"ab");
    EXPECT_EQ(LoadStringW(h, 50000, text, 5), 4);
    EXPECT_EQ(std::u16string(text), u"ab\U0001F600");
    FreeLibrary(h);
}

TEST(ResourceTest, ALibraryWithoutAResourceTableHasNoStrings) {
    TempMachine machine;
    HMODULE h = LoadStandIn(machine, "PRNCM150.so");
    ASSERT_NE(h, nullptr);
    WCHAR text[8] = {u'x'};
    EXPECT_EQ(LoadStringW(h, 2, text, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    EXPECT_EQ(text[0], 0);
    FreeLibrary(h);
    EXPECT_EQ(LoadStringW(nullptr, 2, text, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ResourceTest, EveryLanguageHoldsTheSameStrings) {
    TempMachine machine;
    HMODULE english = LoadStandIn(machine, "PRNUI1us.so");
    HMODULE german = LoadStandIn(machine, "PRNUI1gm.so");
    ASSERT_NE(english, nullptr);
    ASSERT_NE(german, nullptr);
    const std::set<std::uint32_t> ids = StringIds(english);
    EXPECT_EQ(StringIds(german), ids);
    // The unit names, and the strings the engine decorates, are there.
    for (std::uint32_t id : {153u, 154u, 29u,    37u,    109u,   118u,   565u,   580u,   752u,   753u,
                             813u, 821u, 13273u, 13276u, 13379u, 13383u, 13708u, 13723u, 50017u, 50025u}) {
        EXPECT_EQ(ids.count(id), 1u) << id;
    }
    FreeLibrary(english);
    FreeLibrary(german);
}

// A library loaded as a data file serves its resources only: its strings load, its exports are
// not handed out, and it is a module of its own beside a normal load of the same file.
TEST(ResourceTest, ADataFileLoadServesResourcesOnly) {
    TempMachine machine;
    const std::u16string folder = gryn::machine::DriverFolder();
    ASSERT_TRUE(machine.CopyLibrary("PRNDV1us.so", folder));
    const std::u16string path = folder + u"PRNDV1us.DLL";
    HMODULE data =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(data, nullptr) << GetLastError();
    WCHAR text[64] = {};
    EXPECT_EQ(LoadStringW(data, 15000, text, 64), 19);
    EXPECT_EQ(std::u16string(text), u"Left, Centre, Right");
    EXPECT_EQ(GetProcAddress(data, kResourceTableExport), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    HMODULE code = LoadLibraryExW(path.c_str(), nullptr, 0);
    ASSERT_NE(code, nullptr);
    EXPECT_NE(code, data);
    EXPECT_NE(GetProcAddress(code, kResourceTableExport), nullptr);
    EXPECT_EQ(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), data) << "one data module";
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_TRUE(FreeLibrary(code));

    EXPECT_EQ(LoadLibraryExW(path.c_str(), nullptr, 0x8), nullptr) << "an unknown flag";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(LoadLibraryExW((folder + u"PRNDV1gm.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}
