// Text output: DrvTextOut brings the clip and colours up to date, measures the font, selects it
// (writing its font record when the page has not seen it) and sends the string as device
// characters, outlines or downloaded glyphs.
#include "gr64/text/text_output.h"

#include "gr64/entry_points.h"
#include "gr64/text/glyph_text.h"
#include "gr64/drawing/graphics_state.h"
#include "gr64/job/output_path.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/device/render_pdev.h"
#include "gr64/text/text_math.h"

#include "platform/winbase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace gryn::render {

namespace {

constexpr std::int32_t kMatrixScale = 5000;
constexpr int kFixedShift = 14;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// The characters of a font name converted for the font record.
constexpr std::size_t kNameCharacters = 128;
// The most characters of one string record.
constexpr std::size_t kMaxStringCharacters = 0xFFFF;
// Systems from this major version on judge embedding rights and temporary fonts differently.
constexpr DWORD kNewerSystemMajor = 6;
// Embedding rights (fsType) that keep a face from going to the device by name.
constexpr USHORT kEmbedPreviewPrint = 0x4;
constexpr USHORT kEmbedEditable = 0x8;
constexpr std::uint32_t kPrintMethodTwoStep = 5;
// The private-use characters of the end-user-defined fonts.
constexpr WCHAR kPrivateFirst = 0xE000;
constexpr WCHAR kPrivateLast = 0xF8FF;
// The end-user-defined font, by name.
constexpr char kEudc[] = "EUDC";
// "ＤＦＧ" in Shift-JIS: the prefix of the DF font families, which go as outlines.
constexpr char kDfgPrefix[] = "\x82\x63\x82\x65\x82\x66";
// "外字" (external characters) in a family name.
constexpr std::u16string_view kGaiji = u"\u5916\u5B57";
// The device's own Japanese faces, in the printer code page: Mincho ("明朝") and Gothic ("ｺﾞｼｯｸ"),
// each also as its vertical form with a leading "@".
constexpr std::string_view kDeviceFaces[] = {"\x96\xBE\x92\xA9", "\xBA\xDE\xBC\xAF\xB8", "@\x96\xBE\x92\xA9",
                                             "@\xBA\xDE\xBC\xAF\xB8"};

LONG Wrap(std::int64_t value) {
    return static_cast<LONG>(static_cast<std::uint32_t>(value));
}

bool IsShiftJisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool Has(const STROBJ* string, FLONG flag) {
    return (string->flAccel & flag) != 0;
}

// The string's glyphs stand its character increment apart.
bool FixedPitch(const STROBJ* string) {
    return Has(string, SO_FLAG_DEFAULT_PLACEMENT) && string->ulCharInc != 0;
}

// The character increment along the string's direction: negative for a reversed string.
std::int64_t SignedIncrement(const STROBJ* string) {
    const auto increment = static_cast<std::int64_t>(string->ulCharInc);
    return Has(string, SO_REVERSED) ? -increment : increment;
}

bool EmptyRect(const RECTL& rect) {
    return rect.right == rect.left || rect.bottom == rect.top;
}

// ---- Font names ----

// A UTF-16 name of the font's metrics.
struct WideName {
    std::u16string_view text;
    bool Contains(std::u16string_view part) const { return text.find(part) != std::u16string_view::npos; }
    bool Temporary() const { return Contains(u".tmp") || Contains(u".TMP"); }
    bool AllDigits() const {
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    }
};

// The name at the byte offset within the metrics, no further than the metrics' own bytes (empty
// when the offset lies outside them).
WideName NameOf(const IFIMETRICS* metrics, PTRDIFF offset) {
    const std::size_t size = metrics->cjThis;
    if (offset <= 0 || offset % 2 != 0 || static_cast<std::size_t>(offset) + sizeof(WCHAR) > size) {
        return WideName{};
    }
    const auto* text = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) + offset);
    const std::size_t limit = (size - static_cast<std::size_t>(offset)) / sizeof(WCHAR);
    std::size_t length = 0;
    while (length < limit && text[length] != 0) {
        ++length;
    }
    return WideName{std::u16string_view(text, length)};
}

