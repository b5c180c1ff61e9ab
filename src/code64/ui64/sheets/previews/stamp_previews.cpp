// The watermark and copy-protect previews: a work bitmap of the preview area, the stamp drawn
// into it (in black into a second bitmap first where the display cannot show the colour, then
// recoloured), and the area composed back into the picture.
#include "sheets/previews/stamp_previews.h"

#include "sheets/controls/kind_dispatch.h"
#include "sheets/drawing/dib_file.h"
#include "sheets/drawing/illustration.h"
#include "sheets/previews/preview_geometry.h"
#include "settings/core/public/fields.h"
#include "settings/model/public/rules.h"
#include "ui/windc.h"
#include "ui/winuser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace gryn::ui {

using namespace previews;

namespace {

constexpr std::uint16_t kDescriptorWatermark = 8;
// The count includes the terminator, so a text read through FieldText has at most 255 characters.
constexpr std::size_t kTextChars = 256;
// A pattern AND destination, and a pattern OR destination.
constexpr DWORD kPatternAndDest = 0x00A000C9;
constexpr DWORD kPatternOrDest = 0x00FA0089;
constexpr COLORREF kBlack = 0;

// The words of the watermark descriptor (after its type word).
enum Word : std::size_t {
    // Each constant is an index into the descriptor's words, and the word found there names the
    // field that holds the setting. A word of 0 means that the descriptor has no such field.
    kWordText = 1,
    kWordFace = 2,
    kWordStyle = 3,
    kWordEffect = 4,
    kWordColour = 5,
    kWordDensity = 6,
    kWordAngle = 7,
    kWordPoints = 8,
    kWordImage = 9,
    kWordImageScale = 10,
    kWordPosition = 11,
    kWordTiling = 12,
    kWordOpaque = 13,
};

enum Effect : std::uint64_t { kEffectFrame = 1, kEffectCircle = 2, kEffectOutline = 3 };

std::u16string FieldText(const SettingsContext* context, FieldId id) {
    if (id == kNoField) {
        return {};
    }
    WCHAR buffer[kTextChars] = {};
    GetFieldText(context, id, buffer, kTextChars);
    // The last place is terminated by force, so building the string cannot run past the buffer
    // whatever the field's length.
    buffer[kTextChars - 1] = u'\0';
    return std::u16string(buffer);
}

PaperScale ScaleOf(const SettingsContext* context) {
    PaperScale scale;
    const std::uint64_t width = GetItemOption(context, FieldId::vdmDstPaperWidthDot);
    const std::uint64_t length = GetItemOption(context, FieldId::vdmDstPaperLengthDot);
    // The values are capped while still unsigned, because a huge one would turn negative in the
    // signed scale. A paper side or resolution of 0 passes through and makes the scale unusable.
    scale.shortSide = static_cast<std::int64_t>(std::min<std::uint64_t>(std::min(width, length), INT32_MAX));
    scale.dpi = static_cast<std::int64_t>(
        std::min<std::uint64_t>(GetItemValue(context, FieldId::vdmDstResolutionW), INT32_MAX));
    return scale;
}

// The colour the work context shows for the colour: every picture of the window system holds
// 24-bit colours, so each colour is shown as it is.
COLORREF NearestColour(HDC, COLORREF colour) {
    // Since the colour comes back unchanged, the comparison in Recolour never finds a difference.
    // The second bitmap is therefore used only with Recolouring::Always.
    return colour;
}

// A memory context with a white bitmap of the size selected; freed with it.
class WorkBitmap {
  public:
    WorkBitmap(HDC like, std::int32_t width, std::int32_t height) {
        dc_ = CreateCompatibleDC(like);
        if (!dc_) {
            return;
        }
        // The bitmap is made like the given context, not like the new one: a fresh memory context
        // holds a monochrome bitmap, and a bitmap made to match it would lose the colours.
        bitmap_ = CreateCompatibleBitmap(like, width, height);
        if (!bitmap_) {
            DeleteDC(dc_);
            // A null context is the sign of failure, which callers test through dc() and which
            // makes the destructor do nothing.
            dc_ = nullptr;
            return;
        }
        old_ = SelectObject(dc_, bitmap_);
    }
    ~WorkBitmap() {
        if (dc_) {
            // The bitmap has to be deselected first, since a bitmap still selected into a context
            // cannot be deleted.
            SelectObject(dc_, old_);
            DeleteObject(bitmap_);
            DeleteDC(dc_);
        }
    }
    // The object owns its handles, and a copy would free them a second time.
    WorkBitmap(const WorkBitmap&) = delete;
    WorkBitmap& operator=(const WorkBitmap&) = delete;
    HDC dc() const { return dc_; }

