// SIDs, ACLs, security descriptors, tokens and the access check.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winsec.h"

#include <cstring>
#include <thread>
#include <vector>

using gryn::test::TempMachine;

namespace {

// The administrator test the driver runs: an impersonation token checked against a
// descriptor whose one ACE grants the Administrators group access 3. Answers the access
// status, or -1 when a step fails.
int AdministratorCheck() {
    // OpenThreadToken fails with ERROR_NO_TOKEN on a thread that is not impersonating, so the
    // thread first has to take on its own identity.
    if (!ImpersonateSelf(SecurityImpersonation)) {
        return -1;
    }
    HANDLE token = nullptr;
    BOOL opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
    // Reverting before looking at the result ends the impersonation on both paths. The token
    // handle stays usable afterwards and is what AccessCheck gets below.
    RevertToSelf();
    if (!opened) {
        return -1;
    }
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, &admins)) {
        return -1;
    }
    // On 64-bit a SECURITY_DESCRIPTOR takes 40 bytes: 8 for revision, control and padding, then
    // four 8-byte pointers.
    void* sd = LocalAlloc(LPTR, 40);
    // Room for exactly one ACE: 8 bytes of ACL header, 8 of ACE header and mask, and the SID. Two
    // sub-authorities make the SID 16 bytes, so the ACL is 32.
    DWORD aclSize = GetLengthSid(admins) + 16;
    auto* acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
    int result = -1;
    // The steps run left to right and stop at the first failure, leaving result at -1. Owner and
    // group are needed as well as the DACL, because AccessCheck refuses a descriptor without them.
    if (InitializeSecurityDescriptor(sd, SECURITY_DESCRIPTOR_REVISION) &&
        InitializeAcl(acl, aclSize, ACL_REVISION) && AddAccessAllowedAce(acl, ACL_REVISION, 3, admins) &&
        SetSecurityDescriptorDacl(sd, TRUE, acl, FALSE) && SetSecurityDescriptorGroup(sd, admins, FALSE) &&
        SetSecurityDescriptorOwner(sd, admins, FALSE) && IsValidSecurityDescriptor(sd)) {
        // Read maps to 1, write to 2, execute to nothing and all to 3. The check asks for the
        // specific bit 1, which the mapping leaves as it is.
        GENERIC_MAPPING mapping = {1, 2, 0, 3};
        // 20 bytes hold a PRIVILEGE_SET with one entry, 8 for count and control plus 12 for the
        // entry. A smaller size fails with ERROR_INSUFFICIENT_BUFFER.
        BYTE privileges[20];
        DWORD privilegeSize = sizeof privileges;
        DWORD granted = 0;
        BOOL status = FALSE;
        if (AccessCheck(sd, token, 1, &mapping, reinterpret_cast<PRIVILEGE_SET*>(privileges), &privilegeSize,
                        &granted, &status)) {
            // The return value of AccessCheck says whether the check could run, and status carries
            // the verdict. A refusal is therefore 0 and stays distinct from the -1 of a failed
            // step.
            result = status ? 1 : 0;
        }
    }
    // The descriptor points at the ACL and the SID instead of holding copies, so they are freed
    // after the check is done.
    LocalFree(acl);
    LocalFree(sd);
    FreeSid(admins);
    CloseHandle(token);
    return result;
}

// Builds the bytes of a SID by hand, so that the API's results can be compared with something it
// did not make. Byte 0 is the revision, byte 1 the count, bytes 2 to 7 a big-endian authority
// whose low byte is the last, then come 4-byte little-endian sub-authorities. Sid(5, {32, 544})
// gives 1 2 0 0 0 0 0 5, 32 0 0 0, 32 2 0 0, which is 16 bytes.
std::vector<BYTE> Sid(BYTE authority, std::vector<DWORD> subs) {
    std::vector<BYTE> sid(8 + 4 * subs.size());
    sid[0] = 1;
    sid[1] = static_cast<BYTE>(subs.size());
    sid[7] = authority;
    std::memcpy(sid.data() + 8, subs.data(), 4 * subs.size());
    return sid;
}

