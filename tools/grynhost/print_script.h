// Drawing scripts of the host's print command: a line-oriented text that the host replays through
// the rendering library's entry points as an application's drawing reaches them through the
// graphics engine. Each line is one statement, a keyword and its arguments separated by blanks;
// blank lines and lines starting with '#' are ignored.
//
// Document structure:
//   document [NAME]   starts a document (DrvStartDoc); NAME is the rest of the line (may be empty)
//   page              starts a page (DrvStartPage)
//   endpage           ends the page (DrvSendPage)
//   enddocument       ends the document (DrvEndDoc)
//   reset FILE        resets the device state with the devmode in FILE (a host path, relative to
//                     the script's folder): a new device state takes over the document
//                     (DrvEnablePDEV, DrvResetPDEV, DrvCompletePDEV, DrvEnableSurface) and the old
//                     one goes (DrvDisableSurface, DrvDisablePDEV); not inside a page
//   escape N [out SIZE] [hex HH... | text TEXT | wide TEXT]
//                     calls the escape with the number N (DrvEscape) and prints its answer; out
//                     SIZE gives it an output of SIZE bytes (0 to 65536), printed in hexadecimal
//                     after the answer; the input is the bytes of the hexadecimal digits (blanks
//                     between pairs allowed), or the rest of the line as 8-bit text (text) or as
//                     UTF-16 text (wide), each with its terminating zero; without one, no input
// Pages lie inside a document; a document ends after its last page; the script ends with no
// document open. Several documents may follow one another.
//
// Drawing, only inside a page (coordinates in device pixels, decimals allowed; colours RRGGBB):
//   move X Y                  starts a figure of the current path
//   line X Y                  a line to the point
//   curve X1 Y1 X2 Y2 X3 Y3   a Bezier curve: two control points and the end point
//   close                     closes the figure
//   fill [alternate|winding]  fills the current path with the brush (alternate by default)
//   stroke                    strokes the current path with the pen
//   strokefill [alternate|winding]  fills it with the brush and strokes it with the pen
//   clip none                 draws unclipped from here on
//   clip rect L T R B [...]   clips to the union of the rectangles (right and bottom exclusive)
//   clip path [alternate|winding]  clips to the inside of the current path
//   brush solid RRGGBB        a solid brush
//   brush hatch N FG BG       a hatch brush (0 horizontal to 5 diagonal cross), its line and gap colours
//   brush pattern FILE        a pattern brush from a BMP file of 1, 4, 8 or 24 bits
//   pen cosmetic RRGGBB [L...]  a one-pixel pen, dashed by the lengths (pixels, from a dash on)
//   pen geometric W JOIN CAP MITER RRGGBB [L...]  a pen W pixels wide; JOIN round|bevel|miter, CAP
//                             round|butt|square, MITER the miter limit; dashed by the lengths
//   image FILE X Y            copies a BMP of 1, 4, 8 or 24 bits with its palette to (X, Y)
//   bitblt FILE X Y ROP4 [mask MASK]
//                             combines the BMP at (X, Y), the brush and the page by the ROP4 (four
//                             hexadecimal digits: the ROP3 of the mask's 1 bits last, of its 0 bits
//                             first) (DrvBitBlt); MASK is a 1-bit BMP from its top left pixel; a ROP4
//                             that reads no source fills the BMP's rectangle without it
//   copy FILE X Y [SX SY W H] copies the BMP, or its W x H pixels from (SX, SY), to (X, Y)
//                             (DrvCopyBits)
//   stretch FILE L T R B [rop ROP4] [mask MASK] [mode MODE]
//                             stretches the whole BMP onto the rectangle L T R B (right < left or
//                             bottom < top mirrors it) (DrvStretchBlt; with rop, DrvStretchBltROP
//                             with the brush); MODE blackonwhite, whiteonblack, coloroncolor (the
//                             default) or halftone
//   text "FACE" SIZE X Y [OPTION ...] : TEXT
//                             draws TEXT (UTF-8, the rest of the line after the first ':' behind
//                             the face, and one blank) in the TrueType face FACE of the machine's
//                             Fonts folder, SIZE em pixels (1 to 4096), the first glyph's origin on
//                             the baseline at (X, Y) (DrvTextOut).
//                             Options: colour RRGGBB (the text's colour, black by default), rotate
//                             DEGREES (the baseline turned counter-clockwise), pitch N (every glyph N
//                             pixels from the one before), vertical (downwards, glyphs upright),
//                             bold, italic (simulated), glyphs (TEXT is glyph indices of the face,
//                             decimal, blank-separated), opaque L T R B RRGGBB (the rectangle is
//                             painted in the colour first; it is also the string's background box)
// fill, stroke, strokefill and clip path use up the current path; a path that is built and not
// used up by the end of the page is refused. Each page starts with a solid black brush, a black
// cosmetic pen, no clip and no path. Files are relative to the script's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class ScriptOp : std::uint8_t {
    Document,
    Page,
    EndPage,
    EndDocument,
    Reset,
    Escape,
    Move,       // values: x, y
    Line,       // values: x, y
    Curve,      // values: x1, y1, x2, y2, x3, y3
    Close,      //
    Fill,       // winding
    Stroke,     //
    StrokeFill, // winding
    Clip,       // kind (ClipKind); values: the rectangles (left, top, right, bottom each); winding
    Brush,      // kind (BrushKind); colour and colour2 (hatch: line and gap), number (hatch), text (file)
    Pen,        // kind (PenKind); colour; values: width, miter limit (geometric); join, cap; style
    Image,      // text (file); values: x, y
    BitBlt,     // text (file), mask; number (ROP4); values: x, y
    Copy,       // text (file); values: x, y, then the source x, y, width, height when given
    Stretch,    // text (file), mask; number (ROP4) when hasRop; kind (stretch mode 1 to 4); values:
                // left, top, right, bottom
    Text,       // face; chars; colour (text), colour2 (opaque); values: size, x, y, rotation in
                // degrees, pitch, then the opaque rectangle (left, top, right, bottom) when opaque
};