  private:
    HDC dc_ = nullptr;
    HGDIOBJ bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Drawing in a colour the display may not show: everything goes in black into a white second
// bitmap, which is then recoloured into the target.
class Recolour {
  public:
    Recolour(HDC target, std::int32_t width, std::int32_t height, COLORREF colour, Recolouring mode)
        : target_(target), width_(width), height_(height), colour_(colour) {
        if (mode == Recolouring::Always || NearestColour(target, colour) != colour) {
            second_.emplace(target, width, height);
            // Without a second bitmap the drawing falls back to the target itself, in the real
            // colour.
            if (!second_->dc()) {
                second_.reset();
            }
        }
    }
    // Callers must take the context and the colour both from here, because they change together:
    // black in the second bitmap, the real colour in the target.
    HDC dc() const { return second_ ? second_->dc() : target_; }
    COLORREF colour() const { return second_ ? kBlack : colour_; }
    // Puts what was drawn into the target in the real colour: over a copied background only the
    // drawn pixels change; over a white one the drawing is laid on with AND.
    void Finish(bool copiedBackground) {
        // Without a second bitmap the drawing is already in the target. With one, this call is
        // what brings it there; destroying the object alone would drop it.
        if (!second_) {
            return;
        }
        HDC second = second_->dc();
        HBRUSH brush = CreateSolidBrush(colour_);
        HGDIOBJ old = brush ? SelectObject(second, brush) : nullptr;
        if (copiedBackground) {
            // For a black drawn pixel and a white undrawn one: AND blackens the target under the
            // drawing and keeps the rest. The inversion makes the drawing white and its
            // surroundings black, and the pattern turns the white into the colour. The final OR
            // then puts the colour on the blackened pixels and leaves the others as they were.
            BitBlt(target_, 0, 0, width_, height_, second, 0, 0, SRCAND);
            PatBlt(second, 0, 0, width_, height_, DSTINVERT);
            PatBlt(second, 0, 0, width_, height_, kPatternAndDest);
            BitBlt(target_, 0, 0, width_, height_, second, 0, 0, SRCPAINT);
        } else {
            // Black OR the brush gives the colour, and white stays white. ANDed into a white
            // target, this leaves exactly the colour; over a picture it would mix with what is
            // there, hence the longer way above.
            PatBlt(second, 0, 0, width_, height_, kPatternOrDest);
            BitBlt(target_, 0, 0, width_, height_, second, 0, 0, SRCAND);
        }
        if (old) {
            // The brush must be out of the context before it is deleted.
            SelectObject(second, old);
        }
        if (brush) {
            DeleteObject(brush);
        }
        // This frees the second context, so tools selected into it must have been put back before
        // Finish is called. From here on dc() answers the target.
        second_.reset();
    }

