// Registry: keys and values persisted in the machine's hives, shared between processes, with
// access rights, the two-call size protocol and damaged hives.
#include "child_process.h"
#include "machine_fixture.h"

#include "platform/store_batch.h"
#include "platform/store_reads.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winreg.h"
#include "platform/winspool.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

using gryn::test::Child;
using gryn::test::RunInChild;
using gryn::test::TempMachine;

namespace {

// The byte count covers the terminator, so the stored string is complete and a reader needs no
// padding. A null name addresses the key's default value.
LSTATUS SetString(HKEY key, const char16_t* name, const std::u16string& s) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()),
                          static_cast<DWORD>((s.size() + 1) * sizeof(char16_t)));
}

LSTATUS SetDword(HKEY key, const char16_t* name, DWORD v) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

// Reads a value by the two-call protocol; rc answers the first failure.
std::u16string GetString(HKEY key, const char16_t* name, LSTATUS* rc = nullptr) {
    DWORD size = 0;
    LSTATUS r = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size);
    // The size is in bytes and counts the terminator: "A4" is stored as 6 bytes, which gives 3
    // units here, and the loop below takes the terminator off again.
    std::u16string out(size / 2, u'\0');
    if (r == ERROR_SUCCESS) {
        // The size from the first call goes back in as the buffer's capacity. A value that another
        // process makes longer between the two calls shows up as an error in r.
        r = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(out.data()), &size);
    }
    if (rc) {
        *rc = r;
    }
    // Drops every trailing null, not just the terminator, so nulls stored at the end of a value
    // are not reported. A buffer that a failed query left as zeros becomes an empty string, so a
    // caller that must tell failure from an empty value has to pass rc.
    while (!out.empty() && out.back() == 0) {
        out.pop_back();
    }
    return out;
}

// Answers 0 when the value is missing, the same as a stored 0, so a test that cares about the
// difference passes rc. The capacity is fixed at four bytes, so longer data is an error rather
// than a cut number.
DWORD GetDword(HKEY key, const char16_t* name, LSTATUS* rc = nullptr) {
    DWORD v = 0;
    DWORD size = sizeof v;
    LSTATUS r = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    if (rc) {
        *rc = r;
    }
    return v;
}

// Opens the key if it exists and creates it otherwise; the caller closes the handle. A failure is
// recorded with EXPECT because ASSERT cannot be used in a function that returns a value, so the
// test goes on with whatever handle it got, null if none was stored.
HKEY Create(HKEY root, const char16_t* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(root, path, 0, nullptr, 0, sam, nullptr, &key, disposition);
    EXPECT_EQ(rc, ERROR_SUCCESS) << "creating a key";
    return key;
}

// Hands back the code instead of checking it, because many callers expect a refusal.
LSTATUS Open(HKEY root, const char16_t* path, REGSAM sam, HKEY* key) {
    return RegOpenKeyExW(root, path, 0, sam, key);
}

// Walks the indexes from 0 until the call reports the end. Any other error ends the walk too, but
// fails the running test, so a short list cannot pass unnoticed.
std::vector<std::u16string> SubkeyNames(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // The count must be set again in each round: the call replaces it with the length of the
        // name found. After "Alpha" it would be 5, and the next longer name would no longer fit.
        DWORD cch = 256;
        LSTATUS rc = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) {
            EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
            return names;
        }
        names.emplace_back(name, cch);
    }
}

// Same walk as for subkeys, asking for names only. A value name of more than 255 units would not
// fit the buffer and would fail the expectation below.
std::vector<std::u16string> ValueNames(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD cch = 256;
        LSTATUS rc = RegEnumValueW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) {
            EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
            return names;
        }
        names.emplace_back(name, cch);
    }
}

// A file that cannot be opened gives an empty string, so a non-empty answer also proves that the
// file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Rewrites a hive by hand, and tells the machine's processes so, as a writer outside the
// platform's own does.
void WriteFile(const std::string& path, const std::string& bytes) {
    {
        // The inner block closes the stream before the note goes out; otherwise a process could
        // react to the note while bytes still sit in the stream's buffer. Binary mode keeps each
        // byte as given, which the damaged hives below depend on.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    GrynNoteStoreWritten();
}

} // namespace