// Converts at most 128 characters of the name into the printer code page (Shift-JIS), terminated,
// into the zero-filled buffer of kGrFontNameBytes.
void ConvertName(const WideName& name, char* out) {
    const std::size_t characters = std::min(name.text.size(), kNameCharacters);
    const std::size_t bytes = GrUnicodeToPrinterCodePage(reinterpret_cast<BYTE*>(out), name.text.data(),
                                                         characters * sizeof(WCHAR), kGrCharsetShiftJis);
    out[std::min(bytes, kGrFontNameBytes - 1)] = '\0';
}

bool IsEudc(const char* name) {
    return std::strcmp(name, kEudc) == 0;
}

// Appends "_" and the font's unique id in lower-case hexadecimal to the name within its buffer of
// kGrFontNameBytes: a name too long for both is first shortened, at a character boundary.
void AppendFontId(char* name, std::uint32_t id) {
    char suffix[16];
    const int written = std::snprintf(suffix, sizeof suffix, "_%x", id);
    const auto suffixBytes = static_cast<std::size_t>(written > 0 ? written : 0);
    const std::size_t room = kGrFontNameBytes - 1 - suffixBytes;
    const std::size_t length = strnlen(name, kGrFontNameBytes - 1);
    std::size_t keep = 0;
    for (std::size_t at = 0; at < length;) {
        const std::size_t step =
            IsShiftJisLead(static_cast<unsigned char>(name[at])) && at + 1 < length ? 2 : 1;
        if (at + step > room) {
            break;
        }
        at += step;
        keep = at;
    }
    std::memset(name + keep, 0, kGrFontNameBytes - keep);
    std::memcpy(name + keep, suffix, suffixBytes);
}

// The name rules that both names go through on the character-and-outline path.
std::uint8_t ApplyNameRules(const char* converted, const WideName& name, bool privateCharacters,
                            std::uint8_t mode) {
    if (IsEudc(converted)) {
        if (privateCharacters) {
            mode = kGrTextModeOutlines;
        } else if (mode == kGrTextModeOutlines) {
            mode = kGrTextModeCharacters;
        }
    }
    if (mode != kGrTextModeOutlines && std::memcmp(converted, kDfgPrefix, sizeof kDfgPrefix - 1) == 0) {
        mode = kGrTextModeOutlines;
    }
    if (privateCharacters && name.Contains(kGaiji)) {
        mode = kGrTextModeOutlines;
    }
    return mode;
}

bool IsDeviceFace(const char* name) {
    const std::string_view text(name, strnlen(name, kGrFontNameBytes));
    return std::find(std::begin(kDeviceFaces), std::end(kDeviceFaces), text) != std::end(kDeviceFaces);
}

// ---- Font selection ----

bool Mirrored(const XFORML& matrix) {
    const std::int32_t m11 = GrScaleFloat(matrix.eM11, kMatrixScale);
    const std::int32_t m22 = GrScaleFloat(matrix.eM22, kMatrixScale);
    return (m11 > 0 && m22 < 0) || (m11 < 0 && m22 > 0);
}

// The baseline's angle in degrees, 0 to 359, counter-clockwise.
std::uint16_t Escapement(const XFORML& matrix) {
    const auto x = static_cast<std::int16_t>(GrScaleFloat(matrix.eM11, kMatrixScale));
    const auto y = static_cast<std::int16_t>(GrScaleFloat(matrix.eM12, kMatrixScale));
    const std::int32_t angle = GrAngleOf(x, y);
    return static_cast<std::uint16_t>(angle > 0 ? 360 - angle : -angle);
}

std::uint16_t Clamp16(std::uint32_t value) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(value, 0xFFFF));
}

// What both selections take alike from the font object, the string, the metrics and the size.
void FillFont(const STROBJ* string, const FONTOBJ* fontObject, const IFIMETRICS* metrics,
              const XFORML& matrix, const GrTextSize& size, TextFont* font) {
    std::memset(font, 0, sizeof(TextFont));
    font->italic = (fontObject->flFontType & FO_SIM_ITALIC) != 0 ? 1 : 0;
    font->bold = (fontObject->flFontType & FO_SIM_BOLD) != 0 ? 1 : 0;
    font->boldSecond = font->bold;
    font->vertical = Has(string, SO_VERTICAL) ? 1 : 0;
    font->weight = metrics->usWinWeight;
    font->escapement = Escapement(matrix);
    font->width = Clamp16(size.width);
    font->height = Clamp16(size.height);
    font->charSet = metrics->jWinCharSet;
    font->pitchAndFamily = metrics->jWinPitchAndFamily;
    font->defaultChar = metrics->wcDefaultChar;
    font->glyphIndexMarker = Has(string, SO_GLYPHINDEX_TEXTOUT) ? kGrMarkerGlyphIndices : kGrMarkerCodes;
}

