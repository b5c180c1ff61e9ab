// The system's message texts (FormatMessageW from the system): the two buffer forms, the codes
// the table lacks, the languages and sources it does not serve.
#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <string>

TEST(MessageTableTest, SystemTextsInAnAllocatedOrTheCallersBuffer) {
    constexpr DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const std::u16string accessDenied = u"Access was refused.\r\n";

    LPWSTR allocated = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer that
    // receives the new block, hence the cast, and the size of 0 asks for no minimum. The block
    // then belongs to the caller, who frees it with LocalFree.
    EXPECT_EQ(FormatMessageW(kSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_ACCESS_DENIED,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&allocated),
                             0, nullptr),
              accessDenied.size());
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::u16string(allocated), accessDenied);
    EXPECT_EQ(LocalFree(allocated), nullptr);

    WCHAR buffer[64];
    EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 64, nullptr),
              accessDenied.size());
    EXPECT_EQ(std::u16string(buffer), accessDenied);
    // The text is 21 units long with its line end, so a buffer of 21 has no place for the
    // terminator and the call answers 0; 22 would do.
    EXPECT_EQ(FormatMessageW(kSystem, nullptr, ERROR_ACCESS_DENIED, 0, buffer, accessDenied.size(), nullptr),
              0u)
        << "no room for the terminator";
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // The rows differ in their reason: an unknown code, a language without texts, a string as the
    // source, a module added to the system source, and no buffer.
    const struct {
        DWORD flags;
        DWORD code;
        DWORD language;
        LPWSTR out;
        DWORD error;
    } refused[] = {
        {kSystem, 0xDEAD, 0, buffer, ERROR_MR_MID_NOT_FOUND},
        {kSystem, ERROR_ACCESS_DENIED, MAKELANGID(0x07, 0x01), buffer, ERROR_RESOURCE_LANG_NOT_FOUND},
        {FORMAT_MESSAGE_FROM_STRING, ERROR_ACCESS_DENIED, 0, buffer, ERROR_INVALID_PARAMETER},
        {kSystem | FORMAT_MESSAGE_FROM_HMODULE, ERROR_ACCESS_DENIED, 0, buffer, ERROR_INVALID_PARAMETER},
        {kSystem, ERROR_ACCESS_DENIED, 0, nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const auto& r : refused) {
        // Several rows expect the same error, so it is cleared first; otherwise the row before
        // could supply it.
        SetLastError(0);
        EXPECT_EQ(FormatMessageW(r.flags, nullptr, r.code, r.language, r.out, 64, nullptr), 0u) << r.code;
        EXPECT_EQ(GetLastError(), r.error) << r.code;
    }
}