TEST(RegistryTest, ValuesRoundTripByTheTwoCallProtocol) {
    TempMachine machine;
    DWORD disposition = 0;
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\GRYN\\Settings", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(SetString(key, u"Model", u"Tallix"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"Count", 7), ERROR_SUCCESS);

    // The size first, then a buffer one byte short, then the exact buffer.
    DWORD type = 0;
    DWORD size = 0;
    // With no data buffer the call succeeds and only reports type and size.
    EXPECT_EQ(RegQueryValueExW(key, u"Model", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // "Tallix" is 6 units plus a terminator, 7 units of 2 bytes, which makes 14.
    EXPECT_EQ(size, 14u);
    BYTE buf[32];
    // The fill pattern makes any byte written by the failing query visible.
    std::memset(buf, 0xAA, sizeof buf);
    // The size is the capacity on the way in and the stored size on the way out, so a failed query
    // still tells how much room to provide.
    size = 13;
    EXPECT_EQ(RegQueryValueExW(key, u"Model", nullptr, &type, buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(buf[0], 0xAA) << "a failed query leaves the buffer alone";
    size = 14;
    EXPECT_EQ(RegQueryValueExW(key, u"Model", nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf)), u"Tallix");
    EXPECT_EQ(GetDword(key, u"Count"), 7u);
    // A buffer without a size has no known capacity, so this is refused rather than treated as a
    // size query.
    EXPECT_EQ(RegQueryValueExW(key, u"Model", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);

    // Missing values and keys; the default value is the one without a name.
    EXPECT_EQ(RegQueryValueExW(key, u"Absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A null name is a valid way to ask for the default value; it is simply not set yet. Below it
    // is written under a null name and read under an empty one, which shows that both mean the
    // same value.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetString(key, nullptr, u"default"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u""), u"default");
    HKEY missing = nullptr;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\GRYN\\Absent", KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);

    // Creating it again opens it.
    HKEY again = Create(HKEY_CURRENT_USER, u"Software\\GRYN\\Settings", KEY_READ, &disposition);
    // The variable still held the answer of the first create, so this also proves that the second
    // call wrote it.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(GetString(again, u"Model"), u"Tallix");
    EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST(RegistryTest, StringStoredWithoutTerminatorGetsOneWhenTheBufferHasRoom) {
    TempMachine machine;
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\GRYN");
    const char16_t ab[] = u"ab";
    // Four bytes are just the two letters; the array's terminator is left out on purpose.
    ASSERT_EQ(RegSetValueExW(key, u"Short", 0, REG_SZ, reinterpret_cast<const BYTE*>(ab), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Raw", 0, REG_BINARY, reinterpret_cast<const BYTE*>(ab), 4),
              ERROR_SUCCESS);

    struct Case {
        const char16_t* name;
        DWORD cap;
        BYTE after; // the bytes after the stored 4
    };
    // With 8 bytes of room the string gets a two-byte terminator at offsets 4 and 5. With exactly
    // 4 there is no room, and the query still succeeds without one. Binary data gets none even
    // when there is room, since the terminator belongs to the string type.
    const Case cases[] = {{u"Short", 8, 0x00}, {u"Short", 4, 0xEE}, {u"Raw", 8, 0xEE}};
    for (const Case& c : cases) {
        BYTE buf[8];
        // The fill differs from zero, so an added terminator can be told from untouched memory.
        std::memset(buf, 0xEE, sizeof buf);
        DWORD size = c.cap;
        EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, nullptr, buf, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, 4u) << "the size answered is the stored size";
        EXPECT_EQ(std::memcmp(buf, ab, 4), 0);
        EXPECT_EQ(buf[4], c.after);
        EXPECT_EQ(buf[5], c.after);
        EXPECT_EQ(buf[6], 0xEE) << "nothing past the terminator is touched";
    }
    RegCloseKey(key);
}

TEST(RegistryTest, KeysAndValuesIgnoreCaseAndKeepTheirFirstSpelling) {
    TempMachine machine;
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Gryn\\Alpha");
    ASSERT_EQ(SetString(key, u"PaperSize", u"A4"), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY other = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"SOFTWARE\\gryn\\ALPHA", KEY_ALL_ACCESS, &other), ERROR_SUCCESS);
    EXPECT_EQ(GetString(other, u"papersize"), u"A4");
    ASSERT_EQ(SetString(other, u"PAPERSIZE", u"Letter"), ERROR_SUCCESS);
    // The write through another spelling replaced the data of the one existing value; it neither
    // added a second value nor renamed the first.
    EXPECT_EQ(ValueNames(other), std::vector<std::u16string>{u"PaperSize"});
    EXPECT_EQ(GetString(other, u"PaperSize"), u"Letter");
    RegCloseKey(other);

    // A deeper create through another spelling keeps the existing parts as first written.
    HKEY deeper = Create(HKEY_CURRENT_USER, u"SOFTWARE\\GRYN\\alpha\\Beta");
    RegCloseKey(deeper);
    HKEY gryn = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"software\\GRYN", KEY_READ, &gryn), ERROR_SUCCESS);
    // A single entry shows that "alpha" in the deeper path was matched to the existing key instead
    // of becoming a sibling.
    EXPECT_EQ(SubkeyNames(gryn), std::vector<std::u16string>{u"Alpha"});
    RegCloseKey(gryn);
}

TEST(RegistryTest, EnumerationListsSubkeysByNameAndValuesInOrderOfCreation) {
    TempMachine machine;
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\GRYN");
    // The subkeys are created out of order, so a listing in creation order would fail.
    // "beta\Inner" lies one level deeper and must not show up among the direct subkeys.
    for (const char16_t* sub : {u"gamma", u"Alpha", u"beta", u"beta\\Inner", u"Alpha!"}) {
        RegCloseKey(Create(key, sub));
    }
    EXPECT_EQ(SubkeyNames(key), (std::vector<std::u16string>{u"Alpha", u"Alpha!", u"beta", u"gamma"}));

    WCHAR small[5];
    DWORD cch = 5;
    // Index 1 is "Alpha!", which takes seven units with its terminator.
    EXPECT_EQ(RegEnumKeyExW(key, 1, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    cch = 6;
    EXPECT_EQ(RegEnumKeyExW(key, 1, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    ASSERT_EQ(SetString(key, u"Zeta", u"last letter"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"alpha", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key, u"Mid", u"m"), ERROR_SUCCESS);
    // The names are in neither alphabetical nor reverse order, so only creation order can give
    // this list.
    EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"Zeta", u"alpha", u"Mid"}));

    // The value data follows the same size protocol as a query.
    WCHAR name[16];
    cch = 16;
    DWORD type = 0;
    BYTE data[8];
    DWORD size = sizeof data;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, data, &size), ERROR_MORE_DATA);
    // "last letter" is 11 units plus a terminator, 24 bytes, against a buffer of 8.
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(type, REG_SZ);
    // Both counts were overwritten by the call before and have to be restored to the buffer sizes.
    cch = 16;
    size = sizeof data;
    EXPECT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, cch), u"alpha");
    EXPECT_EQ(size, 4u);
    // Three values have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(RegEnumValueW(key, 3, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST(RegistryTest, DeletingKeysAndValues) {
    TempMachine machine;
    // Parent is never created by itself; the one call makes it along with Child, which is why it
    // can be deleted separately further down.
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\GRYN\\Parent\\Child");
    ASSERT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\GRYN\\Parent"), ERROR_ACCESS_DENIED)
        << "a key with subkeys stays";
    // The value was stored as "v", so deletion ignores case as lookups do.
    EXPECT_EQ(RegDeleteValueW(key, u"V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"software\\gryn\\parent\\CHILD"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\GRYN\\Parent\\Child"), ERROR_FILE_NOT_FOUND);

    // The handle of a deleted key answers so, at every call.
    DWORD v = 0;
    DWORD size = sizeof v;
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(key, u"v", 2), ERROR_KEY_DELETED);
    HKEY sub = nullptr;
    // A deleted key cannot serve as a parent either; otherwise the create would put a subkey under
    // a key that no longer exists.
    EXPECT_EQ(RegCreateKeyExW(key, u"x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_KEY_DELETED);
    // The handle outlives its key and is still closed in the normal way.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // The same call was refused above; with Child gone the key has no subkeys and can go.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\GRYN\\Parent"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED) << "the hive root stays";
}

TEST(RegistryTest, PlainUserReadsButCannotWriteTheMachineHive) {
    TempMachine machine;
    // The role is switched in the machine's settings while the test runs. The setup needs an
    // administrator, because the key under test lies in the machine hive.
    machine.Set("Identity", "Administrator", "1");
    HKEY made = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Machine");
    ASSERT_EQ(SetString(made, u"Edition", u"Pro"), ERROR_SUCCESS);
    RegCloseKey(made);
    // From here to the next switch the calls are made as a plain user.
    machine.Set("Identity", "Administrator", "0");

    // Asking for any write right on a machine key is refused; read rights are granted.
    const REGSAM refused[] = {KEY_SET_VALUE, KEY_CREATE_SUB_KEY, DELETE,        WRITE_DAC,  WRITE_OWNER,
                              KEY_WRITE,     KEY_ALL_ACCESS,     GENERIC_WRITE, GENERIC_ALL};
    // A refused open must also leave the output handle null, so the handle is declared anew for
    // each right.
    for (REGSAM sam : refused) {
        HKEY key = nullptr;
        EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Machine", sam, &key), ERROR_ACCESS_DENIED)
            << sam;
        EXPECT_EQ(key, nullptr);
    }
    for (REGSAM sam : {KEY_READ, KEY_QUERY_VALUE, GENERIC_READ}) {
        HKEY key = nullptr;
        EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Machine", sam, &key), ERROR_SUCCESS) << sam;
        RegCloseKey(key);
    }

    HKEY key = nullptr;
    // Read rights alone do not help here: the key is missing, and adding it would change the
    // machine hive.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\New", 0, nullptr, 0, KEY_READ, nullptr,
                              &key, nullptr),
              ERROR_ACCESS_DENIED);
    // This key exists, so nothing would be created; the refusal comes from the rights asked for.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Machine", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    // The predefined handle was never opened with any rights, yet writes through it go through the
    // same check.
    EXPECT_EQ(SetString(HKEY_LOCAL_MACHINE, u"Top", u"x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Machine"), ERROR_ACCESS_DENIED);

    // RegOpenKeyW gives a plain user read rights on the machine hive: reads work, writes do not.
    ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Machine", &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"Edition"), u"Pro");
    EXPECT_EQ(SetString(key, u"Edition", u"Home"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key, u"Edition"), ERROR_ACCESS_DENIED);
    // Reading again shows that the refused write and delete changed nothing.
    EXPECT_EQ(GetString(key, u"Edition"), u"Pro");
    RegCloseKey(key);

    // The user's own hive is writable, except through a key opened for reading only.
    HKEY mine = Create(HKEY_CURRENT_USER, u"Software\\GRYN");
    RegCloseKey(mine);
    // The key is closed and reopened because the handle from Create carried full access, and this
    // step is about the rights RegOpenKeyW gives.
    ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, u"Software\\GRYN", &mine), ERROR_SUCCESS);
    EXPECT_EQ(SetString(mine, u"Edition", u"Home"), ERROR_SUCCESS);
    RegCloseKey(mine);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\GRYN", KEY_READ, &mine), ERROR_SUCCESS);
    // The same user may write this key, so the refusal comes from the handle's own rights.
    EXPECT_EQ(SetString(mine, u"Edition", u"Pro"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetString(mine, u"Edition"), u"Home");
    RegCloseKey(mine);

    // An administrator may do all of it.
    machine.Set("Identity", "Administrator", "1");
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Machine", KEY_WRITE | KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(SetString(key, u"Edition", u"Home"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Machine"), ERROR_SUCCESS);
}

