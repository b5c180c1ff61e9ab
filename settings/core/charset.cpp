// The character set of the system's ANSI code page, as the engine numbers it.
#include "settings/core/locale.h"

#include "platform/wincodepage.h"

namespace {
// Windows character set -> engine value, searched in this order.
constexpr struct {
    UINT charset;
    int value;
} kCharsetValues[] = {
    {128, 1}, {0, 2},   {238, 3},  {161, 4},  {204, 5},  {162, 6},  {186, 7},
    {134, 8}, {136, 9}, {177, 10}, {178, 11}, {222, 12}, {130, 13}, {129, 13},
};
static_assert(sizeof(kCharsetValues) / sizeof(kCharsetValues[0]) == 14);
} // namespace

int CharsetOfCodePage() {
    CHARSETINFO info{};
    auto codePage = static_cast<ULONG_PTR>(GetACP());
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(codePage), &info, TCI_SRCCODEPAGE)) {
        return 0;
    }
    for (const auto& row : kCharsetValues) {
        if (row.charset == info.ciCharset) {
            return row.value;
        }
    }
    return 0;
}