// The well-known SIDs S-1-1-0, S-1-5-32-545, S-1-5-32-544 and S-1-5-18. The API takes non-const
// pointers, hence the const_casts where they are used; a test that wants a damaged SID changes a
// copy.
const std::vector<BYTE> kEveryone = Sid(1, {0});
const std::vector<BYTE> kUsers = Sid(5, {32, 545});
const std::vector<BYTE> kAdmins = Sid(5, {32, 544});
const std::vector<BYTE> kSystem = Sid(5, {18});

// A descriptor built from a list of ACEs, with an owner and group, and an impersonation token
// of the current identity, for AccessCheck cases.
class CheckBench {
  public:
    // One entry of the DACL: allow picks an allowed or a denied ACE. The order of the list is the
    // order in the ACL, and the access check depends on it.
    struct Ace {
        bool allow;
        DWORD mask;
        std::vector<BYTE> sid;
    };
    // The default owner is the system, which the plain test user is not, so the rights an owner
    // has by itself do not blur the result. A null owner leaves both owner and group unset, for
    // the case where AccessCheck must refuse the descriptor. Tests create their TempMachine first,
    // so that its identity is in force when the token is opened here.
    explicit CheckBench(const std::vector<Ace>& aces, const std::vector<BYTE>* owner = &kSystem) : acl_(512) {
        EXPECT_TRUE(InitializeAcl(Acl(), static_cast<DWORD>(acl_.size()), ACL_REVISION));
        for (const Ace& a : aces) {
            auto* sid = const_cast<BYTE*>(a.sid.data());
            EXPECT_TRUE(a.allow ? AddAccessAllowedAce(Acl(), ACL_REVISION, a.mask, sid)
                                : AddAccessDeniedAce(Acl(), ACL_REVISION, a.mask, sid));
        }
        EXPECT_TRUE(InitializeSecurityDescriptor(&sd_, SECURITY_DESCRIPTOR_REVISION));
        EXPECT_TRUE(SetSecurityDescriptorDacl(&sd_, TRUE, Acl(), FALSE));
        if (owner) {
            // The descriptor stores just a pointer to the SID, so the bench keeps its own writable
            // copy, which serves as owner and group alike.
            owner_ = *owner;
            EXPECT_TRUE(SetSecurityDescriptorOwner(&sd_, owner_.data(), FALSE));
            EXPECT_TRUE(SetSecurityDescriptorGroup(&sd_, owner_.data(), FALSE));
        }
        EXPECT_TRUE(ImpersonateSelf(SecurityImpersonation));
        EXPECT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token_));
        RevertToSelf();
    }
    ~CheckBench() { CloseHandle(token_); }
    PACL Acl() { return reinterpret_cast<PACL>(acl_.data()); }
    SECURITY_DESCRIPTOR* Descriptor() { return &sd_; }
    HANDLE Token() const { return token_; }
    // AccessCheck with the generic mapping {1, 2, 4, 7}: answers the granted access, or
    // 0xFFFFFFFF when the call itself failed.
    DWORD Check(DWORD desired) {
        GENERIC_MAPPING mapping = {1, 2, 4, 7};
        PRIVILEGE_SET privileges{};
        DWORD size = sizeof privileges;
        // The outputs start with values that no case expects for a refusal. A check that forgot to
        // write them would show up as 0xDEAD instead of 0.
        DWORD granted = 0xDEAD;
        BOOL status = TRUE;
        if (!AccessCheck(&sd_, token_, desired, &mapping, &privileges, &size, &granted, &status)) {
            return 0xFFFFFFFF;
        }
        // Verdict and mask have to agree: success goes with a nonzero mask, refusal with 0. This
        // also covers a request for no access at all, which counts as refused.
        EXPECT_EQ(status != FALSE, granted != 0);
        return granted;
    }

  private:
    // sd_ holds raw pointers into acl_ and owner_, and the destructor closes token_. Neither
    // vector may be reallocated after construction, and a bench must not be copied.
    std::vector<BYTE> acl_;
    std::vector<BYTE> owner_;
    SECURITY_DESCRIPTOR sd_{};
    HANDLE token_ = nullptr;
};

} // namespace