TEST(RegistryTest, AnotherProcessSeesWritesAndDeletions) {
    TempMachine machine;
    machine.Set("Identity", "Administrator", "1");
    HKEY shared = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Shared");
    ASSERT_EQ(SetDword(shared, u"Generation", 1), ERROR_SUCCESS);
    HKEY doomed = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Doomed");
    ASSERT_EQ(SetDword(doomed, u"v", 1), ERROR_SUCCESS);
    // Reading before the child runs means this process already knows the old content, so the later
    // reads would reveal a stale copy.
    ASSERT_EQ(GetDword(shared, u"Generation"), 1u);

    int status = RunInChild([] {
        HKEY key = nullptr;
        // The child reports only through its result, where true becomes status 0. Each step is
        // guarded by ok, so after a failure the later ones are skipped.
        bool ok =
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\gryn\\shared", 0, KEY_ALL_ACCESS, &key) == 0 &&
            SetDword(key, u"Generation", 2) == 0;
        HKEY child = nullptr;
        ok = ok &&
             RegCreateKeyExW(key, u"FromChild", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr) == 0;
        ok = ok && RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Doomed") == 0;
        HKEY user = nullptr;
        ok = ok && RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\GRYN", 0, nullptr, 0, KEY_ALL_ACCESS,
                                   nullptr, &user, nullptr) == 0;
        return ok && SetString(user, u"Who", u"child") == 0;
    });
    ASSERT_EQ(status, 0);

    // The handle was opened before the child wrote; it sees the new value and the new subkey
    // without being reopened.
    EXPECT_EQ(GetDword(shared, u"Generation"), 2u);
    EXPECT_EQ(SubkeyNames(shared), std::vector<std::u16string>{u"FromChild"});
    LSTATUS rc = 0;
    GetDword(doomed, u"v", &rc);
    EXPECT_EQ(rc, ERROR_KEY_DELETED);
    HKEY user = nullptr;
    // This process never created the key, so the open can only succeed through what the child
    // stored.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\GRYN", KEY_READ, &user), ERROR_SUCCESS);
    EXPECT_EQ(GetString(user, u"Who"), u"child");
    RegCloseKey(user);
    RegCloseKey(doomed);
    RegCloseKey(shared);
}