enum class ClipKind { None, Rect, Path };
enum class BrushKind { Solid, Hatch, Pattern };
enum class PenKind { Cosmetic, Geometric };
// Joins and caps of a geometric pen.
enum class PenJoin : std::uint8_t { Round, Bevel, Miter };
enum class PenCap : std::uint8_t { Round, Butt, Square };

// A run of one of a script's pools (its numbers, bytes or characters): where it starts and how
// many items it holds.
struct ScriptSlice {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
};

// What only some statements carry, kept apart from the steps so that a step stays small: the
// statements that name files, faces, characters, dash lengths or escape data, and a hatch brush.
struct ScriptDetail {
    std::uint32_t number = 0;      // the escape number of Escape, the hatch of a hatch brush, a ROP4
    std::uint32_t color2 = 0;      // 0x00RRGGBB: a hatch's gap colour, a text's opaque rectangle's
    std::uint32_t outputBytes = 0; // Escape
    // The text statement's switches.
    bool glyphIndices = false; // chars are glyph indices
    bool vertical = false;
    bool bold = false;
    bool italic = false;
    bool opaque = false;
    bool hasRop = false;    // Stretch: a ROP4 was given
    bool hasInput = false;  // Escape: input bytes were given
    bool hasOutput = false; // Escape: an output of outputBytes was asked for
    ScriptSlice style;      // numbers: a pen's dash and gap lengths
    ScriptSlice text;       // bytes: the document name of Document, the devmode file of Reset, a BMP file
    ScriptSlice face;       // bytes: the text statement's face (UTF-8)
    ScriptSlice mask;       // bytes: the 1-bit mask's BMP file of BitBlt and Stretch (empty: none)
    ScriptSlice input;      // bytes: the input of Escape
    ScriptSlice chars;      // characters: the text statement's UTF-16 units, or glyph indices
};