bool HasPrivateCharacter(const STROBJ* string) {
    if (!string->pwszOrg) {
        return false;
    }
    for (ULONG i = 0; i < string->cGlyphs; ++i) {
        if (string->pwszOrg[i] >= kPrivateFirst && string->pwszOrg[i] <= kPrivateLast) {
            return true;
        }
    }
    return false;
}

// Writes the font record unless the page's last one is of the same font and marker; a private
// string's record is always written and leaves the cache unknown. The cache is set only once the
// record is in the stream. 1, or 0 when the record cannot be written.
int WriteFontRecord(RenderPdev* pdev, const FONTOBJ* fontObject, const TextFont& font, bool privateString) {
    if (privateString) {
        pdev->fontKnown = 0;
    }
    if (pdev->fontKnown && pdev->lastFontId == fontObject->iUniq &&
        pdev->lastFontMarker == font.glyphIndexMarker) {
        return 1;
    }
    pdev->fontKnown = 0;
    const BYTE* record = font.textMode == kGrTextModeDownloaded
                             ? GrWriteDownloadFontRecord(&pdev->stream, font)
                             : GrWriteFontRecord(&pdev->stream, font);
    if (!record) {
        return 0;
    }
    pdev->lastFontId = fontObject->iUniq;
    pdev->lastFontMarker = font.glyphIndexMarker;
    pdev->fontKnown = privateString ? 0 : 1;
    return 1;
}

// ---- The string's glyphs ----

// The string's glyphs in order (copies of the engine's), each with its index within the
// enumeration batch that gave it; from the device state's pool.
struct StringGlyphs {
    RenderPdev* pdev = nullptr;
    GLYPHPOS* glyphs = nullptr;
    std::uint32_t* batchIndex = nullptr;
    std::size_t count = 0;

    StringGlyphs() = default;
    StringGlyphs(const StringGlyphs&) = delete;
    StringGlyphs& operator=(const StringGlyphs&) = delete;
    ~StringGlyphs() {
        if (pdev) {
            GrFree(pdev->pool, glyphs);
        }
    }
    // The position of glyph i: with a fixed pitch, the first glyph of its batch moved by the
    // increment (along x for a horizontal string, else along y); otherwise its own.
    POINTL Position(const STROBJ* string, std::size_t i) const {
        if (!FixedPitch(string)) {
            return glyphs[i].ptl;
        }
        const std::uint32_t inBatch = batchIndex[i];
        const POINTL& first = glyphs[i - inBatch].ptl;
        const std::int64_t step = static_cast<std::int64_t>(inBatch) * SignedIncrement(string);
        return Has(string, SO_HORIZONTAL) ? POINTL{Wrap(first.x + step), first.y}
                                          : POINTL{first.x, Wrap(first.y + step)};
    }
};

// Collects every glyph of the string: from its position array, or through the enumeration. false
// when memory runs short (last error 8) or the engine gives fewer glyphs than the string holds.
bool CollectGlyphs(RenderPdev* pdev, STROBJ* string, StringGlyphs& out) {
    const std::size_t count = string->cGlyphs;
    out.pdev = pdev;
    if (count == 0) {
        return true;
    }
    void* block = GrAlloc(pdev->pool, count * (sizeof(GLYPHPOS) + sizeof(std::uint32_t)));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    out.glyphs = static_cast<GLYPHPOS*>(block);
    out.batchIndex = reinterpret_cast<std::uint32_t*>(out.glyphs + count);
    if (string->pgp) {
        std::memcpy(out.glyphs, string->pgp, count * sizeof(GLYPHPOS));
        for (std::size_t i = 0; i < count; ++i) {
            out.batchIndex[i] = static_cast<std::uint32_t>(i);
        }
        out.count = count;
        return true;
    }
    STROBJ_vEnumStart(string);
    std::size_t taken = 0;
    for (;;) {
        ULONG batch = 0;
        GLYPHPOS* positions = nullptr;
        const BOOL more = STROBJ_bEnum(string, &batch, &positions);
        if (more == static_cast<BOOL>(DDI_ERROR) || (batch != 0 && !positions)) {
            return false;
        }
        const std::size_t take = std::min<std::size_t>(batch, count - taken);
        for (std::size_t j = 0; j < take; ++j) {
            out.glyphs[taken + j] = positions[j];
            out.batchIndex[taken + j] = static_cast<std::uint32_t>(j);
        }
        taken += take;
        if (!more || batch == 0 || taken == count) {
            break;
        }
    }
    out.count = taken;
    return taken == count;
}