TEST(RegistryTest, ReadScopeKeepsEachHiveUntilThisProcessChangesOne) {
    TempMachine machine;
    machine.Set("Identity", "Administrator", "1");
    HKEY shared = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Shared");
    ASSERT_EQ(SetDword(shared, u"Generation", 1), ERROR_SUCCESS);
    // Stores a generation from a separate process with its own handle, and answers 0 on success.
    // The value is captured by copy, as the child works on its own.
    auto childSets = [](DWORD generation) {
        return RunInChild([generation] {
            HKEY key = nullptr;
            return RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Shared", 0, KEY_ALL_ACCESS, &key) ==
                       0 &&
                   SetDword(key, u"Generation", generation) == 0;
        });
    };

    ASSERT_TRUE(GrynBeginStoreReads());
    EXPECT_EQ(GetDword(shared, u"Generation"), 1u);
    ASSERT_EQ(childSets(2), 0);
    // The scope answers from the hive its first read found, through inner levels too.
    EXPECT_EQ(GetDword(shared, u"Generation"), 1u);
    // Scopes nest: ending this inner one leaves the outer one in force, so the value stays at 1
    // although the file already says 2.
    ASSERT_TRUE(GrynBeginStoreReads());
    EXPECT_EQ(GetDword(shared, u"Generation"), 1u);
    ASSERT_TRUE(GrynEndStoreReads());
    EXPECT_EQ(GetDword(shared, u"Generation"), 1u);
    // A write of this process is read back at once, with the hive as the file holds it now.
    ASSERT_EQ(SetDword(shared, u"Own", 5), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(shared, u"Own"), 5u);
    // The child's 2 appears although this process wrote only "Own": the write brought in the whole
    // current hive, not just the one value.
    EXPECT_EQ(GetDword(shared, u"Generation"), 2u);
    // So is a batch's write, and the batch's abandon.
    ASSERT_TRUE(GrynBeginStoreBatch());
    ASSERT_EQ(SetDword(shared, u"Generation", 7), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(shared, u"Generation"), 7u);
    // FALSE abandons the batch, and the call then answers FALSE as well. The 7 seen inside the
    // batch is gone and the value is 2 again.
    EXPECT_FALSE(GrynEndStoreBatch(FALSE));
    EXPECT_EQ(GetDword(shared, u"Generation"), 2u);
    ASSERT_EQ(childSets(3), 0);
    // The scope is still open after the batch, so it holds the hive it has now and the child's 3
    // stays hidden.
    EXPECT_EQ(GetDword(shared, u"Generation"), 2u);
    // The next read after the scope sees the other process's change.
    ASSERT_TRUE(GrynEndStoreReads());
    EXPECT_EQ(GetDword(shared, u"Generation"), 3u);
    // Clearing the last error first makes sure that the code checked below comes from the
    // unmatched end.
    SetLastError(0);
    EXPECT_FALSE(GrynEndStoreReads());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    RegCloseKey(shared);
}