// One statement of a script. Its numbers lie in the script's pool of numbers and what only some
// statements carry in the script's details (Script hands them out), so that a step stays small
// and reading a script allocates nothing for each step.
struct ScriptStep {
    static constexpr std::uint32_t kNoDetail = ~std::uint32_t{0};
    ScriptOp op = ScriptOp::Document;
    std::uint8_t kind = 0; // ClipKind, BrushKind or PenKind; the stretch mode of Stretch
    PenJoin join = PenJoin::Round;
    PenCap cap = PenCap::Round;
    bool winding = false;    // the winding rule of a fill or a path clip (else alternate)
    int line = 0;            // the statement's line number (from 1)
    std::uint32_t color = 0; // 0x00RRGGBB
    ScriptSlice values;      // numbers: coordinates, rectangles, or a geometric pen's width and miter limit
    std::uint32_t detail = kNoDetail; // its detail in the script (kNoDetail: none)
};

// A parsed script: its steps in the order of their lines, their details, and the pools their
// numbers, texts and characters lie in.
struct Script {
    std::vector<ScriptStep> steps;
    std::vector<ScriptDetail> details;
    std::vector<double> numbers;
    std::string bytes;
    std::u16string chars;

    // The step's detail (one with nothing in it when the step has none).
    const ScriptDetail& Detail(const ScriptStep& step) const {
        static const ScriptDetail kNone;
        return step.detail == ScriptStep::kNoDetail ? kNone : details[step.detail];
    }
    std::span<const double> Values(const ScriptStep& step) const { return Numbers(step.values); }
    std::span<const double> Style(const ScriptStep& step) const { return Numbers(Detail(step).style); }
    std::string_view Text(const ScriptStep& step) const { return Bytes(Detail(step).text); }
    std::string_view Face(const ScriptStep& step) const { return Bytes(Detail(step).face); }
    std::string_view Mask(const ScriptStep& step) const { return Bytes(Detail(step).mask); }
    std::string_view Input(const ScriptStep& step) const { return Bytes(Detail(step).input); }
    std::u16string_view Chars(const ScriptStep& step) const {
        const ScriptSlice slice = Detail(step).chars;
        return std::u16string_view(chars).substr(slice.at, slice.size);
    }

  private:
    std::span<const double> Numbers(ScriptSlice slice) const {
        return std::span<const double>(numbers).subspan(slice.at, slice.size);
    }
    std::string_view Bytes(ScriptSlice slice) const {
        return std::string_view(bytes).substr(slice.at, slice.size);
    }
};

// Reads a script line by line as its text arrives, into the steps ParseScript gives: the lines in
// their order, each without its line end ('\n'; a carriage return before it is a blank). The
// first line refused ends the reading (Line then answers false to each line).
class ScriptReader {
  public:
    ScriptReader();
    ~ScriptReader();
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // Room for the script of a text of the bytes, taken before the first line; memory that the
    // script does not reach is never touched.
    void Reserve(std::size_t bytes);
    // Reads the next line; false when it or a line before it was refused.
    bool Line(std::string_view line);
    // The script read, as ParseScript says; false with the reason in *error when a line was
    // refused ("line N: reason") or the lines end inside a document or a page. *script is left
    // as it was on failure.
    bool Finish(Script* script, std::string* error);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Parses the script's text into its steps; false with "line N: reason" in *error when a statement
// is unknown, takes arguments it should not, or breaks the document structure, and when the script
// passes the reader's limits: a script of more than 1 GiB, a line of more than 256 KiB, more than
// 500000 statements, a path of more than 16384 move, line, curve and close statements, a clip of
// more than 1024 rectangles. *script is left as it was on failure.
bool ParseScript(std::string_view text, Script* script, std::string* error);

// Every statement of scripts, one a line from the reader's table: its form (at column indent) and
// what it does (at indent + 18, wrapped at width columns), the drawing statements after a heading.
std::string ScriptStatementsUsage(std::size_t indent, std::size_t width);

} // namespace host