  private:
    HDC target_;
    std::int32_t width_;
    std::int32_t height_;
    COLORREF colour_;
    std::optional<WorkBitmap> second_;
};

// What makes a stamp font: the face (empty: the dialog font's), the style code (absent: the
// dialog font's), the angle (absent: the dialog font's escapement) and the size in points.
struct FontRequest {
    std::u16string face;
    std::optional<std::uint64_t> style;
    std::optional<std::int32_t> angle;
    std::int32_t points = 0;
};

// The logical font of a stamp, from the font of the control's parent window; empty when the
// paper scale is not usable.
std::optional<LOGFONTW> StampLogFont(const ControlRecord* control, const FontRequest& request,
                                     const PaperScale& scale) {
    LOGFONTW font{};
    // Without a control window, a parent or a font of the parent, the structure stays zeroed and
    // the request alone shapes the font.
    const HWND parent = control->window ? GetParent(control->window) : nullptr;
    if (parent) {
        const auto handle = reinterpret_cast<HGDIOBJ>(SendMessageW(parent, WM_GETFONT, 0, 0));
        // A partly filled structure is discarded, so the font starts either from the complete
        // dialog font or from zeros.
        if (handle && GetObjectW(handle, sizeof font, &font) != sizeof font) {
            font = LOGFONTW{};
        }
    }
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfPitchAndFamily = 0;
    if (!request.face.empty()) {
        // The old name is cleared first, since a shorter one would leave its tail behind: Arial
        // copied over Segoe UI would read Arial UI. At most 31 characters are copied, which keeps
        // the terminator.
        std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
        std::copy_n(request.face.begin(), std::min<std::size_t>(request.face.size(), LF_FACESIZE - 1),
                    font.lfFaceName);
    }
    if (request.angle) {
        // The request is in degrees and the font in tenths, so 45 becomes 450. This has to come
        // before the height, whose minimum depends on whether the text is turned.
        font.lfEscapement = *request.angle * 10;
    }
    const std::optional<std::int32_t> height = StampFontHeight(request.points, font.lfEscapement, scale);
    if (!height) {
        return std::nullopt;
    }
    font.lfHeight = *height;
    // A style sets only what it names: 2 makes the font italic but leaves the dialog font's
    // weight, and an unknown code leaves both.
    if (request.style) {
        switch (*request.style) {
        case 1:
            font.lfWeight = FW_BOLD;
            break;
        case 2:
            font.lfItalic = 1;
            break;
        case 3:
            font.lfWeight = FW_BOLD;
            font.lfItalic = 1;
            break;
        default:
            break;
        }
    }
    return font;
}

// The text's size in the context's font for its box: the extent widened by the overhangs of its
// first and last characters; empty when the text has no positive extent.
std::optional<SIZE> TextSize(HDC dc, const std::u16string& text) {
    SIZE extent{};
    if (text.empty() || !GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent) ||
        extent.cx <= 0 || extent.cy <= 0) {
        return std::nullopt;
    }
    std::vector<CharWidths> widths;
    widths.reserve(text.size());
    for (const char16_t ch : text) {
        // The widths start at zero, so a character whose widths cannot be read adds nothing to the
        // sum. The result still does not fall below the measured extent.
        ABC abc{};
        GetCharABCWidthsW(dc, ch, ch, &abc);
        widths.push_back(CharWidths{abc.abcA, static_cast<std::int32_t>(abc.abcB), abc.abcC});
    }
    extent.cx = WidenedTextWidth(extent.cx, widths.data(), widths.size());
    return extent;
}

// The drawing tools of a stamp in a context: its font, a pen of the colour, the text colour and a
// transparent background; all put back and freed at the end.
class StampTools {
  public:
    StampTools(HDC dc, const LOGFONTW& font, COLORREF colour) : dc_(dc) {
        // A font that cannot be created leaves the context's own font selected. HasFont tells the
        // painters, which then neither measure nor draw.
        font_ = CreateFontIndirectW(&font);
        oldFont_ = font_ ? SelectObject(dc, font_) : nullptr;
        oldColour_ = SetTextColor(dc, colour);
        oldMode_ = SetBkMode(dc, TRANSPARENT);
        // The pen draws the frame and the circle, and it also strokes the letters when they are
        // recorded as a path.
        pen_ = CreatePen(PS_SOLID, 1, colour);
        oldPen_ = pen_ ? SelectObject(dc, pen_) : nullptr;
    }
    ~StampTools() {
        SetTextColor(dc_, oldColour_);
        // SetBkMode answers 0 on failure, in which case there is no earlier mode to put back.
        if (oldMode_) {
            SetBkMode(dc_, oldMode_);
        }
        // The old font and pen go back before the new ones are deleted, because a selected object
        // must not be deleted.
        if (oldFont_) {
            SelectObject(dc_, oldFont_);
        }
        if (oldPen_) {
            SelectObject(dc_, oldPen_);
        }
        if (font_) {
            DeleteObject(font_);
        }
        if (pen_) {
            DeleteObject(pen_);
        }
    }
    StampTools(const StampTools&) = delete;
    StampTools& operator=(const StampTools&) = delete;
    bool HasFont() const { return font_ != nullptr; }