TEST(RegistryTest, ConcurrentWritersLoseNothing) {
    TempMachine machine;
    // The key exists before any writer starts, so the children compete only over adding values.
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\GRYN"));
    constexpr int kWriters = 4;
    constexpr int kValues = 25;
    std::vector<std::unique_ptr<Child>> children;
    for (int w = 0; w < kWriters; ++w) {
        // All children are built before the first is joined, so that they can overlap. The index
        // is captured by copy because the loop changes it.
        children.push_back(std::make_unique<Child>([w](Child&) {
            HKEY key = nullptr;
            bool ok = RegOpenKeyW(HKEY_CURRENT_USER, u"Software\\GRYN", &key) == 0;
            for (int i = 0; ok && i < kValues; ++i) {
                // Names run from w0-A to w3-Y and must all be distinct. More than ten writers
                // would leave the digits, and 33 or more values would reach 'a', which counts as
                // the same name as 'A'.
                std::u16string name = u"w" + std::u16string(1, char16_t(u'0' + w)) + u"-" +
                                      std::u16string(1, char16_t(u'A' + i));
                ok = SetDword(key, name.c_str(), static_cast<DWORD>(i)) == 0;
            }
            return ok ? 0 : 1;
        }));
    }
    for (auto& child : children) {
        EXPECT_EQ(child->Join(), 0);
    }
    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\GRYN", KEY_READ, &key), ERROR_SUCCESS);
    // 4 writers with 25 values each make 100. A writer that saved over another's change would
    // leave fewer.
    EXPECT_EQ(ValueNames(key).size(), static_cast<size_t>(kWriters * kValues));
    RegCloseKey(key);
}

