// The driver API's handles: version negotiation, enable and disable, handles that are not open,
// printer names, and the last error.
#include "api_fixture.h"
#include "status_engine.h"

#include <array>
#include <string>

namespace gryn::test {
namespace {

using namespace gryn::api;

// Checks how API handles are created, found and released, and how the version in force changes
// their answers. Two version numbers are at work: the one asked for, taken from the printer's
// model INI, and the one in force, which InitApi sets from the asked one and the caller's. Both
// are process-wide and not kept per handle, so a test that depends on a version calls InitApi
// after enabling and before the calls it checks.
class ApiHandlesTest : public ApiTest {};

TEST_F(ApiHandlesTest, VersionNegotiation) {
    struct Case {
        const char16_t* modelValue; // empty: no GRYNAPI section
        std::int32_t answer;
        std::int32_t inForceAfter; // from 3 at load
    };
    // A missing section counts as 3, and values above 16 are cut to 16. The check can lower the
    // version in force but not raise it: 1 brings it down to 1, while 9 leaves it at 3.
    for (const Case c : {Case{u"", 3, 3}, Case{u"1", 1, 1}, Case{u"3", 3, 3}, Case{u"9", 9, 3},
                         Case{u"16", 16, 3}, Case{u"25", 16, 3}}) {
        SCOPED_TRACE(Utf8(c.modelValue));
        // Puts the version in force back to 3; otherwise the 1 from the second case would carry
        // over into the later ones.
        ResetApiGlobals();
        SetModelVersion(c.modelValue);
        EXPECT_EQ(CheckApiVersion(Name().c_str()), c.answer);
        EXPECT_EQ(GetDrvApiVersionAsked(), c.answer);
        EXPECT_EQ(GetDrvApiVersion(), c.inForceAfter);
    }
}

TEST_F(ApiHandlesTest, InitLowersTheModelVersionToTheCallers) {
    SetModelVersion(u"16");
    ASSERT_EQ(CheckApiVersion(Name().c_str()), 16);
    struct Case {
        bool withInfo;
        std::int32_t caller;
        std::int32_t inForce;
    };
    // The result is the lower of the model's 16 and the caller's version, and not below 0: 20
    // gives 16 and -4 gives 0. Without caller info the model's version holds. The last case rises
    // from 0 to 5, so each call starts from the asked version and not from the one in force.
    for (const Case c :
         {Case{true, 10, 10}, Case{true, 20, 16}, Case{false, 0, 16}, Case{true, -4, 0}, Case{true, 5, 5}}) {
        SCOPED_TRACE(c.caller);
        const DrvCallerInfo info{0, c.caller};
        EXPECT_EQ(InitApi(1, c.withInfo ? &info : nullptr), 1);
        EXPECT_EQ(GetDrvApiVersion(), c.inForce);
    }
    const DrvCallerInfo info{0, 12};
    // A first argument of 0 is refused, and the 5 of the last case above stays in force.
    EXPECT_EQ(InitApi(0, &info), 0);
    EXPECT_EQ(GetDrvApiVersion(), 5); // unchanged
}

TEST_F(ApiHandlesTest, NamesThatAreMissingOrTooLongAreRefused) {
    SetModelVersion(u"16");
    EXPECT_EQ(CheckApiVersion(nullptr), 0);
    EXPECT_EQ(CheckApiVersion(""), 0);
    EXPECT_EQ(EnableHandle(nullptr), 0u);
    EXPECT_EQ(EnableHandle(""), 0u);
    EXPECT_EQ(GetDrvApiVersionAsked(), 16); // nothing read for them (the load value)
    // A name that only a cut would turn into the printer's.
    const std::string longName = Name() + std::string(300, 'x');
    EXPECT_EQ(CheckApiVersion(longName.c_str()), 0);
    EXPECT_EQ(EnableHandle(longName.c_str()), 0u);
    EXPECT_EQ(EnableHandle("No Such Printer"), 0u);
}

TEST_F(ApiHandlesTest, EnableGivesAHandleAndDisableTakesItBack) {
    const DrvHandle handle = EnableAt(u"16");
    ASSERT_NE(handle, 0u);
    ApiHandle* record = FindHandle(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->printerName, machine.Printer().name);
    EXPECT_EQ(record->flagStatusIds, 269u);
    // Eight flags for each of the 269 status ids, 2152 in all.
    EXPECT_EQ(record->constraintFlags.size(), 269u * 8);
    EXPECT_NE(record->qualityCopy, nullptr);
    // Between calls the handle holds no open printer.
    EXPECT_EQ(SwapContextPrinters(record->context, {nullptr, nullptr}).printer, nullptr);
    EXPECT_EQ(DisableHandle(handle), 1);
    // The record found above must not be used from here on; the handle no longer leads to it.
    EXPECT_EQ(FindHandle(handle), nullptr);
    EXPECT_EQ(DisableHandle(handle), 1); // stale: nothing
    EXPECT_EQ(DisableHandle(0), 1);
    // Values are not handed out twice.
    const DrvHandle next = EnableHandle(Name().c_str());
    EXPECT_NE(next, handle);
}

TEST_F(ApiHandlesTest, HandlesThatAreNotOpenAnswerAsHandleZero) {
    const DrvHandle open = EnableAt(u"16");
    ASSERT_NE(open, 0u);
    const DrvHandle stale = EnableHandle(Name().c_str());
    ASSERT_NE(stale, 0u);
    DisableHandle(stale);
    std::array<BYTE, 64> buffer{};
    // Three ways not to be open: zero, closed again, and a value that was not given out.
    for (const DrvHandle handle : {DrvHandle{0}, stale, open + 1000}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(GetCaps(handle, 0, buffer.data()), -1);
        EXPECT_EQ(GetCaps(handle, 1, nullptr), -1);
        EXPECT_EQ(SetStatus(handle, 1, buffer.data(), nullptr, 0), -1);
        EXPECT_EQ(GetStatus(handle, 1, buffer.data(), 0), -1);
        EXPECT_EQ(GetDrvLastError(handle), -1);
        // Disabling answers 1 even here, unlike the other calls, which answer -1.
        EXPECT_EQ(DisableHandle(handle), 1);
    }
    // No InitApi call was made, so the version in force is still below 6 and the bitmap has its
    // short length.
    EXPECT_EQ(GetCaps(open, 0, nullptr), 32); // the open handle is untouched (version 3 in force)
}

TEST_F(ApiHandlesTest, LastErrorIsKeptFromVersion9On) {
    const DrvHandle handle = EnableAt(u"16");
    ASSERT_NE(handle, 0u);
    std::array<BYTE, 64> packet{};
    for (const std::int32_t version : {8, 9}) {
        SCOPED_TRACE(version);
        const DrvCallerInfo info{0, version};
        InitApi(1, &info);
        // The call fails the same way under both versions; only the reading of the error differs,
        // with -1 under 8 and the stored code 2 under 9.
        EXPECT_EQ(SetStatus(handle, 80, packet.data(), nullptr, 0), -1);
        EXPECT_EQ(GetDrvLastError(handle), version == 8 ? -1 : 2);
    }
}

TEST_F(ApiHandlesTest, SupportedStatusBitmapLengthFollowsTheVersion) {
    const DrvHandle handle = EnableAt(u"16");
    ASSERT_NE(handle, 0u);
    for (const auto& [version, bytes] : {std::pair{5, 32}, std::pair{6, 64}}) {
        const DrvCallerInfo info{0, version};
        InitApi(1, &info);
        std::array<BYTE, 64> bitmap;
        // The fill shows how far the call writes. Under version 5 byte 63 must keep 0xAB, as only
        // 32 bytes belong to the answer; under version 6 it is overwritten with 0.
        bitmap.fill(0xAB);
        // A null buffer asks for the length alone, so a caller can size its buffer first.
        EXPECT_EQ(GetCaps(handle, 0, nullptr), bytes);
        EXPECT_EQ(GetCaps(handle, 0, bitmap.data()), bytes);
        EXPECT_EQ(bitmap[63], bytes == 64 ? 0x00 : 0xAB);
    }
}

TEST_F(ApiHandlesTest, UnsupportedCapabilityAnswersZeroAndKeepsTheLastError) {
    const DrvHandle handle = EnableAt(u"16");
    ASSERT_NE(handle, 0u);
    // Brings the model's version into force; under 8 or lower the last error could not be read
    // back at the end.
    InitApi(1, nullptr);
    // A planted code that shows whether one of the calls below overwrites it.
    SetDrvLastErrorCode(handle, 7);
    EXPECT_EQ(GetCaps(handle, 58, nullptr), 0);
    EXPECT_EQ(GetCaps(handle, kAlwaysAllowedCapability, nullptr), 0); // no record yet
    EXPECT_EQ(GetCaps(handle, 0x80000002u, nullptr), 1); // a null block is given back without a fault
    EXPECT_EQ(GetDrvLastError(handle), 7);
}

TEST_F(ApiHandlesTest, QualityEntry128FollowsEntry0) {
    struct Case {
        const char16_t* entry0;
        const char16_t* entry128;
    };
    // The character before the last dot becomes "y": "abc1.vsq" gives "abcy.vsq", and in
    // "a.b1.vsq" the first dot does not count. Without a dot, or with nothing before it, the
    // result is empty.
    for (const Case c : {Case{u"abc1.vsq", u"abcy.vsq"}, Case{u"a.b1.vsq", u"a.by.vsq"}, Case{u"nodot", u""},
                         Case{u".vsq", u""}, Case{u"", u""}}) {
        EXPECT_EQ(QualityEntry128Value(c.entry0), c.entry128) << Utf8(c.entry0);
    }
}

} // namespace
} // namespace gryn::test
