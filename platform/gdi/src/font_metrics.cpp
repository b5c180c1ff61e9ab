// The metrics record of a face (IFIMETRICS) with its names after it, from FreeType's face.
#include "fonts_internal.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gryn::gdi::fonts {

// The face's metrics record with its four names after it.
std::vector<std::uint64_t> MakeMetrics(OpenFace& file, const FontDesc& desc) {
    FT_Face face = file.face;
    // The four names are read from the face once and kept in the OpenFace, so further fonts made
    // in the same face skip the name table. The index is the name id itself (1 family, 2 style, 3
    // unique, 4 full), and front() is the US English name where there is one, since SfntNames puts
    // that first.
    if (!file.namesRead) {
        for (FT_UShort id = 1; id <= 4; ++id) {
            const std::vector<std::u16string> names = SfntNames(face, id);
            file.hasName[id] = !names.empty();
            file.names[id] = names.empty() ? std::u16string() : names.front();
        }
        file.namesRead = true;
    }
    // The description's family name wins, then the face's own; FreeType's name, widened byte by
    // byte, serves only a face with no Windows Unicode name of id 1.
    std::u16string family = !desc.familyName.empty() ? desc.familyName
                            : !file.hasName[1]       ? Widen(face->family_name)
                                                     : file.names[1];
    std::u16string style = !file.hasName[2] ? Widen(face->style_name) : file.names[2];
    // Full falls back to the family just chosen and unique falls back to full, so the order of
    // these lines matters: a family name given in the description can reach all three.
    std::u16string full = !desc.faceName.empty() ? desc.faceName : !file.hasName[4] ? family : file.names[4];
    std::u16string unique = !file.hasName[3] ? full : file.names[3];

    // The block is sized for the record and all four terminated names before anything is written,
    // so base and ifi stay valid throughout. It is rounded up to whole 64-bit words (301 bytes
    // take 38 words, 304 bytes), which also aligns the record, and its zero fill is the value of
    // each field not set below.
    size_t bytes = sizeof(IFIMETRICS);
    for (const std::u16string* name : {&family, &style, &full, &unique}) {
        bytes += (name->size() + 1) * sizeof(WCHAR);
    }
    std::vector<std::uint64_t> block((bytes + 7) / 8, 0);
    auto* base = reinterpret_cast<BYTE*>(block.data());
    auto* ifi = reinterpret_cast<IFIMETRICS*>(base);
    size_t at = sizeof(IFIMETRICS);
    // Copies a name with its terminator and returns its byte offset from the start of the record.
    // Offsets, unlike pointers, stay right wherever the block goes.
    auto put = [&](const std::u16string& name) {
        PTRDIFF offset = static_cast<PTRDIFF>(at);
        std::memcpy(base + at, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        at += (name.size() + 1) * sizeof(WCHAR);
        return offset;
    };
    ifi->cjThis = static_cast<ULONG>(block.size() * 8);
    ifi->dpwszFamilyName = put(family);
    ifi->dpwszStyleName = put(style);
    ifi->dpwszFaceName = put(full);
    ifi->dpwszUniqueName = put(unique);

    // FreeType returns null for a table the face lacks, so each of the four is tested before use.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    // Clamps instead of wrapping: an unsigned usWinAscent of 40000 becomes 32767, where a plain
    // cast would give -25536.
    auto fword = [](long v) { return static_cast<FWORD>(std::clamp<long>(v, -32768, 32767)); };
    ifi->fwdUnitsPerEm = fword(face->units_per_EM);
    ifi->fwdLowestPPEm = head ? fword(head->Lowest_Rec_PPEM) : 0;
    ifi->fwdWinAscender = fword(os2 ? os2->usWinAscent : face->ascender);
    // FreeType's descender is negative below the baseline while usWinDescent is positive there,
    // hence the changed sign: -431 is stored as 431.
    ifi->fwdWinDescender = fword(os2 ? os2->usWinDescent : -face->descender);
    if (hhea) {
        ifi->fwdMacAscender = fword(hhea->Ascender);
        ifi->fwdMacDescender = fword(hhea->Descender);
        ifi->fwdMacLineGap = fword(hhea->Line_Gap);
        ifi->fwdMaxCharInc = fword(hhea->advance_Width_Max);
    }
    if (post) {
        // From 16.16 degrees to tenths of a degree: -12 degrees is held as -786432 and comes out
        // as -120.
        ifi->lItalicAngle = static_cast<LONG>((static_cast<long long>(post->italicAngle) * 10) / 65536);
        ifi->fwdUnderscoreSize = fword(post->underlineThickness);
        ifi->fwdUnderscorePosition = fword(post->underlinePosition);
    }
    bool fixed = FT_IS_FIXED_WIDTH(face);
    // These defaults stand for a face without a usable OS/2 table; the block below replaces most
    // of them.
    ifi->jWinCharSet = ANSI_CHARSET;
    ifi->jWinPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_ROMAN;
    ifi->usWinWeight = 400;
    ifi->wcFirstChar = 0x20;
    ifi->wcLastChar = 0xFF;
    ifi->wcBreakChar = 0x20;
    if (os2 && os2->version != 0xFFFF) {
        // Code page 932 among the face's code pages makes it a Shift-JIS face.
        if (os2->ulCodePageRange1 & (1u << 17)) {
            ifi->jWinCharSet = SHIFTJIS_CHARSET;
        }
        // Panose: a Latin text face with a sans-serif style is of the Swiss family.
        if (!fixed && os2->panose[0] == 2 && os2->panose[1] >= 11 && os2->panose[1] <= 13) {
            ifi->jWinPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        }
        ifi->usWinWeight = os2->usWeightClass;
        ifi->fsSelection = os2->fsSelection;
        ifi->fsType = os2->fsType;
        ifi->fwdTypoAscender = fword(os2->sTypoAscender);
        ifi->fwdTypoDescender = fword(os2->sTypoDescender);
        ifi->fwdTypoLineGap = fword(os2->sTypoLineGap);
        ifi->fwdAveCharWidth = fword(os2->xAvgCharWidth);
        ifi->fwdSubscriptXSize = fword(os2->ySubscriptXSize);
        ifi->fwdSubscriptYSize = fword(os2->ySubscriptYSize);
        ifi->fwdSubscriptXOffset = fword(os2->ySubscriptXOffset);
        ifi->fwdSubscriptYOffset = fword(os2->ySubscriptYOffset);
        ifi->fwdSuperscriptXSize = fword(os2->ySuperscriptXSize);
        ifi->fwdSuperscriptYSize = fword(os2->ySuperscriptYSize);
        ifi->fwdSuperscriptXOffset = fword(os2->ySuperscriptXOffset);
        ifi->fwdSuperscriptYOffset = fword(os2->ySuperscriptYOffset);
        ifi->fwdStrikeoutSize = fword(os2->yStrikeoutSize);
        ifi->fwdStrikeoutPosition = fword(os2->yStrikeoutPosition);
        ifi->wcFirstChar = os2->usFirstCharIndex;
        ifi->wcLastChar = os2->usLastCharIndex;
        // Tables older than version 2 do not have these fields: the heights and the default
        // character then stay 0 and the break character stays a space.
        if (os2->version >= 2) {
            ifi->fwdCapHeight = fword(os2->sCapHeight);
            ifi->fwdXHeight = fword(os2->sxHeight);
            ifi->wcDefaultChar = os2->usDefaultChar;
            ifi->wcBreakChar = os2->usBreakChar;
        }
        std::memcpy(ifi->achVendId, os2->achVendID, 4);
        std::memcpy(&ifi->panose, os2->panose, sizeof(PANOSE));
    }
    // Zero is a value too and replaces the face's embedding bits; only a negative one leaves them
    // as they are.
    if (desc.embedding >= 0) {
        ifi->fsType = static_cast<USHORT>(desc.embedding);
    }
    // The range's ends saturate at 0xFF, but a default or break character beyond a byte falls back
    // to 0 or a space, as clamping it would name another character.
    ifi->chFirstChar = static_cast<BYTE>(std::min<unsigned>(ifi->wcFirstChar, 0xFF));
    ifi->chLastChar = static_cast<BYTE>(std::min<unsigned>(ifi->wcLastChar, 0xFF));
    ifi->chDefaultChar = ifi->wcDefaultChar < 0x100 ? static_cast<BYTE>(ifi->wcDefaultChar) : 0;
    ifi->chBreakChar = ifi->wcBreakChar < 0x100 ? static_cast<BYTE>(ifi->wcBreakChar) : 0x20;
    ifi->ptlBaseline = POINTL{1, 0};
    ifi->ptlAspect = POINTL{1, 1};
    ifi->ptlCaret = POINTL{0, 1};
    // Design units with y growing upwards, so top is the larger number, unlike in a device
    // rectangle.
    ifi->rclFontBox = RECTL{static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                            static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
    return block;
}

} // namespace gryn::gdi::fonts