// Each AdministratorCheck opens a new token, so it sees the identity of that moment. The answers
// go 1, 0 with the machine setting, then 1 while the process identity overrides it, and back to 0
// once that is cleared.
TEST(SecurityTest, AdministratorCheckFollowsTheMachineIdentity) {
    TempMachine machine;
    machine.Set("Identity", "Administrator", "1");
    EXPECT_EQ(AdministratorCheck(), 1);
    machine.Set("Identity", "Administrator", "0");
    EXPECT_EQ(AdministratorCheck(), 0);
    gryn::machine::SetProcessIdentity(u"root", true);
    EXPECT_EQ(AdministratorCheck(), 1);
    gryn::machine::ClearProcessIdentity();
    EXPECT_EQ(AdministratorCheck(), 0);
}

TEST(SecurityTest, TokensOfThreadAndProcess) {
    TempMachine machine;
    HANDLE token = nullptr;
    // Without impersonation there is no fallback to the process token; the call fails.
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
    ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
    // Impersonation belongs to the thread that asked for it.
    std::thread([] {
        HANDLE t = nullptr;
        EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &t));
        EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
    }).join();
    EXPECT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_TRUE(CloseHandle(token));
    EXPECT_TRUE(RevertToSelf());
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
    // The impersonation levels run from 0 to 3, so 9 is out of range.
    EXPECT_FALSE(ImpersonateSelf(static_cast<SECURITY_IMPERSONATION_LEVEL>(9)));
    EXPECT_EQ(GetLastError(), ERROR_BAD_IMPERSONATION_LEVEL);
    // A thread handle is not accepted where a process handle is wanted.
    EXPECT_FALSE(OpenProcessToken(GetCurrentThread(), TOKEN_QUERY, &token));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // AccessCheck wants an impersonation token opened for query.
    CheckBench bench({{true, 1, kEveryone}});
    // A process token is a primary token, which AccessCheck refuses even though it was opened for
    // query.
    HANDLE primary = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &primary));
    GENERIC_MAPPING mapping = {1, 2, 4, 7};
    PRIVILEGE_SET privileges{};
    DWORD size = sizeof privileges;
    DWORD granted = 0;
    BOOL status = FALSE;
    EXPECT_FALSE(
        AccessCheck(bench.Descriptor(), primary, 1, &mapping, &privileges, &size, &granted, &status));
    EXPECT_EQ(GetLastError(), ERROR_NO_IMPERSONATION_TOKEN);
    EXPECT_TRUE(CloseHandle(primary));
    // This time the token is of the right type, but its handle carries TOKEN_IMPERSONATE without
    // TOKEN_QUERY, and the error differs accordingly.
    ASSERT_TRUE(ImpersonateSelf(SecurityIdentification));
    HANDLE noQuery = nullptr;
    ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE, TRUE, &noQuery));
    RevertToSelf();
    EXPECT_FALSE(
        AccessCheck(bench.Descriptor(), noQuery, 1, &mapping, &privileges, &size, &granted, &status));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(noQuery));
    EXPECT_FALSE(
        AccessCheck(bench.Descriptor(), nullptr, 1, &mapping, &privileges, &size, &granted, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(SecurityTest, SidsInWindowsLayout) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID a = nullptr;
    PSID b = nullptr;
    // The count of 2 makes the first two values count and the six zeros after them be ignored,
    // giving a length of 8 + 4 * 2 = 16.
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, 32, 544, 0, 0, 0, 0, 0, 0, &a));
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, 32, 545, 0, 0, 0, 0, 0, 0, &b));
    EXPECT_EQ(GetLengthSid(a), 16u);
    EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(a), static_cast<BYTE*>(a) + 16), kAdmins);
    EXPECT_TRUE(IsValidSid(a));
    EXPECT_TRUE(EqualSid(a, const_cast<BYTE*>(kAdmins.data())));
    EXPECT_FALSE(EqualSid(a, b));
    // Two valid SIDs that differ are an answer and not an error, so the last error reads
    // ERROR_SUCCESS. That separates this FALSE from the one for an invalid SID below.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(FreeSid(b), nullptr);

    std::vector<BYTE> bad = kAdmins;
    // Revision 1 is the valid one. With 2 the SID has no length and cannot be compared.
    bad[0] = 2;
    EXPECT_FALSE(IsValidSid(bad.data()));
    EXPECT_EQ(GetLengthSid(bad.data()), 0u);
    EXPECT_FALSE(EqualSid(a, bad.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SID);
    EXPECT_FALSE(IsValidSid(nullptr));
    // The call takes at most eight sub-authorities, so a count of 9 is refused.
    EXPECT_FALSE(AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &b));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SID);
    EXPECT_FALSE(AllocateAndInitializeSid(nullptr, 1, 0, 0, 0, 0, 0, 0, 0, 0, &b));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(FreeSid(a), nullptr);
}

