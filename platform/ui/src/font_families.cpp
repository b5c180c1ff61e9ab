// The font families of the machine's Fonts folder, as a program lists them for a font choice.
#include "gdi/font_families.h"
#include "ui/winfont.h"

#include <algorithm>
#include <string>

namespace {

// Changes only A to Z, so names that differ in the case of other letters, such as accented ones,
// do not match.
std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + 32);
        }
    }
    return text;
}

} // namespace

int EnumFontFamiliesW(HDC, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) {
    if (!lpProc) {
        return 0;
    }
    const std::u16string wanted = lpLogfont ? Lower(lpLogfont) : std::u16string();
    // This is the result when no family matches and the callback never runs.
    int answer = 1;
    for (const std::u16string& family : gryn::gdi::FontFamilies()) {
        if (lpLogfont && Lower(family) != wanted) {
            continue;
        }
        LOGFONTW font{};
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
        // A longer name is cut to leave one character, which the zeroed structure already holds as
        // the terminator.
        const std::size_t length = std::min<std::size_t>(family.size(), LF_FACESIZE - 1);
        std::copy_n(family.begin(), length, font.lfFaceName);
        answer = lpProc(&font, nullptr, TRUETYPE_FONTTYPE, lParam);
        // A zero from the callback stops the listing and is returned.
        if (answer == 0) {
            break;
        }
    }
    return answer;
}
