// What the platform keeps with files and folders beyond the host's mode: the hidden attribute,
// links reported and never followed by attribute changes or deletes, and the owner and DACL set
// on an entry, inherited by what lies in a folder and checked by the file functions.
#include "machine_fixture.h"
#include "sid_bytes.h"

#include "platform/folder_security.h"
#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winsec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using gryn::test::TempMachine;

namespace {

namespace fs = std::filesystem;

// Replaces the whole file with the text, without its terminating zero. It returns false when the
// open or the write is refused, so tests also use it to probe whether the current identity may
// create or write at a path.
bool WriteText(const std::u16string& path, const char* text) {
    HANDLE h =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // The result is kept until the handle is closed, so a failed write leaves no open handle
    // behind.
    const BOOL ok = WriteFile(h, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    CloseHandle(h);
    return ok != FALSE;
}

std::vector<BYTE> Sid(BYTE authority, std::initializer_list<DWORD> subs) {
    return gryn::test::SidBytes(authority, subs);
}
// These are the well-known SIDs S-1-1-0 and S-1-5-32-544. A SID takes 8 bytes and 4 more for each
// subauthority, so they are 12 and 16 bytes long, which sets the ACE sizes further down.
const std::vector<BYTE> kEveryone = Sid(1, {0});
const std::vector<BYTE> kAdministrators = Sid(5, {32, 544});

// An absolute descriptor with an owner (optional) and a DACL of allowed ACEs.
struct Descriptor {
    // The descriptor is absolute: it only points into the acl and owner vectors below. The object
    // must outlive each call that uses sd, and the sd of a copy would still point into the
    // original's buffers.
    SECURITY_DESCRIPTOR sd{};
    std::vector<BYTE> acl;
    std::vector<BYTE> owner;
    struct Ace {
        std::vector<BYTE> sid;
        BYTE flags;
        ACCESS_MASK mask;
    };
    // An empty ownerSid leaves the owner unset. Passing withDacl as false leaves the descriptor
    // without a DACL, which is not the same as an empty list of ACEs: an empty DACL grants
    // nothing, a missing one restricts nothing.
    Descriptor(std::vector<BYTE> ownerSid, const std::vector<Ace>& aces, bool withDacl = true)
        : owner(ownerSid) {
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        if (!owner.empty()) {
            // The pointer is to the member, not to the ownerSid parameter, which is gone when the
            // constructor returns.
            SetSecurityDescriptorOwner(&sd, owner.data(), FALSE);
        }
        if (withDacl) {
            // An ACL has an 8-byte header, and each ACE adds 8 bytes and its SID. One ACE for
            // Everyone gives 8 + 8 + 12 = 28 bytes. The full size is reached before InitializeAcl
            // because a later resize could move the buffer away from the pointer stored in sd.
            acl.resize(8);
            for (const Ace& a : aces) {
                acl.resize(acl.size() + 8 + a.sid.size());
            }
            InitializeAcl(reinterpret_cast<PACL>(acl.data()), static_cast<DWORD>(acl.size()), ACL_REVISION);
            for (const Ace& a : aces) {
                // The ACE is laid out by hand: type at 0, flags at 1, the total size at 2, the
                // mask at 4 and the SID from 8 on.
                std::vector<BYTE> ace(8 + a.sid.size());
                ace[0] = ACCESS_ALLOWED_ACE_TYPE;
                ace[1] = a.flags;
                const WORD size = static_cast<WORD>(ace.size());
                std::memcpy(&ace[2], &size, 2);
                std::memcpy(&ace[4], &a.mask, 4);
                std::memcpy(&ace[8], a.sid.data(), a.sid.size());
                // MAXDWORD as the index appends, so the ACEs keep the order of the list, which the
                // tests rely on when they read them back.
                EXPECT_TRUE(AddAce(reinterpret_cast<PACL>(acl.data()), ACL_REVISION, MAXDWORD, ace.data(),
                                   static_cast<DWORD>(ace.size())));
            }
            SetSecurityDescriptorDacl(&sd, TRUE, reinterpret_cast<PACL>(acl.data()), FALSE);
        }
    }
};

// The owner and ACEs GetFileSecurityW reports.
struct ReadBack {
    // Stays false when the descriptor could not be read; the other members then keep their
    // defaults.
    bool ok = false;
    std::vector<BYTE> owner;
    // Tells a missing DACL from an empty one, since aces is empty in both cases.
    bool daclPresent = false;
    struct Ace {
        BYTE flags;
        ACCESS_MASK mask;
        std::vector<BYTE> sid;
    };
    std::vector<Ace> aces;
};
ReadBack Read(const std::u16string& path) {
    ReadBack out;
    DWORD needed = 0;
    // The first call has no buffer and only asks for the size, so its failure is expected and not
    // checked. The second call decides whether the read worked.
    GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, 0,
                     &needed);
    std::vector<BYTE> bytes(needed);
    if (!GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, bytes.data(),
                          needed, &needed)) {
        return out;
    }
    out.ok = true;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    GetSecurityDescriptorOwner(bytes.data(), &owner, &defaulted);
    if (owner) {
        // The owner points into the local buffer, so its bytes are copied out before the buffer
        // goes away.
        out.owner.assign(static_cast<BYTE*>(owner), static_cast<BYTE*>(owner) + GetLengthSid(owner));
    }
    BOOL present = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(bytes.data(), &present, &dacl, &defaulted);
    out.daclPresent = present != FALSE;
    if (dacl) {
        // Walks the ACEs from behind the 8-byte ACL header. The size stored at offset 2 of each
        // ACE gives both the end of its SID and the step to the next one: an ACE for Everyone has
        // size 20, so its SID is bytes 8 to 19. The fields are copied with memcpy because the byte
        // buffer promises no alignment.
        const BYTE* at = reinterpret_cast<const BYTE*>(dacl) + 8;
        for (WORD i = 0; i < dacl->AceCount; ++i) {
            WORD size = 0;
            std::memcpy(&size, at + 2, 2);
            ACCESS_MASK mask = 0;
            std::memcpy(&mask, at + 4, 4);
            out.aces.push_back({at[1], mask, std::vector<BYTE>(at + 8, at + size)});
            at += size;
        }
    }
    return out;
}