// The character code of glyph i: the string's character, or 0 for a glyph-index string, which
// holds no character codes the device could draw.
std::uint16_t CharacterCode(const STROBJ* string, std::size_t i) {
    return Has(string, SO_GLYPHINDEX_TEXTOUT) ? 0 : string->pwszOrg[i];
}

// The glyph position less the ascent turned by the escapement.
POINTL CellOrigin(const POINTL& position, std::int32_t ascent, std::uint16_t escapement) {
    const std::int64_t sx = (std::int64_t{ascent} * GrSin(escapement)) >> kFixedShift;
    const std::int64_t sy = (std::int64_t{ascent} * GrCos(escapement)) >> kFixedShift;
    return POINTL{Wrap(position.x - sx), Wrap(position.y - sy)};
}

// Writes one string record of the string's characters with the advances; false when memory runs
// short (last error 8) or the record cannot be written.
bool WriteString(RenderPdev* pdev, const STROBJ* string, const RECTL& box, LONG x, LONG y,
                 const std::int16_t* advances, std::size_t advanceCount) {
    const std::size_t count = string->cGlyphs;
    auto* codes = static_cast<std::uint16_t*>(GrAlloc(pdev->pool, count * sizeof(std::uint16_t)));
    if (!codes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        codes[i] = CharacterCode(string, i);
    }
    const BYTE* record = GrWriteStringRecord(&pdev->stream, box, x, y, advances, advanceCount, codes, count);
    GrFree(pdev->pool, codes);
    return record != nullptr;
}

// ---- Colours ----

// The colour state of text or of its opaque rectangle drawn with the brush: a pattern brush
// opaque with the realized brush's two colours (white without one), a solid brush transparent
// with its colour over white. Writes the colour, background and ROP records; false when one
// cannot be written.
bool SetTextColors(RenderPdev* pdev, MIX mix, const BRUSHOBJ* brush, const GrRealizedBrush* realized,
                   const BRUSHOBJ* foreground) {
    ColorState colors{};
    GrSplitMix(pdev, mix, &colors, 0);
    if (brush->iSolidColor == BRUSHOBJ_PATTERN) {
        colors.backgroundMode = kGrBackgroundOpaque;
        colors.firstColor = realized ? realized->firstColor : kWhite;
        colors.secondColor = realized ? realized->secondColor : kWhite;
    } else {
        colors.backgroundMode = kGrBackgroundTransparent;
        colors.firstColor = brush->iSolidColor;
        colors.secondColor = kWhite;
    }
    colors.thirdColor = 0;
    colors.hasThirdColor = 0;
    GrSwapColorState(&colors);
    colors.kind = kGrDrawText;
    colors.hostManaged = foreground && (foreground->flColorType & BR_HOST_ICM) != 0 ? 1 : 0;
    return GrSetColor(pdev, &colors) && GrSetBackground(pdev, colors.backgroundMode) &&
           GrSetRop(pdev, GrRop2ToRop3(colors.rop2));
}

// The opaque rectangle in the opaque brush's colours, as a filled rectangle; the brush itself is
// not written.
bool WriteOpaqueRect(RenderPdev* pdev, SURFOBJ* surface, const RECTL& rect, BRUSHOBJ* opaqueBrush,
                     const BRUSHOBJ* foreground, POINTL* brushOrigin, MIX mix) {
    const GrRealizedBrush* realized = GrGetDrawBrush(pdev, surface, opaqueBrush, brushOrigin);
    return SetTextColors(pdev, mix, opaqueBrush, realized, foreground) &&
           GrWriteRectRecord(&pdev->stream, &rect, &rect, kGrModeFillAlternate) != nullptr;
}