  private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    COLORREF oldColour_ = 0;
    int oldMode_ = 0;
    HPEN pen_ = nullptr;
    HGDIOBJ oldPen_ = nullptr;
};

// A turned font turns its text about this point. Callers therefore pass the box's moved origin,
// which need not be the top left corner of the box.
void TextAt(HDC dc, LONG x, LONG y, const std::u16string& text) {
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// ---- The watermark ----

struct WatermarkFields {
    // This points into the control's descriptor and is not owned; the indexes are those of Word.
    const std::uint16_t* words;
    FieldId Id(Word word) const { return FieldIdOf(words[word]); }
    bool Named(Word word) const { return words[word] != 0; }
};

void DrawTextStamp(SettingsContext* context, const ControlRecord* control, const WatermarkFields& fields,
                   HDC work, std::int32_t width, std::int32_t height, const PaperScale& scale, bool opaque,
                   Recolouring mode) {
    const std::uint64_t density = GetItemOption(context, fields.Id(kWordDensity));
    const COLORREF colour =
        LevelColour(WatermarkLevel(density), GetItemValue(context, fields.Id(kWordColour)));
    FontRequest request;
    request.face = fields.Named(kWordFace) ? FieldText(context, fields.Id(kWordFace)) : std::u16string();
    if (fields.Named(kWordStyle)) {
        request.style = GetItemValue(context, fields.Id(kWordStyle));
    }
    if (fields.Named(kWordAngle)) {
        // The remainder is taken before narrowing and before the later multiplication by 10, so
        // neither can overflow. Whole turns left in the angle do no harm: 370 degrees become
        // escapement 3700, which TurningAngle maps to 350, as it does 10 degrees.
        request.angle = static_cast<std::int32_t>(GetItemOption(context, fields.Id(kWordAngle)) % 3600);
    }
    request.points = static_cast<std::int32_t>(
        std::min<std::uint64_t>(GetItemOption(context, fields.Id(kWordPoints)), 0xFFFF));
    const std::optional<LOGFONTW> font = StampLogFont(control, request, scale);
    if (!font) {
        return;
    }
    const std::uint64_t effect = GetItemValue(context, fields.Id(kWordEffect));
    const std::u16string text = FieldText(context, fields.Id(kWordText));
    Recolour recolour(work, width, height, colour, mode);
    HDC dc = recolour.dc();
    {
        // The inner block ends the tools before Finish runs, because their destructor still uses
        // the context that Finish may free.
        StampTools tools(dc, *font, recolour.colour());
        const std::optional<SIZE> size = tools.HasFont() ? TextSize(dc, text) : std::nullopt;
        if (size) {
            // The text gets one pixel of room at each side and five above and below: a 30 x 12
            // text has a 32 x 22 box with the text starting at (1, 5). The circle box adds the
            // same offset itself.
            const TextBox box =
                effect == kEffectCircle
                    ? CircleTextBox(size->cx + 2, size->cy + 10, font->lfEscapement)
                    : PlainTextBox(size->cx + 2, size->cy + 10, font->lfEscapement, POINT{1, 5});
            const auto drawAt = [&](LONG x, LONG y) {
                TextAt(dc, x + box.origin.x, y + box.origin.y, text);
                if (effect == kEffectFrame) {
                    MoveToEx(dc, x + box.corners[0].x, y + box.corners[0].y, nullptr);
                    // The remainder leads the fourth line back to corner 0 and closes the frame,
                    // in the order 1, 2, 3, 0.
                    for (int i = 1; i <= 4; ++i) {
                        LineTo(dc, x + box.corners[i % 4].x, y + box.corners[i % 4].y);
                    }
                } else if (effect == kEffectCircle) {
                    // Equal start and end points make Arc draw the complete ellipse, which is a
                    // circle here because the circle box is square.
                    Arc(dc, x, y, x + box.width, y + box.height, x + box.width, y + box.height / 2,
                        x + box.width, y + box.height / 2);
                }
            };
            if (effect == kEffectOutline) {
                // From here the output is recorded instead of drawn. StrokePath later draws the
                // outlines of the letters with the pen, so the path has to enclose every stamp of
                // a tiling.
                BeginPath(dc);
            }
            if (GetItemValue(context, fields.Id(kWordTiling)) == 1) {
                // The extra pixel separates the stamps and keeps the step at 1 or more, so the
                // loops end even for an empty box. A box 32 wide is placed at x = 0, 33, 66 and so
                // on, and the last ones are cut at the edge.
                for (LONG y = 0; y < height; y += box.height + 1) {
                    for (LONG x = 0; x < width; x += box.width + 1) {
                        drawAt(x, y);
                    }
                }
            } else {
                const POINT at = PlaceBox(GetItemValue(context, fields.Id(kWordPosition)), width, height,
                                          box.width, box.height);
                drawAt(at.x, at.y);
            }
            if (effect == kEffectOutline) {
                EndPath(dc);
                StrokePath(dc);
            }
        }
    }
    // An opaque watermark was started on a copy of the picture, any other on white; this choice
    // has to match the way the work bitmap was filled.
    recolour.Finish(opaque);
}

// The image stamp: the bitmap file of the image field, at the scale's size on the preview, once at
// the position or tiled without gaps. A path that names a share or a device is not opened, and a
// file that is not a bitmap file draws nothing.
void DrawImageStamp(SettingsContext* context, const WatermarkFields& fields, HDC work, std::int32_t width,
                    std::int32_t height, const PaperScale& scale) {
    if (!fields.Named(kWordImage)) {
        return;
    }
    const std::u16string path = FieldText(context, fields.Id(kWordImage));
    // The test has to come before the load, which is what opens the file.
    if (!IsAllowedImagePath(path)) {
        return;
    }
    LONG fileWidth = 0;
    LONG fileHeight = 0;
    HBITMAP image = LoadDibFile(path.c_str(), &fileWidth, &fileHeight);
    if (!image) {
        return;
    }
    // The cap comes before the narrowing, so a huge percentage cannot turn negative.
    const auto percent = static_cast<std::int32_t>(
        std::min<std::uint64_t>(GetItemOption(context, fields.Id(kWordImageScale)), INT32_MAX));
    const std::optional<std::int32_t> cx = StampImageLength(fileWidth, percent, scale);
    const std::optional<std::int32_t> cy = StampImageLength(fileHeight, percent, scale);
    HDC source = CreateCompatibleDC(work);
    HGDIOBJ old = source ? SelectObject(source, image) : nullptr;
    // Both lengths must be positive, also because they are the steps of the tiling loops below.
    // Otherwise nothing is drawn, but the cleanup at the end still runs.
    if (source && cx && cy && *cx > 0 && *cy > 0) {
        if (GetItemValue(context, fields.Id(kWordTiling)) == 1) {
            // The image is scaled once into a tile and then copied, instead of being stretched
            // again at each place.
            WorkBitmap tile(work, *cx, *cy);
            if (tile.dc()) {
                StretchBlt(tile.dc(), 0, 0, *cx, *cy, source, 0, 0, fileWidth, fileHeight, SRCCOPY);
                for (std::int32_t y = 0; y < height; y += *cy) {
                    for (std::int32_t x = 0; x < width; x += *cx) {
                        BitBlt(work, x, y, *cx, *cy, tile.dc(), 0, 0, SRCCOPY);
                    }
                }
            }
        } else {
            const POINT at =
                PlaceBox(GetItemValue(context, fields.Id(kWordPosition)), width, height, *cx, *cy);
            StretchBlt(work, at.x, at.y, *cx, *cy, source, 0, 0, fileWidth, fileHeight, SRCCOPY);
        }
    }
    if (source) {
        // The image is taken out of the context before both are deleted. No path returns between
        // the load and this point, so the image is freed in each case.
        SelectObject(source, old);
        DeleteDC(source);
    }
    DeleteObject(image);
}

} // namespace

namespace previews {

std::int64_t DrawWatermarkInto(SettingsContext* context, ControlRecord* control, std::int32_t sheetWidth,
                               std::int32_t sheetHeight, HDC picture, const RECT& rect, Recolouring mode) {
    const std::uint16_t* words = control ? GetKindDescriptor(control, kDescriptorWatermark) : nullptr;
    // The checks stop at the first failure, so the option is read only with a context at hand. The
    // answer 0 means that the picture was not touched.
    if (!context || !words || !picture || GetItemOption(context, FieldId::vdmFuncSelectWaterMark) == 0) {
        return 0;
    }
    const RECT area = PreviewArea(Painter::Watermark, sheetWidth, sheetHeight, rect);
    const std::int32_t width = area.right - area.left;
    const std::int32_t height = area.bottom - area.top;
    const PaperScale scale = ScaleOf(context);
    // Both stamps are scaled by the paper's short side: without a usable one there is no preview.
    if (width <= 0 || height <= 0 || !scale.Usable()) {
        return 0;
    }
    const WatermarkFields fields{words};
    WorkBitmap work(picture, width, height);
    if (!work.dc()) {
        return 0;
    }
    const bool opaque = GetItemOption(context, fields.Id(kWordOpaque)) != 0;
    // The background chosen here and the way of composing at the end belong together. A copy of
    // the picture may simply replace the area, while a white one has to be ANDed, since white
    // leaves the picture as it is and a copied white would wipe it out.
    if (opaque) {
        BitBlt(work.dc(), 0, 0, width, height, picture, area.left, area.top, SRCCOPY);
    } else {
        PatBlt(work.dc(), 0, 0, width, height, WHITENESS);
    }
    switch (GetItemOption(context, FieldId::vdmWmKind)) {
    case 1:
        DrawTextStamp(context, control, fields, work.dc(), width, height, scale, opaque, mode);
        break;
    case 2:
        DrawImageStamp(context, fields, work.dc(), width, height, scale);
        break;
    default:
        // An overlay draws nothing on the sheet.
        break;
    }
    // When no stamp was drawn, either way gives the picture back unchanged: its own copy, or the
    // picture AND white. The answer is 1 even then.
    BitBlt(picture, area.left, area.top, width, height, work.dc(), 0, 0, opaque ? SRCCOPY : SRCAND);
    return 1;
}

std::int64_t DrawCopyProtectInto(SettingsContext* context, ControlRecord* control, std::int32_t sheetWidth,
                                 std::int32_t sheetHeight, HDC picture, const RECT& rect, Recolouring mode) {
    // Two controls use this painter, one for the printed sheet and one for a copy of it. For
    // another control, or with the function switched off, the picture is left alone.
    if (!context || !control || !picture ||
        (control->controlId != kCopyProtectPrintedPreview &&
         control->controlId != kCopyProtectCopiedPreview) ||
        GetItemOption(context, FieldId::vdmFuncSelectCopyProtect) == 0) {
        return 0;
    }
    const RECT area = PreviewArea(Painter::CopyProtect, sheetWidth, sheetHeight, rect);
    const std::int32_t width = area.right - area.left;
    const std::int32_t height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        return 0;
    }
    WorkBitmap work(picture, width, height);
    if (!work.dc()) {
        return 0;
    }
    // The stamp goes on a copy of the picture, which is why Finish is told of a copied background
    // and the area is simply copied back at the end.
    BitBlt(work.dc(), 0, 0, width, height, picture, area.left, area.top, SRCCOPY);
    const bool copied = control->controlId == kCopyProtectCopiedPreview;
    const bool copyGuard = GetItemValue(context, FieldId::vdmCopyProtectFuncSelectCopyGuard) != 0;
    // A copy made under the copy guard shows the model's default density.
    const std::uint8_t density =
        copied && copyGuard
            ? static_cast<std::uint8_t>(GetNodeDefaultValue(FieldId::vdmCopyProtectDensity, context))
            : static_cast<std::uint8_t>(GetItemOption(context, FieldId::vdmCopyProtectDensity));
    const COLORREF colour =
        LevelColour(CopyProtectLevel(density), GetItemValue(context, FieldId::vdmCopyProtectColor));
    Recolour recolour(work.dc(), width, height, colour, mode);
    HDC dc = recolour.dc();
    const RECT whole{0, 0, width, height};
    // The printed sheet and a copy under the copy guard are covered whole with the tint. A copy
    // without the guard keeps the picture as its background and gets only the text.
    if (!copied || copyGuard) {
        if (HBRUSH brush = CreateSolidBrush(recolour.colour())) {
            FillRect(dc, &whole, brush);
            DeleteObject(brush);
        }
    }
    const PaperScale scale = ScaleOf(context);
    FontRequest request;
    request.face = FieldText(context, FieldId::vdmCopyProtectFontName);
    request.style = GetItemValue(context, FieldId::vdmCopyProtectFontStyle);
    request.angle = static_cast<std::int32_t>(GetItemOption(context, FieldId::vdmCopyProtectAngle) % 3600);
    request.points = static_cast<std::int32_t>(
        std::min<std::uint64_t>(GetItemOption(context, FieldId::vdmCopyProtectFontPoint), 0xFFFF));
    // Only the copy shows the text. An unusable paper scale leaves the font empty here, which
    // drops the text but not the tint, whereas the watermark painter gives up entirely.
    const std::optional<LOGFONTW> font = copied ? StampLogFont(control, request, scale) : std::nullopt;
    if (font) {
        const std::u16string text = FieldText(context, FieldId::vdmCopyProtectChar);
        const bool outline = GetItemValue(context, FieldId::vdmCopyProtectFuncSelectOutline) != 0;
        const bool reverse = GetItemValue(context, FieldId::vdmCopyProtectFuncSelectReverse) == 1;
        StampTools tools(dc, *font, recolour.colour());
        const std::optional<SIZE> size = tools.HasFont() ? TextSize(dc, text) : std::nullopt;
        if (size) {
            const TextBox box = PlainTextBox(size->cx, size->cy, font->lfEscapement, POINT{0, 0});
            LOGFONTW turned = *font;
            // Half a turn is added or taken away so that the result is not negative: 450 becomes
            // 2250, and 2700 becomes 900.
            turned.lfEscapement =
                font->lfEscapement < 1800 ? font->lfEscapement + 1800 : font->lfEscapement - 1800;
            // Half a turn moves the text origin to the opposite corner: a 40 x 10 text at
            // escapement 0 has its origin at (0, 0), and turned it is at (40, 10).
            const TextBox back = PlainTextBox(size->cx, size->cy, turned.lfEscapement, POINT{0, 0});
            HFONT turnedFont = reverse ? CreateFontIndirectW(&turned) : nullptr;
            // The pitch is divided in whole numbers, so 350 gives a gap of 5 pixels and anything
            // below 70 gives none. The cap leaves room for the box height to be added.
            const LONG gap = static_cast<LONG>(std::min<std::uint64_t>(
                GetItemValue(context, FieldId::vdmCopyProtectLinePitch) / 70, 0xFFFF));
            if (outline) {
                BeginPath(dc);
            }
            if (GetItemValue(context, FieldId::vdmCopyProtectFuncSelectRepeat) == 1) {
                int row = 1;
                // Every row moves down at least one pixel.
                const LONG step = std::max<LONG>(1, gap + box.height);
                for (LONG y = 0; y < height; y += step, ++row) {
                    // Rows count from 1, so the second, fourth and so on are turned. If the turned
                    // font could not be made, these rows are drawn like the others.
                    if (row % 2 == 0 && reverse && turnedFont) {
                        HGDIOBJ previous = SelectObject(dc, turnedFont);
                        // A turned text runs leftwards from its origin, so the row is filled from
                        // the right edge: with a width of 100 and a box 40 wide, the origins are
                        // at x = 100, 59 and 18.
                        for (LONG x = width; x > 0; x -= back.width + 1) {
                            TextAt(dc, x - box.origin.x, y + back.origin.y, text);
                        }
                        // The next row needs the plain font again, and the turned one must not be
                        // selected when it is deleted below.
                        SelectObject(dc, previous);
                    } else {
                        for (LONG x = 0; x < width; x += box.width + 1) {
                            TextAt(dc, x + box.origin.x, y + box.origin.y, text);
                        }
                    }
                }
            } else {
                const POINT at = PlaceBox(GetItemValue(context, FieldId::vdmCopyProtectPosi), width, height,
                                          box.width, box.height);
                TextAt(dc, at.x + box.origin.x, at.y + box.origin.y, text);
            }
            if (outline) {
                EndPath(dc);
                StrokePath(dc);
            }
            if (turnedFont) {
                DeleteObject(turnedFont);
            }
        }
    }
    // The tools have gone out of scope by now, so the second context can be freed. This must come
    // before the copy to the picture, or the stamp would still be missing from the work bitmap.
    recolour.Finish(true);
    BitBlt(picture, area.left, area.top, width, height, work.dc(), 0, 0, SRCCOPY);
    return 1;
}

bool IsAllowedImagePath(std::u16string_view path) {
    const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    // Two leading separators in either slash form start a share or device path, such as
    // \\server\share or \\.\name.
    if (path.empty() || (path.size() >= 2 && separator(path[0]) && separator(path[1]))) {
        return false;
    }
    // Finds the last part of the path. A colon ends the search as well as a separator, so C:nul
    // yields nul.
    std::size_t start = path.size();
    while (start > 0 && !separator(path[start - 1]) && path[start - 1] != u':') {
        --start;
    }
    std::u16string name(path.substr(start));
    // A device name counts even with an extension or trailing spaces: nul.bmp and "nul .bmp" are
    // both reduced to nul.
    name = name.substr(0, name.find(u'.'));
    while (!name.empty() && (name.back() == u' ')) {
        name.pop_back();
    }
    std::string upper;
    for (const char16_t c : name) {
        if (c > 0x7F) {
            return true;
        }
        // Folding to capitals makes the comparison below independent of case.
        upper += static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c);
    }
    static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(std::begin(kDevices), std::end(kDevices), upper) != std::end(kDevices)) {
        return false;
    }
    // The length is tested first, so the fourth character exists when it is read. COM1 is refused,
    // while COM10 has five characters and passes.
    const bool numbered = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
                          upper[3] >= '1' && upper[3] <= '9';
    return !numbered;
}

} // namespace previews