TEST(RegistryTest, OddNamesAndDataSurviveTheHiveFile) {
    TempMachine machine;
    // Quotes, percent signs and backslashes have a meaning in the hive's own text, so they must be
    // escaped on writing and restored on reading. The "%41" in the value name has to come back as
    // those three characters, not as the letter A.
    const std::u16string keyName = u"Software\\Odd \"quoted\" 100% \u00e9t\u00e9 \u65e5\u672c";
    const std::u16string valueName = u"with\\backslash = and \"quotes\" %41";
    // The length is given because the data begins with a zero byte, where a plain literal would
    // end.
    const std::string binary("\0\x01\xff\n\r\"%", 7);
    HKEY key = Create(HKEY_CURRENT_USER, keyName.c_str());
    ASSERT_EQ(SetString(key, valueName.c_str(), u"\u00fcber\nline"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"", 0, REG_BINARY, reinterpret_cast<const BYTE*>(binary.data()), 7), 0);
    // A null pointer is accepted with a length of 0; with a length above 0 it is refused, as the
    // bad argument test shows.
    ASSERT_EQ(RegSetValueExW(key, u"Empty", 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);

    // A fresh process parses the file again.
    int status = RunInChild([&] {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &k) != 0) {
            return false;
        }
        BYTE buf[16];
        DWORD size = sizeof buf;
        DWORD type = 0;
        // The value was stored under an empty name and is read here under a null one.
        bool ok = RegQueryValueExW(k, nullptr, nullptr, &type, buf, &size) == 0 && size == 7 &&
                  type == REG_BINARY && std::memcmp(buf, binary.data(), 7) == 0;
        size = sizeof buf;
        ok = ok && RegQueryValueExW(k, u"empty", nullptr, &type, buf, &size) == 0 && size == 0 &&
             type == REG_NONE;
        return ok && GetString(k, valueName.c_str()) == u"\u00fcber\nline";
    });
    EXPECT_EQ(status, 0);
}