// The foreground brush written and its colours set.
bool SetForeground(RenderPdev* pdev, SURFOBJ* surface, BRUSHOBJ* foreground, POINTL* brushOrigin, MIX mix) {
    const GrRealizedBrush* realized = GrGetDrawBrush(pdev, surface, foreground, brushOrigin);
    return realized && GrSetBrush(pdev, realized) &&
           SetTextColors(pdev, mix, foreground, realized, foreground);
}

// ---- Metrics ----

struct FontMetrics {
    GrTextSize size;
    std::int32_t ascent;
    std::int32_t descent;
};

// A design-unit value through a matrix element, in whole device pixels (rounded).
std::int32_t Scaled(FLOATL element, std::int32_t units) {
    return (GrScaleFloat(element, units * 10) + 5) / 10;
}

FontMetrics Measure(const IFIMETRICS* metrics, const XFORML& m) {
    const std::int32_t em = metrics->fwdUnitsPerEm;
    const std::int32_t ascender = metrics->fwdWinAscender;
    const std::int32_t descender = metrics->fwdWinDescender;
    FontMetrics out{};
    out.size.width = GrHypot(Scaled(m.eM11, em), Scaled(m.eM12, em));
    out.size.height = GrHypot(Scaled(m.eM21, em), Scaled(m.eM22, em));
    out.ascent = static_cast<std::int32_t>(GrHypot(Scaled(m.eM21, ascender), Scaled(m.eM22, ascender)));
    out.descent = static_cast<std::int32_t>(GrHypot(Scaled(m.eM21, descender), Scaled(m.eM22, descender)));
    return out;
}

// The downloaded-glyph path: glyph download asked for, no two-step print method, and a job that
// neither an application nor the preview print drives.
bool DownloadsGlyphs(const RenderPdev* pdev) {
    return pdev->textAsBitmap != 0 && pdev->printMethod != kPrintMethodTwoStep && pdev->apiUse == 0 &&
           pdev->preview == 0;
}

int WriteText(RenderPdev* pdev, STROBJ* string, FONTOBJ* fontObject, CLIPOBJ* clip, const IFIMETRICS* metrics,
              const XFORML& matrix) {
    const FontMetrics measured = Measure(metrics, matrix);
    TextFont font;
    if (DownloadsGlyphs(pdev)) {
        if (!GrSelectDownloadFont(pdev, string, fontObject, clip, metrics, matrix, measured.size, &font)) {
            return 0;
        }
        if (font.textMode == kGrTextModeCharacters) {
            return GrTextCharacters(pdev, fontObject, string, measured.size, measured.ascent, font);
        }
        return GrTextDownloaded(pdev, fontObject, string, matrix, measured.ascent, measured.descent, font);
    }
    if (!GrSelectFont(pdev, string, fontObject, clip, metrics, matrix, measured.size, &font)) {
        return 0;
    }
    if (font.textMode == kGrTextModeCharacters) {
        return GrTextCharacters(pdev, fontObject, string, measured.size, measured.ascent, font);
    }
    return GrTextOutlines(pdev, fontObject, string);
}

} // namespace