namespace {

// The picture the overlay goes on: the layer cache of the picture being composed, else the given
// context.
HDC OverlayTarget(SettingsContext* context, HDC dc) {
    // While a picture is being composed, drawing into the given context would bypass the cached
    // layer.
    HDC cache = LayerCacheDc(context);
    return cache ? cache : dc;
}

} // namespace

std::int64_t DrawWatermarkPreview(SettingsContext* context, ControlRecord* control, std::int32_t sheetWidth,
                                  std::int32_t sheetHeight, HDC dc, const RECT* rect) {
    // The rectangle is dereferenced in the call below, so a missing one ends here with 0, the
    // answer for nothing drawn.
    if (!rect) {
        return 0;
    }
    return DrawWatermarkInto(context, control, sheetWidth, sheetHeight, OverlayTarget(context, dc), *rect,
                             Recolouring::AsDisplayNeeds);
}

std::int64_t DrawCopyProtectPreview(SettingsContext* context, ControlRecord* control, std::int32_t sheetWidth,
                                    std::int32_t sheetHeight, HDC dc, const RECT* rect) {
    if (!rect) {
        return 0;
    }
    return DrawCopyProtectInto(context, control, sheetWidth, sheetHeight, OverlayTarget(context, dc), *rect,
                               Recolouring::AsDisplayNeeds);
}

} // namespace gryn::ui