TEST(RegistryTest, DamagedHiveAnswersAnErrorAndIsLeftAsItIs) {
    TempMachine machine;
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\A"));
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\B"));
    const std::string hive = machine.Root() + "/registry/users/user.hive";
    const std::string good = ReadFile(hive);
    // The position is used to cut the text below. Without a match substr would return the whole
    // good hive, and that case would no longer be damaged.
    ASSERT_NE(good.find("END "), std::string::npos) << good;

    // The samples show the format: a header line, a K line for each key with its parent present, a
    // V line for each value, and an END line with the counts of keys and values. Two K lines and
    // no V line need "END 2 0". Most handwritten hives here have matching counts, so that they are
    // refused for the one fault named beside them.
    const std::string damaged[] = {
        "",
        "garbage\n",
        std::string("\0\0\0\0", 4),
        good.substr(0, good.find("END ")),                                 // cut before its end
        good.substr(0, good.size() - 1),                                   // last line without its newline
        good + "K \"Software\\C\"\n",                                      // something after the end
        "GRYN REGISTRY HIVE 1\nK \"\"\nK \"A\\B\"\nEND 2 0\n",             // a key without its parent
        "GRYN REGISTRY HIVE 1\nK \"\"\nV 1 \"x\"=abc\nEND 1 1\n",          // odd hex
        "GRYN REGISTRY HIVE 1\nK \"\"\nV 1 \"x\"=\nV 1 \"X\"=\nEND 1 2\n", // a value twice
        "GRYN REGISTRY HIVE 1\nK \"\"\nK \"%00G1\"\nEND 2 0\n",            // bad escape
        "GRYN REGISTRY HIVE 1\nK \"\"\nEND 5 0\n",                         // counts that do not match
    };
    for (const std::string& text : damaged) {
        WriteFile(hive, text);
        HKEY key = nullptr;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\A", KEY_READ, &key), ERROR_BADDB) << text;
        // Creating must fail too: starting from an empty hive here would replace the file and lose
        // what it still holds.
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(SetString(HKEY_CURRENT_USER, u"x", u"y"), ERROR_BADDB);
        EXPECT_EQ(ReadFile(hive), text) << "a damaged hive is not overwritten";
    }

    // Once the hive is good again, a fresh write keeps the other keys.
    WriteFile(hive, good);
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\C"));
    HKEY software = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software", KEY_READ, &software), ERROR_SUCCESS);
    // A and B beside C show that the write started from the restored hive.
    EXPECT_EQ(SubkeyNames(software), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    RegCloseKey(software);
}

TEST(RegistryTest, EveryTruncatedOrAlteredHiveIsReadSafely) {
    TempMachine machine;
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\GRYN");
    ASSERT_EQ(SetString(key, u"Name", u"x y"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"Count", 3), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string hive = machine.Root() + "/registry/users/user.hive";
    const std::string good = ReadFile(hive);

    // Every proper prefix lacks its END line (or its last newline) and is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        // The lengths run from 0, an empty file, to one byte less than the whole.
        WriteFile(hive, good.substr(0, n));
        EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\GRYN", KEY_READ, &key), ERROR_BADDB) << n;
    }
    // A changed byte is either refused or read as some other whole hive; never a crash.
    for (size_t n = 0; n < good.size(); ++n) {
        // The bytes are mostly those the format itself uses, plus a zero byte and 0xff, so each
        // position is tried with something that may shift the structure.
        for (char c : {'\0', '\n', '"', '%', 'K', '0', '\xff'}) {
            std::string altered = good;
            altered[n] = c;
            WriteFile(hive, altered);
            LSTATUS rc = Open(HKEY_CURRENT_USER, u"Software\\GRYN", KEY_READ, &key);
            // Success is possible when the byte already had this value or changed only data. A
            // changed letter in a key name gives another whole hive in which the key asked for is
            // not found.
            EXPECT_TRUE(rc == ERROR_BADDB || rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) << n << rc;
            if (rc == ERROR_SUCCESS) {
                // The result does not matter, as the data may have been altered; the call only has
                // to return.
                GetString(key, u"Name");
                RegCloseKey(key);
            }
        }
    }
}

TEST(RegistryTest, CurrentUserHiveBelongsToTheUser) {
    TempMachine machine;
    machine.Set("Identity", "User", "Alice");
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\GRYN");
    ASSERT_EQ(SetString(key, u"Owner", u"alice"), ERROR_SUCCESS);
    RegCloseKey(key);
    // The user's name becomes the file's name, in the spelling that was set when the hive was
    // written.
    EXPECT_FALSE(ReadFile(machine.Root() + "/registry/users/Alice.hive").empty());

    machine.Set("Identity", "User", "bob");
    // Bob has stored nothing yet. That reads as an empty hive, so the key is not found, and not as
    // a damaged one.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\GRYN", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    machine.Set("Identity", "User", "ALICE");
    // Another spelling of the name reaches the same hive, so the user is matched without regard to
    // case.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\GRYN", KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, u"Owner"), u"alice");
    RegCloseKey(key);
}

TEST(RegistryTest, BadArgumentsAnswerErrorCodes) {
    TempMachine machine;
    HKEY key = nullptr;
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software", KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    // This predefined root is not served here and answers like an unknown handle.
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"x", KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Open(bogus, u"x", KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER);
    // Both paths contain an empty part, one at the start and one in the middle. A single backslash
    // at the end is accepted, as the create further down shows.
    for (const char16_t* path : {u"\\Software", u"Software\\\\GRYN"}) {
        EXPECT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BAD_PATHNAME);
        EXPECT_EQ(Open(HKEY_CURRENT_USER, path, KEY_READ, &key), ERROR_BAD_PATHNAME);
    }
    // One more than the 255 units a key name may have.
    std::u16string tooLong(256, u'k');
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, tooLong.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_INVALID_PARAMETER);

    key = Create(HKEY_CURRENT_USER, u"Software\\GRYN\\");
    EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    DWORD cch = 8;
    // The key has no subkeys, so the arguments are checked before the index; otherwise this would
    // answer that there are no more items.
    EXPECT_EQ(RegEnumKeyExW(key, 0, nullptr, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegEnumValueW(key, 0, nullptr, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // No key is opened after the first close, so the old value cannot have been given to a new
    // handle.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetString(key, u"v", u"x"), ERROR_INVALID_HANDLE);

    // Opening with no subkey answers the predefined key itself.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, nullptr, KEY_READ, &key), ERROR_SUCCESS);
    // No new handle is made, so there is nothing to close.
    EXPECT_EQ(key, HKEY_CURRENT_USER);
}

TEST(RegistryTest, UnchangedWriteLeavesTheFileAndAnOutsideRewriteIsSeenAtOnce) {
    TempMachine machine;
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Stamp");
    // All four bytes are equal, so the text in the file is "11111111" in whatever byte order it is
    // kept, and can be found below.
    ASSERT_EQ(SetDword(key, u"v", 0x11111111), ERROR_SUCCESS);
    const std::string hive = machine.Root() + "/registry/users/user.hive";
    struct stat before {};
    ASSERT_EQ(::stat(hive.c_str(), &before), 0);
    const std::string written = ReadFile(hive);

    // The same value again changes no byte: the file is not written.
    ASSERT_EQ(SetDword(key, u"v", 0x11111111), ERROR_SUCCESS);
    struct stat after {};
    ASSERT_EQ(::stat(hive.c_str(), &after), 0);
    // The same inode shows that the file was not replaced by a new one, and the unchanged time
    // that it was not written in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(hive), written);
    EXPECT_EQ(GetDword(key, u"v"), 0x11111111u);

    // Another writer rewrites the file in place at once with as many bytes: the next read sees it,
    // whether or not the file system's stamp moved.
    const std::size_t at = written.find("11111111");
    ASSERT_NE(at, std::string::npos) << written;
    std::string changed = written;
    // Eight digits replace eight, so the file's size gives no hint of the change.
    changed.replace(at, 8, "22222222");
    WriteFile(hive, changed);
    EXPECT_EQ(GetDword(key, u"v"), 0x22222222u);
    RegCloseKey(key);
}

// The store stamp stands while printers are opened and closed, and moves with every stored write:
// this process's hive and INI writes, another process's write, an outside write told, a load of the
// machine, and a hive edit inside the thread's store batch.
TEST(RegistryTest, StoreStampMovesWithEveryStoredWriteButNotWithAPrinterClosed) {
    gryn::test::PrinterMachine machine;
    machine.Set("Identity", "Administrator", "1");
    // The INI writers below need this directory, since writing a profile string does not create
    // one.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\data", nullptr));
    HKEY shared = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN\\Shared");
    auto stamp = [] {
        GRYN_STORE_STAMP s{};
        EXPECT_TRUE(GrynStoreStamp(&s));
        return s;
    };
    auto same = [](const GRYN_STORE_STAMP& a, const GRYN_STORE_STAMP& b) {
        // The stamps are compared byte by byte, which is why each starts out zeroed before it is
        // filled.
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    // OpenPrinterW takes a pointer to a writable string, so the name is kept in a local one.
    std::u16string name = machine.Printer().name;
    const GRYN_STORE_STAMP before = stamp();
    // The second round opens the printer after a complete close, so both a first and a repeated
    // use are covered.
    for (int i = 0; i < 2; ++i) {
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        ASSERT_TRUE(ClosePrinter(printer));
    }
    EXPECT_TRUE(same(before, stamp()));

    const struct {
        const char* what;
        std::function<bool()> write;
    } writers[] = {
        {"registry write", [&] { return SetDword(shared, u"v", 1) == ERROR_SUCCESS; }},
        {"INI write", [] { return WritePrivateProfileStringW(u"s", u"k", u"1", u"C:\\data\\a.ini") != 0; }},
        {"another process's write",
         [] {
             // The value differs from the 1 stored just before, so the file's content really
             // changes.
             return RunInChild([] {
                        return WritePrivateProfileStringW(u"s", u"k", u"2", u"C:\\data\\a.ini") != 0;
                    }) == 0;
         }},
        {"an outside write told",
         [] {
             // Nothing is written here; the note alone has to move the stamp, because the platform
             // cannot know what the outside writer changed.
             GrynNoteStoreWritten();
             return true;
         }},
        {"machine loaded",
         [&] {
             // The setting already has this value, so it is the loading of the machine that must
             // move the stamp.
             machine.Set("Identity", "Administrator", "1");
             return true;
         }},
    };
    for (const auto& w : writers) {
        // A new stamp is taken for each writer, so one writer's change cannot hide that the next
        // one moved nothing.
        const GRYN_STORE_STAMP was = stamp();
        ASSERT_TRUE(w.write()) << w.what;
        EXPECT_FALSE(same(was, stamp())) << w.what;
    }
    // Inside a store batch a hive edit is read back at once: the stamp moved, or tells nothing.
    const GRYN_STORE_STAMP was = stamp();
    ASSERT_TRUE(GrynBeginStoreBatch());
    ASSERT_EQ(SetDword(shared, u"v", 2), ERROR_SUCCESS);
    GRYN_STORE_STAMP inBatch{};
    // The call may decline inside a batch. That is acceptable, because a caller without a stamp
    // has nothing to match against an older one; only an unchanged stamp would wrongly vouch for
    // old data.
    const BOOL told = GrynStoreStamp(&inBatch);
    EXPECT_TRUE(!told || !same(was, inBatch));
    GrynEndStoreBatch(FALSE);
    EXPECT_FALSE(GrynStoreStamp(nullptr));
    RegCloseKey(shared);
}