int GrSelectFont(RenderPdev* pdev, STROBJ* string, FONTOBJ* fontObject, CLIPOBJ*, const IFIMETRICS* metrics,
                 const XFORML& matrix, const GrTextSize& size, TextFont* font) {
    if (!pdev || !string || !fontObject || !metrics || !font) {
        return 0;
    }
    FillFont(string, fontObject, metrics, matrix, size, font);
    const bool newerSystem = pdev->osVersion.dwMajorVersion >= kNewerSystemMajor;
    const bool privateCharacters = pdev->hiddenFunc15 != 0;
    // A face whose embedding rights limit it goes as outlines.
    const USHORT restricted = newerSystem ? kEmbedPreviewPrint : kEmbedPreviewPrint | kEmbedEditable;
    std::uint8_t mode = (metrics->fsType & restricted) != 0 ? kGrTextModeOutlines : kGrTextModeCharacters;
    if (Mirrored(matrix)) {
        mode = kGrTextModeOutlines;
    }
    // Temporary and generated family names are no fonts the device could have.
    const WideName family = NameOf(metrics, metrics->dpwszFamilyName);
    ConvertName(family, font->familyName);
    mode = ApplyNameRules(font->familyName, family, privateCharacters, mode);
    if (newerSystem) {
        if (mode != kGrTextModeOutlines &&
            (family.Temporary() || family.Contains(u"___") || family.AllDigits())) {
            mode = kGrTextModeOutlines;
        }
    } else if (family.Temporary()) {
        mode = kGrTextModeOutlines;
    }
    const WideName face = NameOf(metrics, metrics->dpwszFaceName);
    ConvertName(face, font->faceName);
    mode = ApplyNameRules(font->faceName, face, privateCharacters, mode);
    if (mode != kGrTextModeOutlines && face.Temporary() &&
        (pdev->printMethod == kPrintMethodTwoStep || pdev->apiUse != 0 || pdev->preview != 0)) {
        mode = kGrTextModeOutlines;
    }
    if (Has(string, SO_GLYPHINDEX_TEXTOUT)) {
        mode = kGrTextModeOutlines;
    }
    bool privateString = false;
    if (privateCharacters) {
        if (HasPrivateCharacter(string)) {
            mode = kGrTextModeOutlines;
            privateString = true;
        }
        privateString = privateString || IsEudc(font->familyName) || IsEudc(font->faceName);
    }
    font->textMode = mode;
    // Each private-character font gets names of its own, so that the device never takes one
    // realisation's characters for another's.
    if (privateString && mode == kGrTextModeOutlines) {
        AppendFontId(font->familyName, fontObject->iUniq);
        AppendFontId(font->faceName, fontObject->iUniq);
    }
    return WriteFontRecord(pdev, fontObject, *font, privateString);
}

int GrSelectDownloadFont(RenderPdev* pdev, STROBJ* string, FONTOBJ* fontObject, CLIPOBJ*,
                         const IFIMETRICS* metrics, const XFORML& matrix, const GrTextSize& size,
                         TextFont* font) {
    if (!pdev || !string || !fontObject || !metrics || !font) {
        return 0;
    }
    FillFont(string, fontObject, metrics, matrix, size, font);
    ConvertName(NameOf(metrics, metrics->dpwszFamilyName), font->familyName);
    ConvertName(NameOf(metrics, metrics->dpwszFaceName), font->faceName);
    // The device draws its own Mincho and Gothic faces itself.
    font->textMode = IsDeviceFace(font->familyName) || IsDeviceFace(font->faceName) ? kGrTextModeCharacters
                                                                                    : kGrTextModeDownloaded;
    return WriteFontRecord(pdev, fontObject, *font, false);
}

int GrTextCharRecords(RenderPdev* pdev, STROBJ* string, const GrTextSize& size, std::int32_t ascent,
                      const TextFont& font) {
    if (!pdev || !string || (!string->pwszOrg && !Has(string, SO_GLYPHINDEX_TEXTOUT))) {
        return 0;
    }
    StringGlyphs glyphs;
    if (!CollectGlyphs(pdev, string, glyphs)) {
        return 0;
    }
    for (std::size_t i = 0; i < glyphs.count; ++i) {
        const POINTL cell = CellOrigin(glyphs.glyphs[i].ptl, ascent, font.escapement);
        const RECTL box{cell.x, cell.y, Wrap(std::int64_t{cell.x} + size.width),
                        Wrap(std::int64_t{cell.y} + size.height)};
        if (!GrWriteCharRecord(&pdev->stream, box, cell.x, cell.y, CharacterCode(string, i))) {
            return 0;
        }
    }
    return 1;
}