class FileSecurityTest : public ::testing::Test {
  protected:
    // The identity belongs to the process and not to the fixture, so without this a test would
    // pass its user on to the next one.
    void TearDown() override { gryn::machine::ClearProcessIdentity(); }
    TempMachine machine;
};

TEST_F(FileSecurityTest, HiddenAttributeIsKeptThroughRenamesCopiesAndRewrites) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\data", nullptr));
    ASSERT_TRUE(WriteText(u"C:\\data\\a.ini", "[s]\r\nk=1\r\n"));
    EXPECT_TRUE(SetFileAttributesW(u"C:\\data", FILE_ATTRIBUTE_HIDDEN));
    // The directory bit is reported although only the hidden bit was passed in; the archive bit of
    // the file below behaves the same way.
    EXPECT_EQ(GetFileAttributesW(u"C:\\data"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(SetFileAttributesW(u"C:\\data\\a.ini", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\a.ini"),
              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(DeleteFileW(u"C:\\data\\a.ini")) << "read-only";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // The last argument makes the copy fail if the target exists. Only the hidden bit of the copy
    // is compared.
    EXPECT_TRUE(CopyFileW(u"C:\\data\\a.ini", u"C:\\data\\b.ini", TRUE));
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\b.ini") & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN)
        << "copied";
    // Sets the hidden bit alone, which drops any read-only bit, so that the move and the INI
    // rewrite below work on a writable file.
    EXPECT_TRUE(SetFileAttributesW(u"C:\\data\\b.ini", FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(MoveFileExW(u"C:\\data\\b.ini", u"C:\\data\\c.ini", 0));
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\c.ini"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN)
        << "moved";
    EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"2", u"C:\\data\\c.ini"));
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\c.ini"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN)
        << "an INI rewrite keeps it";
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(u"C:\\data\\c.ini", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    FindClose(find);
    // FILE_ATTRIBUTE_NORMAL clears the hidden bit, and the archive bit remains.
    EXPECT_TRUE(SetFileAttributesW(u"C:\\data\\c.ini", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\c.ini"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FileSecurityTest, LinksAreReportedAndNeverFollowedByChangesOrDeletes) {
    // A file and a folder outside the machine, reached through links planted in it.
    const fs::path outside = fs::path(machine.Host(u"C:\\")).parent_path().parent_path() / "outside";
    fs::create_directories(outside / "dir");
    { std::ofstream(outside / "victim.txt") << "keep"; }
    { std::ofstream(outside / "dir" / "inner.txt") << "keep"; }
    // The target is made read-only so that a followed link would show: setting
    // FILE_ATTRIBUTE_NORMAL through it would give the write permission back, and the check of the
    // permissions below would fail.
    fs::permissions(outside / "victim.txt", fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\data", nullptr));
    fs::create_symlink(outside / "victim.txt", machine.Host(u"C:\\data") + "/file.ini");
    fs::create_directory_symlink(outside / "dir", machine.Host(u"C:\\data") + "/folder");
    // The third kind of link has no target at all. It must still be listed, report attributes and
    // be deletable.
    fs::create_symlink(outside / "missing", machine.Host(u"C:\\data") + "/dangling.ini");

    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\file.ini") & FILE_ATTRIBUTE_REPARSE_POINT,
              FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\folder") & FILE_ATTRIBUTE_REPARSE_POINT,
              FILE_ATTRIBUTE_REPARSE_POINT);
    // With no target to ask, these attributes can only come from the link itself, so they are
    // compared in full and not just for the reparse bit.
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\dangling.ini"),
              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
    std::vector<std::u16string> links;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(u"C:\\data\\*.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            links.emplace_back(data.cFileName);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // The comparison covers the order too: the search has to give the names sorted.
    EXPECT_EQ(links, (std::vector<std::u16string>{u"dangling.ini", u"file.ini", u"folder"}));

    // No change reaches the target through a link.
    EXPECT_FALSE(SetFileAttributesW(u"C:\\data\\file.ini", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(fs::status(outside / "victim.txt").permissions() & fs::perms::owner_write, fs::perms::none)
        << "the target stays read-only";
    // The flags value 3 is OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE.
    Descriptor everyone({}, {{kEveryone, 3, FILE_ALL_ACCESS}});
    EXPECT_FALSE(SetFileSecurityW(u"C:\\data\\folder", DACL_SECURITY_INFORMATION, &everyone.sd));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

    // Deleting removes the links alone.
    EXPECT_TRUE(DeleteFileW(u"C:\\data\\file.ini"));
    // A link without a target is deleted as a file, since there is no folder behind it.
    EXPECT_TRUE(DeleteFileW(u"C:\\data\\dangling.ini"));
    EXPECT_FALSE(DeleteFileW(u"C:\\data\\folder")) << "a link to a folder goes with RemoveDirectoryW";
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\data\\folder"));
    EXPECT_TRUE(fs::exists(outside / "victim.txt"));
    EXPECT_TRUE(fs::exists(outside / "dir" / "inner.txt"));
    // RemoveDirectoryW takes only an empty folder, so its success also shows that all three links
    // are gone.
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\data")) << "empty now";
    // The write permission comes back before the tree is deleted, because some hosts refuse to
    // delete a read-only file.
    fs::permissions(outside / "victim.txt", fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(outside);
}

TEST_F(FileSecurityTest, OwnerAndDaclAreKeptInheritedAndReadBack) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\shared", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\shared\\sub", nullptr));
    // The folder's contents exist before it gets a DACL, so the ACEs read from them later cannot
    // have been handed out at their creation.
    ASSERT_TRUE(WriteText(u"C:\\shared\\a.vsd", "x"));
    ASSERT_TRUE(WriteText(u"C:\\shared\\sub\\b.vsd", "x"));
    ReadBack none = Read(u"C:\\shared");
    ASSERT_TRUE(none.ok);
    EXPECT_TRUE(none.owner.empty());
    EXPECT_FALSE(none.daclPresent) << "nothing set: no DACL, everything granted";

    // A plain user may not make Administrators the owner; an administrator may.
    gryn::machine::SetProcessIdentity(u"plain", false);
    // Carries an owner and no DACL, for calls that set the owner alone.
    Descriptor admins(kAdministrators, {}, false);
    EXPECT_FALSE(SetFileSecurityW(u"C:\\shared", OWNER_SECURITY_INFORMATION, &admins.sd));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_OWNER);
    EXPECT_TRUE(Read(u"C:\\shared").owner.empty());
    gryn::machine::SetProcessIdentity(u"admin", true);
    EXPECT_TRUE(SetFileSecurityW(u"C:\\shared", OWNER_SECURITY_INFORMATION, &admins.sd));
    Descriptor everyone({}, {{kEveryone, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS}});
    // The information flag selects which part of the descriptor is taken. This one has no owner,
    // and the owner set by the call before must survive, as the read below checks.
    EXPECT_TRUE(SetFileSecurityW(u"C:\\shared", DACL_SECURITY_INFORMATION, &everyone.sd));

    const ReadBack folder = Read(u"C:\\shared");
    EXPECT_EQ(folder.owner, kAdministrators);
    ASSERT_EQ(folder.aces.size(), 1u);
    EXPECT_EQ(folder.aces[0].flags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(folder.aces[0].mask, FILE_ALL_ACCESS);
    EXPECT_EQ(folder.aces[0].sid, kEveryone);
    // Below it: inherited, at any depth, files and folders alike; no owner of their own.
    for (const char16_t* path : {u"C:\\shared\\a.vsd", u"C:\\shared\\sub", u"C:\\shared\\sub\\b.vsd"}) {
        const ReadBack entry = Read(path);
        EXPECT_TRUE(entry.owner.empty());
        ASSERT_EQ(entry.aces.size(), 1u);
        // The inherited ACE carries only INHERITED_ACE; the two inherit flags of the folder's own
        // ACE are not repeated on the entries.
        EXPECT_EQ(entry.aces[0].flags, INHERITED_ACE);
        EXPECT_EQ(entry.aces[0].sid, kEveryone);
        EXPECT_EQ(entry.aces[0].mask, FILE_ALL_ACCESS);
    }
    // A rename carries the entry's own descriptor.
    EXPECT_TRUE(MoveFileExW(u"C:\\shared", u"C:\\shared2", 0));
    // The owner was set on the old path, so finding it here shows that it moved with the folder.
    EXPECT_EQ(Read(u"C:\\shared2").owner, kAdministrators);
}

// An entry takes the DACL of its nearest folder that has one, however deep it lies below it; an
// ACE that does not propagate reaches only the folder's own entries.
TEST_F(FileSecurityTest, TheNearestFolderWithADaclDecidesAtEveryDepth) {
    // Once the DACL is on the top folder, Everyone may only read. The later change of C:\top\a
    // needs the full access of Administrators, which reaches that folder because it lies directly
    // in C:\top.
    gryn::machine::SetProcessIdentity(u"admin", true);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\top", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\top\\a", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\top\\a\\b", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\top\\a\\b\\c", nullptr));
    ASSERT_TRUE(WriteText(u"C:\\top\\a\\b\\c\\f.vsd", "x"));
    Descriptor top({},
                   {{kEveryone, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_GENERIC_READ},
                    {kAdministrators, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE,
                     FILE_ALL_ACCESS}});
    ASSERT_TRUE(SetFileSecurityW(u"C:\\top", DACL_SECURITY_INFORMATION, &top.sd));
    // Both ACEs reach C:\top\a. NO_PROPAGATE_INHERIT_ACE stops the one for Administrators there,
    // so the entries further down keep one. The ACE for Everyone is first in the DACL and stays
    // first in each case.
    struct {
        const char16_t* path;
        std::size_t aces;
    } cases[] = {{u"C:\\top\\a", 2}, {u"C:\\top\\a\\b", 1}, {u"C:\\top\\a\\b\\c\\f.vsd", 1}};
    for (const auto& c : cases) {
        const ReadBack entry = Read(c.path);
        ASSERT_TRUE(entry.ok);
        ASSERT_EQ(entry.aces.size(), c.aces) << gryn::test::Utf8(c.path);
        EXPECT_EQ(entry.aces[0].sid, kEveryone);
        EXPECT_EQ(entry.aces[0].mask, FILE_GENERIC_READ);
    }
    // A DACL nearer to the file wins over the one above it.
    Descriptor near({}, {{kAdministrators, OBJECT_INHERIT_ACE, FILE_ALL_ACCESS}});
    ASSERT_TRUE(SetFileSecurityW(u"C:\\top\\a", DACL_SECURITY_INFORMATION, &near.sd));
    // The file lies two folders below C:\top\a and still takes its ACE. The ACE for Everyone from
    // C:\top is not merged in: the nearer DACL replaces the upper one as a whole.
    const ReadBack file = Read(u"C:\\top\\a\\b\\c\\f.vsd");
    ASSERT_EQ(file.aces.size(), 1u);
    EXPECT_EQ(file.aces[0].sid, kAdministrators);
    EXPECT_EQ(file.aces[0].mask, FILE_ALL_ACCESS);
}

// A file that CreateFileW creates takes the DACL of the attributes' descriptor; an existing file
// keeps its own; a damaged descriptor creates nothing.
TEST_F(FileSecurityTest, CreatedFileTakesTheDaclOfItsAttributes) {
    Descriptor everyone({}, {{kEveryone, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS}});
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &everyone.sd, FALSE};
    HANDLE h = CreateFileW(u"C:\\new.ini", GENERIC_WRITE, 0, &attributes, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    ReadBack created = Read(u"C:\\new.ini");
    ASSERT_EQ(created.aces.size(), 1u);
    // The DACL is stored as given: the ACE keeps its inherit flags and is not marked
    // INHERITED_ACE, unlike one that comes from a folder.
    EXPECT_EQ(created.aces[0].flags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(created.aces[0].mask, FILE_ALL_ACCESS);
    EXPECT_EQ(created.aces[0].sid, kEveryone);

    ASSERT_TRUE(WriteText(u"C:\\old.ini", "x"));
    // OPEN_ALWAYS opens the file that is already there, so the descriptor in the attributes must
    // have no effect.
    h = CreateFileW(u"C:\\old.ini", GENERIC_WRITE, 0, &attributes, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_FALSE(Read(u"C:\\old.ini").daclPresent) << "an existing file keeps its security";

    SECURITY_DESCRIPTOR damaged{};
    // The revision differs from SECURITY_DESCRIPTOR_REVISION, which is enough to make the
    // descriptor invalid.
    damaged.Revision = 7;
    SECURITY_ATTRIBUTES bad{sizeof(SECURITY_ATTRIBUTES), &damaged, FALSE};
    EXPECT_EQ(CreateFileW(u"C:\\bad.ini", GENERIC_WRITE, 0, &bad, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SECURITY_DESCR);
    // The refused call must not leave an empty file behind.
    EXPECT_EQ(GetFileAttributesW(u"C:\\bad.ini"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileSecurityTest, FileFunctionsCheckTheDescriptor) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\locked", nullptr));
    ASSERT_TRUE(WriteText(u"C:\\locked\\old.ini", "[s]\r\nk=1\r\n"));
    // Everyone reads; only Administrators change anything.
    Descriptor readOnly({}, {{kEveryone, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_GENERIC_READ},
                             {kAdministrators, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS}});
    gryn::machine::SetProcessIdentity(u"admin", true);
    ASSERT_TRUE(SetFileSecurityW(u"C:\\locked", DACL_SECURITY_INFORMATION, &readOnly.sd));

    gryn::machine::SetProcessIdentity(u"plain", false);
    WCHAR value[8];
    // The return value is the length of the text read, 1 for "1". The default is empty, so a
    // refused read would give 0.
    EXPECT_EQ(GetPrivateProfileStringW(u"s", u"k", u"", value, 8, u"C:\\locked\\old.ini"), 1u) << "reads";
    HANDLE h = CreateFileW(u"C:\\locked\\old.ini", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    // The calls run in the order of the rows while the array is built, all as the plain user. By
    // the time the loop starts they are done, and the error checked after it is that of the last
    // row, the DACL change.
    const struct {
        const char* name;
        BOOL done;
    } refused[] = {
        {"open for writing", CreateFileW(u"C:\\locked\\old.ini", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                         nullptr) != INVALID_HANDLE_VALUE},
        {"create a file", WriteText(u"C:\\locked\\new.ini", "x")},
        {"INI write", WritePrivateProfileStringW(u"s", u"k", u"2", u"C:\\locked\\old.ini")},
        {"INI in a new file", WritePrivateProfileStringW(u"s", u"k", u"2", u"C:\\locked\\new.ini")},
        {"delete", DeleteFileW(u"C:\\locked\\old.ini")},
        {"copy into", CopyFileW(u"C:\\locked\\old.ini", u"C:\\locked\\copy.ini", FALSE)},
        {"create a folder", CreateDirectoryW(u"C:\\locked\\sub", nullptr)},
        {"attributes", SetFileAttributesW(u"C:\\locked\\old.ini", FILE_ATTRIBUTE_HIDDEN)},
        {"remove the folder", RemoveDirectoryW(u"C:\\locked")},
        {"change the DACL", SetFileSecurityW(u"C:\\locked", DACL_SECURITY_INFORMATION, &readOnly.sd)},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(r.done) << r.name;
    }
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Two rows tried to create this file, one directly and one through the INI function; neither
    // may leave it behind.
    EXPECT_EQ(GetFileAttributesW(u"C:\\locked\\new.ini"), INVALID_FILE_ATTRIBUTES);

    gryn::machine::SetProcessIdentity(u"admin", true);
    // The administrator succeeds with calls that were refused above, so it was the identity that
    // decided and not the path or the arguments.
    EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"2", u"C:\\locked\\old.ini"));
    EXPECT_TRUE(WriteText(u"C:\\locked\\new.ini", "x"));
    EXPECT_TRUE(DeleteFileW(u"C:\\locked\\new.ini"));
}

// Inside a folder security scope each folder's stored security is read once: a change another
// thread makes is seen once the scope ends, a change of the scope's own thread at once.
TEST_F(FileSecurityTest, AFolderSecurityScopeReadsEachFolderOnce) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\scoped", nullptr));
    Descriptor readOnly({}, {{kEveryone, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_GENERIC_READ},
                             {kAdministrators, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS}});
    Descriptor open({}, {{kEveryone, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS}});
    // Stores the descriptor from a second thread, whose change the scope of the calling thread
    // does not notice. The identity is switched to the administrator for the call, as the DACL may
    // allow only that, and the join makes sure the change is stored before the helper returns. It
    // leaves the plain user set.
    const auto setByAnotherThread = [](Descriptor& descriptor) {
        gryn::machine::SetProcessIdentity(u"admin", true);
        std::thread([&] {
            EXPECT_TRUE(SetFileSecurityW(u"C:\\scoped", DACL_SECURITY_INFORMATION, &descriptor.sd));
        }).join();
        gryn::machine::SetProcessIdentity(u"plain", false);
    };
    gryn::machine::SetProcessIdentity(u"plain", false);
    {
        const gryn::FolderSecurityOnce scope;
        // This first write reads the folder's security, which has no DACL yet, and the scope goes
        // on using that answer.
        EXPECT_TRUE(WriteText(u"C:\\scoped\\a.ini", "x"));
        setByAnotherThread(readOnly);
        EXPECT_TRUE(WriteText(u"C:\\scoped\\b.ini", "x")) << "the folder as first read";
        {
            // Scopes nest. The end of the inner one must not drop what the outer one remembers, or
            // the write of d.ini below would meet the read-only DACL.
            const gryn::FolderSecurityOnce inner;
            EXPECT_TRUE(WriteText(u"C:\\scoped\\c.ini", "x"));
        }
        EXPECT_TRUE(WriteText(u"C:\\scoped\\d.ini", "x")) << "an inner level keeps the scope";
    }
    EXPECT_FALSE(WriteText(u"C:\\scoped\\e.ini", "x")) << "read again after the scope";
    {
        const gryn::FolderSecurityOnce scope;
        // The new scope starts with nothing remembered, so it reads the read-only DACL and
        // refuses.
        EXPECT_FALSE(WriteText(u"C:\\scoped\\f.ini", "x"));
        // Only Administrators may change the DACL at this point, so the identity is switched for
        // this one call.
        gryn::machine::SetProcessIdentity(u"admin", true);
        EXPECT_TRUE(SetFileSecurityW(u"C:\\scoped", DACL_SECURITY_INFORMATION, &open.sd));
        gryn::machine::SetProcessIdentity(u"plain", false);
        EXPECT_TRUE(WriteText(u"C:\\scoped\\g.ini", "x")) << "the thread's own change";
        setByAnotherThread(readOnly);
        // The scope holds the open DACL from the thread's own change, so the read-only one stored
        // since by the other thread is not seen yet.
        EXPECT_TRUE(WriteText(u"C:\\scoped\\h.ini", "x"));
        // A folder the thread creates is read afresh, with what lies above it.
        ASSERT_TRUE(CreateDirectoryW(u"C:\\scoped2", nullptr));
        // C:\scoped is neither the new folder nor above it, yet the write is refused: creating a
        // folder also makes the scope read this one again, and the read-only DACL shows.
        EXPECT_FALSE(WriteText(u"C:\\scoped\\i.ini", "x"));
    }
}

TEST(AddAceTest, InsertsWholeAcesAtTheIndex) {
    const std::vector<BYTE> users = Sid(5, {32, 545});
    // Room for the header, two ACEs of 20 bytes and one of 24, 72 bytes in all. After the ACEs for
    // Everyone (20) and Administrators (24) are in, 20 bytes are free.
    std::vector<BYTE> acl(8 + 2 * (8 + 12) + 8 + 16);
    auto* pacl = reinterpret_cast<PACL>(acl.data());
    ASSERT_TRUE(InitializeAcl(pacl, static_cast<DWORD>(acl.size()), ACL_REVISION));
    // Type and flags stay zero, which makes an allowed ACE without inheritance. The masks 1, 2 and
    // 4 used below only serve to tell the ACEs apart.
    auto ace = [](const std::vector<BYTE>& sid, ACCESS_MASK mask) {
        std::vector<BYTE> a(8 + sid.size());
        const WORD size = static_cast<WORD>(a.size());
        std::memcpy(&a[2], &size, 2);
        std::memcpy(&a[4], &mask, 4);
        std::memcpy(&a[8], sid.data(), sid.size());
        return a;
    };
    auto everyone = ace(kEveryone, 1);
    auto admins = ace(kAdministrators, 2);
    auto user = ace(users, 4);
    ASSERT_TRUE(AddAce(pacl, ACL_REVISION, MAXDWORD, everyone.data(), static_cast<DWORD>(everyone.size())));
    // Index 0 puts this ACE in front, so the one already there has to move up by 24 bytes.
    ASSERT_TRUE(AddAce(pacl, ACL_REVISION, 0, admins.data(), static_cast<DWORD>(admins.size())));
    EXPECT_EQ(pacl->AceCount, 2);
    // The mask starts 4 bytes into an ACE, and its low byte comes first. The first ACE's mask is
    // at 8 + 4 = 12, the second's at 8 + 24 + 4 = 36.
    EXPECT_EQ(acl[8 + 4], 2) << "inserted before the first";
    EXPECT_EQ(acl[8 + admins.size() + 4], 1);
    // One byte short of the size stored in the ACE. The 23 bytes would not fit in the free 20
    // either, so the expected error also shows that the form of the ACE is checked before the
    // space.
    EXPECT_FALSE(AddAce(pacl, ACL_REVISION, 1, user.data(), static_cast<DWORD>(user.size()) - 1))
        << "not a whole ACE";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    std::vector<BYTE> two = user;
    // Two whole ACEs in a row are a valid list, so this call gets past the check of the form and
    // fails only for space: 48 bytes against 20 free.
    two.insert(two.end(), user.begin(), user.end());
    EXPECT_FALSE(AddAce(pacl, ACL_REVISION, 1, two.data(), static_cast<DWORD>(two.size())));
    EXPECT_EQ(GetLastError(), ERROR_ALLOTTED_SPACE_EXCEEDED);
    // Neither refused call may change the list.
    EXPECT_EQ(pacl->AceCount, 2);
}

} // namespace
