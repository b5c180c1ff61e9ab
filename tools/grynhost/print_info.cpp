// Prints what a rendering library answered (print_info.h).
#include "print_info.h"

#include "host_util.h"

#include "gdi/host.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace host {

namespace {

// The engine's names of the driver's function indexes.
struct IndexName {
    // Matched against the iFunc of a driver's table entry.
    ULONG index;
    const char* name;
};
// Searched from the top by IndexNameOf, so the order of rows does not affect the output. A hooked
// function without a row here is still listed, but with "?" in place of its name.
constexpr IndexName kIndexNames[] = {
    {INDEX_DrvEnablePDEV, "DrvEnablePDEV"},
    {INDEX_DrvCompletePDEV, "DrvCompletePDEV"},
    {INDEX_DrvDisablePDEV, "DrvDisablePDEV"},
    {INDEX_DrvEnableSurface, "DrvEnableSurface"},
    {INDEX_DrvDisableSurface, "DrvDisableSurface"},
    {INDEX_DrvResetPDEV, "DrvResetPDEV"},
    {INDEX_DrvRealizeBrush, "DrvRealizeBrush"},
    {INDEX_DrvDitherColor, "DrvDitherColor"},
    {INDEX_DrvStrokePath, "DrvStrokePath"},
    {INDEX_DrvFillPath, "DrvFillPath"},
    {INDEX_DrvStrokeAndFillPath, "DrvStrokeAndFillPath"},
    {INDEX_DrvBitBlt, "DrvBitBlt"},
    {INDEX_DrvCopyBits, "DrvCopyBits"},
    {INDEX_DrvStretchBlt, "DrvStretchBlt"},
    {INDEX_DrvTextOut, "DrvTextOut"},
    {INDEX_DrvEscape, "DrvEscape"},
    {INDEX_DrvQueryFont, "DrvQueryFont"},
    {INDEX_DrvQueryFontTree, "DrvQueryFontTree"},
    {INDEX_DrvQueryFontData, "DrvQueryFontData"},
    {INDEX_DrvSendPage, "DrvSendPage"},
    {INDEX_DrvStartPage, "DrvStartPage"},
    {INDEX_DrvEndDoc, "DrvEndDoc"},
    {INDEX_DrvStartDoc, "DrvStartDoc"},
    {INDEX_DrvGetGlyphMode, "DrvGetGlyphMode"},
    {INDEX_DrvQueryAdvanceWidths, "DrvQueryAdvanceWidths"},
    {INDEX_DrvStartBanding, "DrvStartBanding"},
    {INDEX_DrvNextBand, "DrvNextBand"},
    {INDEX_DrvIcmCreateColorTransform, "DrvIcmCreateColorTransform"},
    {INDEX_DrvIcmDeleteColorTransform, "DrvIcmDeleteColorTransform"},
    {INDEX_DrvStretchBltROP, "DrvStretchBltROP"},
};

// A linear scan that returns the first row with the index. An index without a row gives "?" rather
// than an error; the caller prints the number beside the name, so the entry can still be
// identified.
std::string IndexNameOf(ULONG index) {
    for (const IndexName& row : kIndexNames) {
        if (row.index == index) {
            return row.name;
        }
    }
    return "?";
}

// digits is the least number of hexadecimal digits, zero-padded and not counting the 0x; a longer
// value is not cut. Hex(255, 6) gives 0x0000FF and Hex(255) gives 0xFF. A 64-bit value needs at
// most 16 digits, so the buffer has room for it with the prefix and the terminator.
std::string Hex(unsigned long long value, int digits = 0) {
    char text[32];
    std::snprintf(text, sizeof(text), "0x%0*llX", digits, value);
    return text;
}

// Takes the BMF_ codes of both DEVINFO's dither format and the surface's format.
std::string FormatName(ULONG format) {
    switch (format) {
    case BMF_1BPP:
        return "1bpp";
    case BMF_4BPP:
        return "4bpp";
    case BMF_8BPP:
        return "8bpp";
    case BMF_16BPP:
        return "16bpp";
    case BMF_24BPP:
        return "24bpp";
    case BMF_32BPP:
        return "32bpp";
    default:
        // Other codes keep their number, so two different unknown formats stay distinct in the
        // text.
        return "format " + std::to_string(format);
    }
}

// A fixed-size UTF-16 array up to its first null, as UTF-8.
template <std::size_t N> std::string TextOf(const WCHAR (&text)[N]) {
    // One element longer than the array and zeroed: a name that fills all N elements has no null
    // of its own, and Utf8 gets a terminated string even then.
    WCHAR copy[N + 1]{};
    for (std::size_t i = 0; i < N; ++i) {
        copy[i] = text[i];
    }
    return Utf8(copy);
}

// Writes one whole line, including its end. name is printed as given, so the caller puts the
// indentation into it.
void DescribeFont(std::ostringstream& out, const char* name, const LOGFONTW& font) {
    // The BYTE members are cast to int because a stream writes an unsigned char as a character: a
    // charset of 0 would put a null byte into the text instead of the digit.
    out << name << " height=" << font.lfHeight << " width=" << font.lfWidth
        << " escapement=" << font.lfEscapement << " orientation=" << font.lfOrientation
        << " weight=" << font.lfWeight << " italic=" << int(font.lfItalic)
        << " underline=" << int(font.lfUnderline) << " strikeout=" << int(font.lfStrikeOut)
        << " charset=" << int(font.lfCharSet) << " outprecision=" << int(font.lfOutPrecision)
        << " clipprecision=" << int(font.lfClipPrecision) << " quality=" << int(font.lfQuality)
        << " pitchandfamily=" << Hex(font.lfPitchAndFamily, 2) << " face=\"" << TextOf(font.lfFaceName)
        << "\"\n";
}

// The three numbers are the stored integers, without scaling, in the order x, y, Y.
void DescribeChroma(std::ostringstream& out, const char* name, const CIECHROMA& chroma) {
    out << "  ciDevice." << name << " " << chroma.x << " " << chroma.y << " " << chroma.Y << "\n";
}

// The lines come in a fixed order, with most flag words in hexadecimal and sizes and counts in
// decimal. Expected outputs are compared with this text, so renaming, reordering or reformatting a
// line changes them all.
void DescribeGdiInfo(std::ostringstream& out, const GDIINFO& g) {
    out << "GDIINFO\n";
    out << "  ulVersion " << Hex(g.ulVersion) << "\n";
    out << "  ulTechnology " << g.ulTechnology << "\n";
    // Sizes are signed: negative values are micrometres.
    out << "  ulHorzSize " << static_cast<LONG>(g.ulHorzSize) << "\n";
    // Without the cast the unsigned member would print -297000 as 4294670296.
    out << "  ulVertSize " << static_cast<LONG>(g.ulVertSize) << "\n";
    out << "  ulHorzRes " << g.ulHorzRes << "\n";
    out << "  ulVertRes " << g.ulVertRes << "\n";
    out << "  cBitsPixel " << g.cBitsPixel << "\n";
    out << "  cPlanes " << g.cPlanes << "\n";
    // In hexadecimal a -1 stored in this unsigned member shows plainly as 0xFFFFFFFF.
    out << "  ulNumColors " << Hex(g.ulNumColors) << "\n";
    out << "  flRaster " << Hex(g.flRaster) << "\n";
    out << "  ulLogPixelsX " << g.ulLogPixelsX << "\n";
    out << "  ulLogPixelsY " << g.ulLogPixelsY << "\n";
    out << "  flTextCaps " << Hex(g.flTextCaps) << "\n";
    out << "  ulDAC " << g.ulDACRed << " " << g.ulDACGreen << " " << g.ulDACBlue << "\n";
    out << "  ulAspectX " << g.ulAspectX << "\n";
    out << "  ulAspectY " << g.ulAspectY << "\n";
    out << "  ulAspectXY " << g.ulAspectXY << "\n";
    out << "  styleStep " << g.xStyleStep << " " << g.yStyleStep << " " << g.denStyleStep << "\n";
    out << "  ptlPhysOffset " << g.ptlPhysOffset.x << " " << g.ptlPhysOffset.y << "\n";
    out << "  szlPhysSize " << g.szlPhysSize.cx << " " << g.szlPhysSize.cy << "\n";
    out << "  ulNumPalReg " << Hex(g.ulNumPalReg) << "\n";
    DescribeChroma(out, "Red", g.ciDevice.Red);
    DescribeChroma(out, "Green", g.ciDevice.Green);
    DescribeChroma(out, "Blue", g.ciDevice.Blue);
    DescribeChroma(out, "Cyan", g.ciDevice.Cyan);
    DescribeChroma(out, "Magenta", g.ciDevice.Magenta);
    DescribeChroma(out, "Yellow", g.ciDevice.Yellow);
    DescribeChroma(out, "AlignmentWhite", g.ciDevice.AlignmentWhite);
    out << "  ciDevice.Gamma " << g.ciDevice.RedGamma << " " << g.ciDevice.GreenGamma << " "
        << g.ciDevice.BlueGamma << "\n";
    // The six values carry no labels, so their order is the only key to them: magenta and yellow
    // in cyan, cyan and yellow in magenta, cyan and magenta in yellow.
    out << "  ciDevice.Dyes " << g.ciDevice.MagentaInCyanDye << " " << g.ciDevice.YellowInCyanDye << " "
        << g.ciDevice.CyanInMagentaDye << " " << g.ciDevice.YellowInMagentaDye << " "
        << g.ciDevice.CyanInYellowDye << " " << g.ciDevice.MagentaInYellowDye << "\n";
    out << "  ulDevicePelsDPI " << g.ulDevicePelsDPI << "\n";
    out << "  ulPrimaryOrder " << g.ulPrimaryOrder << "\n";
    out << "  ulHTPatternSize " << g.ulHTPatternSize << "\n";
    out << "  ulHTOutputFormat " << g.ulHTOutputFormat << "\n";
    out << "  flHTFlags " << Hex(g.flHTFlags) << "\n";
    // The members this driver leaves 0, shown together.
    const bool restZero = g.ulVRefresh == 0 && g.ulBltAlignment == 0 && g.ulPanningHorzRes == 0 &&
                          g.ulPanningVertRes == 0 && g.xPanningAlignment == 0 && g.yPanningAlignment == 0 &&
                          g.cxHTPat == 0 && g.cyHTPat == 0 && !g.pHTPatA && !g.pHTPatB && !g.pHTPatC &&
                          g.flShadeBlend == 0 && g.ulPhysicalPixelCharacteristics == 0 &&
                          g.ulPhysicalPixelGamma == 0;
    // A single nonzero member turns this into "not 0" without telling which one. The pattern
    // pointers are only tested for null, so no address, which could differ between runs, gets into
    // the text.
    out << "  other members " << (restZero ? "0" : "not 0") << "\n";
}

// The palette handle is resolved through the engine, so the text shows its mode and, for an
// indexed palette, its entries, not the handle's value.
void DescribeDevInfo(std::ostringstream& out, const DEVINFO& d) {
    out << "DEVINFO\n";
    out << "  flGraphicsCaps " << Hex(d.flGraphicsCaps, 8) << "\n";
    DescribeFont(out, "  lfDefaultFont", d.lfDefaultFont);
    DescribeFont(out, "  lfAnsiVarFont", d.lfAnsiVarFont);
    DescribeFont(out, "  lfAnsiFixFont", d.lfAnsiFixFont);
    out << "  cFonts " << d.cFonts << "\n";
    out << "  iDitherFormat " << FormatName(d.iDitherFormat) << "\n";
    out << "  dither " << d.cxDither << " x " << d.cyDither << "\n";
    gryn::gdi::PaletteInfo palette;
    // The order of the tests matters: a null handle is reported before the engine is asked, and
    // palette is read only after GetPaletteInfo has succeeded.
    if (!d.hpalDefault) {
        out << "  hpalDefault none\n";
    } else if (!gryn::gdi::GetPaletteInfo(d.hpalDefault, &palette)) {
        // A handle the engine does not know becomes a line of the text; the description goes on.
        out << "  hpalDefault not a palette of the engine\n";
    } else if (palette.mode == PAL_INDEXED) {
        out << "  hpalDefault indexed, " << palette.entries.size() << " entries:";
        // All entries go on one line in palette order, each padded to six digits, so 0xFF prints
        // as 0x0000FF. An entry with its top byte set prints longer.
        for (ULONG entry : palette.entries) {
            out << " " << Hex(entry, 6);
        }
        out << "\n";
    } else {
        // Modes other than indexed, BGR and RGB all print as bitfields.
        out << "  hpalDefault "
            << (palette.mode == PAL_BGR   ? "BGR"
                : palette.mode == PAL_RGB ? "RGB"
                                          : "bitfields")
            << "\n";
    }
    out << "  flGraphicsCaps2 " << Hex(d.flGraphicsCaps2) << "\n";
}

// Shows what the engine recorded for the handle, not what the driver claims about it.
void DescribeSurface(std::ostringstream& out, HSURF surface) {
    gryn::gdi::SurfaceInfo info;
    out << "SURFACE\n";
    // On failure the section ends after this one line, since info holds no answer to print.
    if (!gryn::gdi::GetSurfaceInfo(surface, &info)) {
        out << "  not a surface of the engine\n";
        return;
    }
    // Every type other than STYPE_DEVICE prints as bitmap.
    out << "  type " << (info.type == STYPE_DEVICE ? "device" : "bitmap") << (info.banding ? ", banding" : "")
        << "\n";
    out << "  size " << info.size.cx << " x " << info.size.cy << "\n";
    out << "  format " << FormatName(info.format) << "\n";
    out << "  hooks " << Hex(info.hooks) << "\n";
    // Only whether a device is associated is printed, as a handle's value could change from run to
    // run.
    out << "  associated " << (info.hdev ? "yes" : "no") << "\n";
}

} // namespace

// The sections are always driver table, GDIINFO, DEVINFO, surface. table.pdrvfn must point to at
// least table.c entries; with a count of 0 it is not read.
std::string DescribeDriverInfo(const DRVENABLEDATA& table, const GDIINFO& gdiInfo, const DEVINFO& devInfo,
                               HSURF surface) {
    std::ostringstream out;
    out << "DRIVER\n";
    out << "  version " << Hex(table.iDriverVersion) << "\n";
    out << "  hooked " << table.c << "\n";
    // Entries keep the order of the driver's table and are not merged, so an index listed twice
    // prints twice.
    for (ULONG i = 0; i < table.c; ++i) {
        // An entry with a null function pointer still counts in the hooked total and is marked
        // (null).
        out << "    " << table.pdrvfn[i].iFunc << " " << IndexNameOf(table.pdrvfn[i].iFunc)
            << (table.pdrvfn[i].pfn ? "" : " (null)") << "\n";
    }
    DescribeGdiInfo(out, gdiInfo);
    DescribeDevInfo(out, devInfo);
    DescribeSurface(out, surface);
    return out.str();
}

} // namespace host