int GrTextCharacters(RenderPdev* pdev, FONTOBJ*, STROBJ* string, const GrTextSize& size, std::int32_t ascent,
                     const TextFont& font) {
    if (!pdev || !string || (!string->pwszOrg && !Has(string, SO_GLYPHINDEX_TEXTOUT))) {
        return 0;
    }
    const std::size_t count = string->cGlyphs;
    if (count == 0) {
        return 1;
    }
    // A string record holds at most 65535 characters and signed 16-bit advances; other strings go
    // character by character.
    if (count > kMaxStringCharacters) {
        return GrTextCharRecords(pdev, string, size, ascent, font);
    }
    const RECTL& background = string->rclBkGround;
    if (FixedPitch(string)) {
        const std::int64_t increment = SignedIncrement(string);
        if (increment < INT16_MIN || increment > INT16_MAX) {
            return GrTextCharRecords(pdev, string, size, ascent, font);
        }
        auto* advance = static_cast<std::int16_t*>(GrAlloc(pdev->pool, sizeof(std::int16_t)));
        if (!advance) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        *advance = static_cast<std::int16_t>(increment);
        const bool written =
            WriteString(pdev, string, background, background.left, background.top, advance, 1);
        GrFree(pdev->pool, advance);
        return written ? 1 : 0;
    }
    if (font.escapement != 0 || !Has(string, SO_HORIZONTAL | SO_VERTICAL)) {
        return GrTextCharRecords(pdev, string, size, ascent, font);
    }
    StringGlyphs glyphs;
    if (!CollectGlyphs(pdev, string, glyphs)) {
        return 0;
    }
    auto* block = static_cast<BYTE*>(GrAlloc(pdev->pool, count * (sizeof(POINTL) + sizeof(std::int16_t))));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto* positions = reinterpret_cast<POINTL*>(block);
    auto* advances = reinterpret_cast<std::int16_t*>(positions + count);
    for (std::size_t i = 0; i < count; ++i) {
        positions[i] = glyphs.glyphs[i].ptl;
    }
    // Glyphs off the string's line, or too far apart, go character by character.
    if (!GrStringAdvances(positions, count, Has(string, SO_VERTICAL), advances)) {
        GrFree(pdev->pool, block);
        return GrTextCharRecords(pdev, string, size, ascent, font);
    }
    const POINTL origin{positions[0].x, Wrap(std::int64_t{positions[0].y} - ascent)};
    const bool written = WriteString(pdev, string, background, origin.x, origin.y, advances, count);
    GrFree(pdev->pool, block);
    return written ? 1 : 0;
}

int GrTextOutlines(RenderPdev* pdev, FONTOBJ* fontObject, STROBJ* string) {
    if (!pdev || !fontObject || !string || !string->pwszOrg) {
        return 0;
    }
    StringGlyphs glyphs;
    if (!CollectGlyphs(pdev, string, glyphs)) {
        return 0;
    }
    for (std::size_t i = 0; i < glyphs.count; ++i) {
        HGLYPH handle = glyphs.glyphs[i].hg;
        void* data = nullptr;
        if (FONTOBJ_cGetGlyphs(fontObject, FO_PATHOBJ, 1, &handle, &data) != 1 || !data) {
            return 0;
        }
        PATHOBJ* path = static_cast<GLYPHDATA*>(data)->gdf.ppo;
        if (!path) {
            return 0;
        }
        RECTFX bounds{};
        PATHOBJ_vGetBounds(path, &bounds);
        const POINTL position = glyphs.Position(string, i);
        const LONG left = Wrap(std::int64_t{position.x} + (bounds.xLeft >> 4));
        const LONG top = Wrap(std::int64_t{position.y} + (bounds.yTop >> 4));
        const RECTL box{left, top,
                        Wrap(std::int64_t{left} + ((std::int64_t{bounds.xRight} - bounds.xLeft) >> 4)),
                        Wrap(std::int64_t{top} + ((std::int64_t{bounds.yBottom} - bounds.yTop) >> 4))};
        // The points relative to the outline's top-left corner, in 28.4.
        const std::size_t curves = path->cCurves;
        if (curves > (kGrMaxReservation - 16) / 40) {
            return 0;
        }
        const std::size_t capacity = 40 * curves + 16;
        auto* points = static_cast<BYTE*>(GrAlloc(pdev->pool, capacity));
        if (!points) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        const ULONG length =
            GrWritePathPoints(pdev, path, nullptr, points, capacity, -bounds.xLeft, -bounds.yTop);
        const bool written = length == 0 || GrWriteOutlineRecord(&pdev->stream, box, left, top,
                                                                 string->pwszOrg[i], points, length);
        GrFree(pdev->pool, points);
        if (!written) {
            return 0;
        }
    }
    return 1;
}