TEST(SecurityTest, AclHoldsAcesInWindowsLayout) {
    // GetLengthSid + 16 bytes hold exactly one allowed ACE.
    std::vector<BYTE> acl(kAdmins.size() + 16);
    auto* pacl = reinterpret_cast<PACL>(acl.data());
    auto* sid = const_cast<BYTE*>(kAdmins.data());
    ASSERT_TRUE(InitializeAcl(pacl, static_cast<DWORD>(acl.size()), ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(pacl, ACL_REVISION, 3, sid));
    // The ACL header reads revision 2, size 32, one ACE. The ACE reads type 0 for allowed, flags
    // 0, size 24, mask 3. Its 24 bytes are 8 plus the 16-byte SID, and with the 8-byte header they
    // make 32.
    std::vector<BYTE> expected = {2, 0, 32, 0, 1, 0, 0, 0, /* ACE */ 0, 0, 24, 0, 3, 0, 0, 0};
    expected.insert(expected.end(), kAdmins.begin(), kAdmins.end());
    EXPECT_EQ(acl, expected);
    // The ACL is full, so a second ACE has no room, and the failed call must leave the bytes
    // untouched.
    EXPECT_FALSE(AddAccessDeniedAce(pacl, ACL_REVISION, 1, sid));
    EXPECT_EQ(GetLastError(), ERROR_ALLOTTED_SPACE_EXCEEDED);
    EXPECT_EQ(acl, expected);

    // A size below the 8-byte header, a size that does not fit the 16-bit AclSize field, and an
    // unknown revision. The buffer has 64 bytes whatever size is claimed, so the call must refuse
    // before it writes.
    struct Case {
        DWORD size;
        DWORD revision;
        DWORD error;
    };
    for (Case c :
         {Case{4, ACL_REVISION, ERROR_INSUFFICIENT_BUFFER},
          Case{0x10000, ACL_REVISION, ERROR_INVALID_PARAMETER}, Case{64, 9, ERROR_REVISION_MISMATCH}}) {
        std::vector<BYTE> buffer(64);
        EXPECT_FALSE(InitializeAcl(reinterpret_cast<PACL>(buffer.data()), c.size, c.revision));
        EXPECT_EQ(GetLastError(), c.error);
    }
    std::vector<BYTE> roomy(64);
    auto* proomy = reinterpret_cast<PACL>(roomy.data());
    // The size is rounded down to a multiple of 4, so 63 becomes 60.
    ASSERT_TRUE(InitializeAcl(proomy, 63, ACL_REVISION));
    EXPECT_EQ(proomy->AclSize, 60);
    EXPECT_FALSE(AddAccessAllowedAce(proomy, ACL_REVISION, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SID);
    // Clearing the revision byte makes the ACL invalid, so adding fails although the SID is good
    // and there is room.
    roomy[0] = 0;
    EXPECT_FALSE(AddAccessAllowedAce(proomy, ACL_REVISION, 1, sid));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACL);
}

TEST(SecurityTest, DescriptorChecks) {
    SECURITY_DESCRIPTOR sd;
    // The fill pattern makes sure that the zero fields checked below were really written by the
    // initialization.
    std::memset(&sd, 0xCC, sizeof sd);
    EXPECT_FALSE(InitializeSecurityDescriptor(&sd, 2));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_REVISION);
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_EQ(sd.Revision, 1);
    EXPECT_EQ(sd.Control, 0);
    EXPECT_EQ(sd.Dacl, nullptr);
    EXPECT_TRUE(IsValidSecurityDescriptor(&sd));

    std::vector<BYTE> badSid = kAdmins;
    // A SID may have at most 15 sub-authorities. The setter takes the pointer without looking at
    // it, and the fault surfaces in IsValidSecurityDescriptor.
    badSid[1] = 40;
    ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, badSid.data(), FALSE));
    EXPECT_FALSE(IsValidSecurityDescriptor(&sd));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SECURITY_DESCR);
    ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, const_cast<BYTE*>(kAdmins.data()), TRUE));
    EXPECT_EQ(sd.Control, SE_OWNER_DEFAULTED);
    // An ACL with revision 0 is invalid, and again the setter accepts it. Its present flag joins
    // the owner flag in Control without replacing it.
    std::vector<BYTE> badAcl(16, 0);
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, reinterpret_cast<PACL>(badAcl.data()), FALSE));
    EXPECT_EQ(sd.Control, SE_OWNER_DEFAULTED | SE_DACL_PRESENT);
    EXPECT_FALSE(IsValidSecurityDescriptor(&sd));
    // With the present argument FALSE the DACL no longer counts, and the descriptor is valid
    // again.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, FALSE, nullptr, FALSE));
    EXPECT_TRUE(IsValidSecurityDescriptor(&sd));

    // A self-relative descriptor holds offsets instead of pointers, so the setters must refuse to
    // store a pointer in it.
    sd.Control |= SE_SELF_RELATIVE;
    EXPECT_FALSE(SetSecurityDescriptorGroup(&sd, nullptr, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SECURITY_DESCR);
    EXPECT_FALSE(SetSecurityDescriptorDacl(nullptr, TRUE, nullptr, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(IsValidSecurityDescriptor(nullptr));
}

TEST(SecurityTest, AccessCheckWalksTheDaclInOrder) {
    TempMachine machine; // a plain user: Everyone, Users, Authenticated Users
    using Ace = CheckBench::Ace;
    // granted is the whole mask expected back, with 0 for a refusal. A request granted in part
    // also gives 0, not the bits that were allowed.
    struct Case {
        const char* what;
        std::vector<Ace> aces;
        DWORD desired;
        DWORD granted;
    };
    // The mapping in Check is {1, 2, 4, 7}, so GENERIC_READ asks for 1 and an ACE with GENERIC_ALL
    // grants 7, which covers 4. For MAXIMUM_ALLOWED the earlier deny takes 2 out of the later 7
    // and leaves 5. A bit is settled by the first ACE that names it for a SID of the token.
    const Case cases[] = {
        {"allowed to a group of the token", {{true, 3, kUsers}}, 1, 1},
        {"all bits asked must be granted", {{true, 1, kEveryone}}, 3, 0},
        {"bits add up over ACEs", {{true, 1, kEveryone}, {true, 2, kUsers}}, 3, 3},
        {"deny first refuses", {{false, 1, kEveryone}, {true, 3, kEveryone}}, 1, 0},
        {"allow first wins over a later deny", {{true, 1, kEveryone}, {false, 1, kEveryone}}, 1, 1},
        {"ACEs of other SIDs do not count", {{true, 3, kAdmins}, {false, 3, kSystem}}, 1, 0},
        {"generic ask mapped first", {{true, 1, kEveryone}}, GENERIC_READ, 1},
        {"generic ACE mapped", {{true, GENERIC_ALL, kEveryone}}, 4, 4},
        {"maximum allowed", {{false, 2, kUsers}, {true, 7, kEveryone}}, MAXIMUM_ALLOWED, 5},
        {"asking nothing", {{true, 7, kEveryone}}, 0, 0},
        {"empty DACL", {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckBench bench(c.aces);
        EXPECT_EQ(bench.Check(c.desired), c.granted);
        if (c.granted == 0) {
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
    }

    // A null DACL grants everything; the owner may read and change the DACL.
    CheckBench open({});
    // Present but null is the opposite of the empty DACL in the table, which refuses. The maximum
    // is then the mapping's full mask, 7.
    ASSERT_TRUE(SetSecurityDescriptorDacl(open.Descriptor(), TRUE, nullptr, FALSE));
    EXPECT_EQ(open.Check(6), 6u);
    EXPECT_EQ(open.Check(MAXIMUM_ALLOWED), 7u);
    // The DACL is empty, but the owner is Everyone and so is part of the token. That yields
    // READ_CONTROL and WRITE_DAC and no specific right such as 1.
    CheckBench owned({}, &kEveryone);
    EXPECT_EQ(owned.Check(READ_CONTROL | WRITE_DAC), READ_CONTROL | WRITE_DAC);
    EXPECT_EQ(owned.Check(1), 0u);
}

TEST(SecurityTest, AccessCheckArguments) {
    TempMachine machine;
    CheckBench bench({{true, 1, kEveryone}});
    GENERIC_MAPPING mapping = {1, 2, 4, 7};
    PRIVILEGE_SET privileges{};
    DWORD granted = 0;
    BOOL status = FALSE;
    // 8 bytes are too few, so the call fails and stores the needed 20 in size. The calls after it
    // rely on that value.
    DWORD size = 8;
    EXPECT_FALSE(
        AccessCheck(bench.Descriptor(), bench.Token(), 1, &mapping, &privileges, &size, &granted, &status));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 20u);
    // A stale count has to be overwritten with 0, since no privilege was used for the access.
    privileges.PrivilegeCount = 5;
    EXPECT_TRUE(
        AccessCheck(bench.Descriptor(), bench.Token(), 1, &mapping, &privileges, &size, &granted, &status));
    EXPECT_TRUE(status);
    EXPECT_EQ(privileges.PrivilegeCount, 0u);
    EXPECT_FALSE(
        AccessCheck(bench.Descriptor(), bench.Token(), 1, nullptr, &privileges, &size, &granted, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Without owner and group the call itself fails, which Check reports as 0xFFFFFFFF and not as
    // a refusal.
    CheckBench ownerless({{true, 1, kEveryone}}, nullptr);
    EXPECT_EQ(ownerless.Check(1), 0xFFFFFFFF);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SECURITY_DESCR);
    EXPECT_FALSE(AccessCheck(nullptr, bench.Token(), 1, &mapping, &privileges, &size, &granted, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SECURITY_DESCR);

    // Read becomes 1 and execute 4, the generic bits are dropped and the specific 0x100 stays,
    // which makes 0x105.
    DWORD mask = GENERIC_READ | GENERIC_EXECUTE | 0x100;
    MapGenericMask(&mask, &mapping);
    EXPECT_EQ(mask, 0x105u);
    // A null mask must be tolerated; getting past this call is the whole check.
    MapGenericMask(nullptr, &mapping);
}

TEST(SecurityTest, ProcessIdentityOverridesTheMachineUser) {
    TempMachine machine;
    machine.Set("Identity", "User", "alice");
    WCHAR name[64];
    DWORD size = 64;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"alice");
    gryn::machine::SetProcessIdentity(u"bob", false);
    // The process identity must survive a reload of the machine's settings, which still name
    // alice.
    gryn::machine::Reload();
    // size is both input and output, and the previous call replaced the capacity with the length
    // of the name, so it is set anew before each call.
    size = 64;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"bob");
    gryn::machine::ClearProcessIdentity();
    size = 64;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"alice");
}
