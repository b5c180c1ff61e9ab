// The font families a device context can use: those of the machine's Fonts folder, enumerated
// for the caller's callback.
#include "paint_draw.h"
#include "window_state.h"

#include "ui/winfont.h"

#include "gdi/font_families.h"

#include <algorithm>
#include <vector>

using namespace gryn::ui::detail;

namespace {

char16_t FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameNameNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

// The family's records as the callback receives them: the name cut to the record's slot.
void FillFamily(const gryn::gdi::FontFamily& family, BYTE charSet, ENUMLOGFONTEXW* elf, TEXTMETRICW* tm) {
    *elf = ENUMLOGFONTEXW{};
    *tm = TEXTMETRICW{};
    const std::size_t face = std::min<std::size_t>(family.name.size(), LF_FACESIZE - 1);
    std::copy_n(family.name.begin(), face, elf->elfLogFont.lfFaceName);
    const std::size_t full = std::min<std::size_t>(family.name.size(), LF_FULLFACESIZE - 1);
    std::copy_n(family.name.begin(), full, elf->elfFullName);
    elf->elfLogFont.lfHeight = 0;
    elf->elfLogFont.lfWeight = FW_NORMAL;
    elf->elfLogFont.lfCharSet = charSet;
    elf->elfLogFont.lfPitchAndFamily = family.trueType ? TMPF_TRUETYPE : 0;
    tm->tmWeight = FW_NORMAL;
    tm->tmCharSet = charSet;
    tm->tmPitchAndFamily = family.trueType ? TMPF_TRUETYPE : 0;
}

} // namespace

int EnumFontFamiliesExW(HDC hdc, LOGFONTW* lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD) {
    DeviceContext drawing;
    if (!lpLogfont || !lpProc || !GetContextDrawing(hdc, &drawing)) {
        return 0;
    }
    const std::u16string_view wanted(
        lpLogfont->lfFaceName,
        std::find(lpLogfont->lfFaceName, lpLogfont->lfFaceName + LF_FACESIZE, u'\0') - lpLogfont->lfFaceName);
    int answer = 1;
    for (const gryn::gdi::FontFamily& family : gryn::gdi::FontFamilies()) {
        if (!wanted.empty() && !SameNameNoCase(wanted, family.name)) {
            continue;
        }
        ENUMLOGFONTEXW elf;
        TEXTMETRICW tm;
        FillFamily(family, lpLogfont->lfCharSet, &elf, &tm);
        answer = lpProc(&elf.elfLogFont, &tm, family.trueType ? TRUETYPE_FONTTYPE : 0, lParam);
        if (answer == 0) {
            break;
        }
    }
    return answer;
}