int GrTextDownloaded(RenderPdev* pdev, FONTOBJ* fontObject, STROBJ* string, const XFORML& matrix,
                     std::int32_t ascent, std::int32_t, const TextFont& font) {
    if (!pdev || !fontObject || !string || !string->pwszOrg) {
        return 0;
    }
    StringGlyphs glyphs;
    if (!CollectGlyphs(pdev, string, glyphs)) {
        return 0;
    }
    const std::size_t count = glyphs.count;
    GrTextGlyph* text = nullptr;
    GrGlyphBitmap* bitmaps = nullptr;
    if (count != 0) {
        void* block = GrAlloc(pdev->pool, count * (sizeof(GrTextGlyph) + sizeof(GrGlyphBitmap)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        text = static_cast<GrTextGlyph*>(block);
        bitmaps = reinterpret_cast<GrGlyphBitmap*>(text + count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        GrTextGlyph& glyph = text[i];
        glyph = GrTextGlyph{glyphs.glyphs[i].ptl, string->pwszOrg[i], glyphs.batchIndex[i], nullptr};
        HGLYPH handle = glyphs.glyphs[i].hg;
        void* data = nullptr;
        if (FONTOBJ_cGetGlyphs(fontObject, FO_GLYPHBITS, 1, &handle, &data) != 1 || !data) {
            continue;
        }
        const GLYPHBITS* bits = static_cast<GLYPHDATA*>(data)->gdf.pgb;
        if (!bits) {
            continue;
        }
        const SIZEL extent = bits->sizlBitmap;
        const std::size_t rows = extent.cx < 0 || extent.cy < 0 ? 0
                                                                : (static_cast<std::size_t>(extent.cx) + 7) /
                                                                      8 * static_cast<std::size_t>(extent.cy);
        bitmaps[i] = GrGlyphBitmap{bits->aj, rows, extent.cx, extent.cy, bits->ptlOrigin};
        glyph.bitmap = &bitmaps[i];
    }
    // The glyph string steps a fixed-pitch string backwards when it is reversed.
    const std::int64_t increment = FixedPitch(string) ? SignedIncrement(string) : 0;
    const GrGlyphRun run{text,
                         count,
                         string->rclBkGround,
                         fontObject->iUniq,
                         static_cast<std::int32_t>(std::clamp<std::int64_t>(increment, INT32_MIN, INT32_MAX)),
                         Has(string, SO_GLYPHINDEX_TEXTOUT),
                         Has(string, SO_HORIZONTAL),
                         Has(string, SO_VERTICAL)};
    const int result = GrTextDownloadedGlyphs(pdev, run, matrix, ascent, font);
    GrFree(pdev->pool, text);
    return result;
}

extern "C" BOOL DrvTextOut(SURFOBJ* surface, STROBJ* string, FONTOBJ* fontObject, CLIPOBJ* clip, RECTL* extra,
                           RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin,
                           MIX mix) {
    if (!surface || !string || !fontObject) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RenderPdev* pdev = GrPdevOfSurface(surface); // sets the last error for an invalid one
    if (!pdev) {
        return FALSE;
    }
    const IFIMETRICS* metrics = FONTOBJ_pifi(fontObject);
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->hiddenFunc18 != 0) {
        return TRUE;
    }
    if (pdev->stateFlags & kPdevJobFailed) {
        return FALSE;
    }
    // A raster page is drawn by the engine.
    if (pdev->rasterMode != 0) {
        POINTL zero{0, 0};
        return EngTextOut(surface, string, fontObject, clip, extra, opaque, foreground, opaqueBrush,
                          brushOrigin ? brushOrigin : &zero, mix);
    }
    if (GrSetClip(pdev, clip) == -1) {
        return FALSE;
    }
    if (opaque && opaqueBrush && !EmptyRect(*opaque) &&
        !WriteOpaqueRect(pdev, surface, *opaque, opaqueBrush, foreground, brushOrigin, mix)) {
        return FALSE;
    }
    if (!SetForeground(pdev, surface, foreground, brushOrigin, mix)) {
        return FALSE;
    }
    XFORMOBJ* transform = FONTOBJ_pxoGetXform(fontObject);
    XFORML matrix{};
    if (!transform || XFORMOBJ_iGetXform(transform, &matrix) == DDI_ERROR) {
        return FALSE;
    }
    if (!WriteText(pdev, string, fontObject, clip, metrics, matrix)) {
        return FALSE;
    }
    // The underlines and strike-outs, up to the list's first empty rectangle.
    for (const RECTL* rect = extra; rect && !EmptyRect(*rect); ++rect) {
        if (!GrWriteRectRecord(&pdev->stream, rect, rect, kGrModeFillAlternate)) {
            return FALSE;
        }
    }
    return TRUE;
}

} // namespace gryn::render
