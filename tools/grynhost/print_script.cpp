// Parses the host's drawing scripts (print_script.h).
#include "print_script.h"

#include "platform/utf.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace host {

namespace {

using gryn::platform::Utf8Errors;
using gryn::platform::Utf8ToUtf16;

// The statements are read as views into the script's text: a line, its keyword, the rest and its
// words are cut out of it where they lie, not copied.

// Blanks around a line: space, tab and a carriage return.
constexpr bool IsLineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The line without its leading and trailing blanks.
inline std::string_view Trim(std::string_view line) {
    std::size_t first = 0;
    std::size_t end = line.size();
    while (first < end && IsLineBlank(line[first])) {
        ++first;
    }
    while (end > first && IsLineBlank(line[end - 1])) {
        --end;
    }
    return line.substr(first, end - first);
}

// Where the first space or tab of the text lies (npos: none).
inline std::size_t FindBlank(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '\t') {
            return i;
        }
    }
    return std::string_view::npos;
}

// The characters that separate words: space, tab, line feed, vertical tab, form feed and carriage
// return.
constexpr bool IsWordBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The blank-separated words of the text into words (emptied first).
void SplitWords(std::string_view text, std::vector<std::string_view>& words) {
    words.clear();
    const std::size_t size = text.size();
    for (std::size_t at = 0; at < size;) {
        if (IsWordBlank(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < size && !IsWordBlank(text[end])) {
            ++end;
        }
        words.push_back(text.substr(at, end - at));
        at = end;
    }
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    SplitWords(text, words);
    return words;
}

// Coordinates and lengths stay well inside the 28.4 fixed point of the engine's paths.
constexpr double kLargestNumber = 1000000.0;

// Reads the decimal number (digits with an optional sign and fraction) that starts at from and
// ends at the first character that cannot continue it (or at end); where it ends, or null when
// its characters are not a number: no digit, more than 32 characters or a value beyond
// kLargestNumber.
const char* NumberAt(const char* from, const char* end, double* value) {
    const char* at = from;
    const bool negative = at < end && *at == '-';
    const bool plus = at < end && *at == '+';
    at += (negative || plus) ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    std::uint64_t whole = 0; // the digits' value while the number has no point
    for (; at < end; ++at) {
        const char c = *at;
        if (c >= '0' && c <= '9') {
            ++digits;
            whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || at - from > 32) {
        return nullptr;
    }
    if (!point && digits <= 15) {
        // Up to 15 digits are below 2^53, so the double holds them exactly: the value strtod gives.
        *value = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    } else {
        // The number's form is checked above; from_chars reads it as strtod does in the C locale,
        // but takes no leading '+'.
        std::from_chars(from + (plus ? 1 : 0), at, *value);
    }
    return *value >= -kLargestNumber && *value <= kLargestNumber ? at : nullptr;
}

// A decimal number (digits with an optional sign and fraction) of at most kLargestNumber: the
// whole word.
bool Number(std::string_view word, double* value) {
    const char* end = word.data() + word.size();
    return !word.empty() && NumberAt(word.data(), end, value) == end;
}

// Whether the word is hexadecimal digits only.
bool IsHex(std::string_view word) {
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// Six hexadecimal digits RRGGBB as 0x00RRGGBB.
bool Colour(std::string_view word, std::uint32_t* value) {
    if (word.size() != 6 || !IsHex(word)) {
        return false;
    }
    std::from_chars(word.data(), word.data() + word.size(), *value, 16);
    return true;
}

// Limits that keep a hostile script within a few hundred MB and a few seconds of work.
constexpr std::size_t kLargestScript = std::size_t{1} << 30; // bytes of a script (see the pools below)
constexpr std::size_t kLongestLine = std::size_t{256} << 10; // bytes of a line
constexpr std::size_t kMostStatements = 500000;              // statements of a script
constexpr std::size_t kLargestPath = 16384;                  // move, line, curve and close of one path
constexpr std::size_t kMostClipRects = 1024;                 // rectangles of a clip rect

// What the statements before a statement left open, and the script its step goes into.
struct ScriptState {
    Script& script;
    bool inDocument = false;
    bool inPage = false;
    std::size_t path = 0; // the statements of the path being built (0: no path)
    // Room kept from statement to statement: a text's UTF-16 form and its words.
    std::u16string wide;
    std::vector<std::string_view> textWords;
};

// A statement as its handler sees it: the keyword, the rest of the line after it (trimmed) and
// the rest's words.
struct Statement {
    std::string_view keyword;
    std::string_view rest;
    const std::vector<std::string_view>& words;
};

// The step's numbers, texts and characters go into the script's pools. A script passes no pool's
// 32-bit offsets: it holds at most kLargestScript bytes, and no pool grows by more than twice the
// bytes of its statements (a wide escape input, two bytes a character) and a few bytes a statement.

// The number appended to the slice, which ends at the end of the script's numbers (the slice's
// numbers are appended one after another, with no other numbers between them).
void AddNumber(Script& script, ScriptSlice& slice, double value) {
    if (slice.size == 0) {
        slice.at = static_cast<std::uint32_t>(script.numbers.size());
    }
    script.numbers.push_back(value);
    ++slice.size;
}

// The step's detail, made when the step has none yet.
ScriptDetail& DetailOf(Script& script, ScriptStep& step) {
    if (step.detail == ScriptStep::kNoDetail) {
        step.detail = static_cast<std::uint32_t>(script.details.size());
        script.details.emplace_back();
    }
    return script.details[step.detail];
}

// The bytes appended to the script's bytes, as a slice.
ScriptSlice AddBytes(Script& script, std::string_view bytes) {
    const ScriptSlice slice{static_cast<std::uint32_t>(script.bytes.size()),
                            static_cast<std::uint32_t>(bytes.size())};
    script.bytes.append(bytes);
    return slice;
}

// The fill rule word of fill, strokefill and clip path (none: alternate); false for another word
// or more words.
bool FillRule(const std::vector<std::string_view>& words, std::size_t at, bool* winding) {
    if (words.size() == at) {
        *winding = false;
        return true;
    }
    if (words.size() == at + 1 && (words[at] == "alternate" || words[at] == "winding")) {
        *winding = words[at] == "winding";
        return true;
    }
    return false;
}

// Dash and gap lengths of a pen from words[at] on into the step's style: positive numbers, at
// most 16 of them.
bool Style(const std::vector<std::string_view>& words, std::size_t at, ScriptStep& step, Script& script) {
    if (words.size() > at + 16) {
        return false;
    }
    for (std::size_t i = at; i < words.size(); ++i) {
        double length = 0;
        if (!Number(words[i], &length) || length <= 0) {
            return false;
        }
        AddNumber(script, DetailOf(script, step).style, length);
    }
    return true;
}

// A whole number from least to most.
bool Whole(std::string_view word, double least, double most, double* value) {
    return Number(word, value) && *value == static_cast<double>(static_cast<long>(*value)) &&
           *value >= least && *value <= most;
}

// The text statement from the rest of its line: "FACE" SIZE X Y [OPTION ...] : TEXT. Empty when
// it is good, else the reason.
std::string ParseText(std::string_view rest, ScriptStep& step, ScriptState& state) {
    static const std::string kForm = "text needs \"FACE\" SIZE X Y [OPTION ...] : TEXT";
    Script& script = state.script;
    const std::size_t close = rest.size() > 1 && rest[0] == '"' ? rest.find('"', 1) : std::string_view::npos;
    if (close == std::string_view::npos || close == 1) {
        return kForm + " (the face in double quotes)";
    }
    const std::string_view face = rest.substr(1, close - 1);
    if (!Utf8ToUtf16(face, Utf8Errors::Reject, &state.wide)) {
        return "text: the face is not UTF-8";
    }
    ScriptDetail& detail = DetailOf(script, step);
    detail.face = AddBytes(script, face);
    const std::size_t colon = rest.find(':', close);
    if (colon == std::string_view::npos) {
        return kForm + " (no ':' before the text)";
    }
    std::string_view text = rest.substr(colon + 1);
    if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) {
        text.remove_prefix(1);
    }
    std::vector<std::string_view>& words = state.textWords;
    SplitWords(rest.substr(close + 1, colon - close - 1), words);
    double size = 0;
    double x = 0;
    double y = 0;
    if (words.size() < 3 || !Whole(words[0], 1, 4096, &size) || !Number(words[1], &x) ||
        !Number(words[2], &y)) {
        return kForm + " (SIZE a whole number of em pixels from 1 to 4096, X Y numbers)";
    }
    double rotation = 0;
    double pitch = 0;
    std::vector<double> opaque;
    for (std::size_t i = 3; i < words.size(); ++i) {
        const std::string_view option = words[i];
        const bool more = i + 1 < words.size();
        if (option == "colour" && more && Colour(words[i + 1], &step.color)) {
            ++i;
        } else if (option == "rotate" && more && Number(words[i + 1], &rotation) && rotation >= -360 &&
                   rotation <= 360) {
            ++i;
        } else if (option == "pitch" && more && Whole(words[i + 1], 1, 32767, &pitch)) {
            ++i;
        } else if (option == "vertical" || option == "bold" || option == "italic" || option == "glyphs") {
            (option == "vertical" ? detail.vertical
             : option == "bold"   ? detail.bold
             : option == "italic" ? detail.italic
                                  : detail.glyphIndices) = true;
        } else if (option == "opaque" && i + 5 < words.size()) {
            for (std::size_t k = i + 1; k < i + 5; ++k) {
                double v = 0;
                if (!Number(words[k], &v)) {
                    return "text: opaque needs L T R B RRGGBB";
                }
                opaque.push_back(v);
            }
            if (!Colour(words[i + 5], &detail.color2)) {
                return "text: opaque needs L T R B RRGGBB";
            }
            detail.opaque = true;
            i += 5;
        } else {
            return "text: unknown or incomplete option '" + std::string(option) +
                   "' (colour RRGGBB, rotate DEGREES, pitch N, vertical, bold, italic, glyphs, opaque L T R "
                   "B "
                   "RRGGBB)";
        }
    }
    std::u16string& chars = state.wide;
    if (detail.glyphIndices) {
        chars.clear();
        SplitWords(text, words);
        for (const std::string_view word : words) {
            double index = 0;
            if (!Whole(word, 0, 65535, &index)) {
                return "text: glyph indices are whole numbers from 0 to 65535";
            }
            chars.push_back(static_cast<char16_t>(index));
        }
    } else if (!Utf8ToUtf16(text, Utf8Errors::Reject, &chars)) {
        return "text: the text is not UTF-8";
    }
    if (chars.empty()) {
        return "text: no text after ':'";
    }
    detail.chars = {static_cast<std::uint32_t>(script.chars.size()),
                    static_cast<std::uint32_t>(chars.size())};
    script.chars.append(chars);
    for (const double value : {size, x, y, rotation, pitch}) {
        AddNumber(script, step.values, value);
    }
    for (const double value : opaque) {
        AddNumber(script, step.values, value);
    }
    return {};
}

// Four hexadecimal digits of a ROP4.
bool Rop4(std::string_view word, std::uint32_t* value) {
    if (word.size() != 4 || !IsHex(word)) {
        return false;
    }
    std::from_chars(word.data(), word.data() + word.size(), *value, 16);
    return true;
}

// The numbers of words[from] to words[from + count - 1] appended to the step's values; false for
// a word that is not a number (or is missing).
bool Numbers(const std::vector<std::string_view>& words, std::size_t from, std::size_t count,
             ScriptStep& step, Script& script) {
    for (std::size_t i = from; i < from + count; ++i) {
        double value = 0;
        if (i >= words.size() || !Number(words[i], &value)) {
            return false;
        }
        AddNumber(script, step.values, value);
    }
    return true;
}

// The bit-block transfer statements bitblt, copy and stretch. Empty when good, else the reason.
std::string ParseTransfer(std::string_view keyword, const std::vector<std::string_view>& words,
                          ScriptStep& step, Script& script) {
    ScriptDetail& detail = DetailOf(script, step);
    if (!words.empty()) {
        detail.text = AddBytes(script, words[0]);
    }
    if (keyword == "bitblt") {
        step.op = ScriptOp::BitBlt;
        const std::string usage = "bitblt needs a BMP file, X Y, a ROP4 of four hexadecimal digits and "
                                  "optionally mask FILE";
        if ((words.size() != 4 && words.size() != 6) || !Numbers(words, 1, 2, step, script) ||
            !Rop4(words[3], &detail.number)) {
            return usage;
        }
        if (words.size() == 6) {
            if (words[4] != "mask") {
                return usage;
            }
            detail.mask = AddBytes(script, words[5]);
        }
        return {};
    }
    if (keyword == "copy") {
        step.op = ScriptOp::Copy;
        if ((words.size() != 3 && words.size() != 7) || !Numbers(words, 1, words.size() - 1, step, script)) {
            return "copy needs a BMP file, X Y and optionally SX SY W H";
        }
        const std::span<const double> values = script.Values(step);
        for (std::size_t i = 2; i < values.size(); ++i) {
            if (values[i] < 0 || (i >= 4 && values[i] == 0)) {
                return "copy: SX SY not below 0, W H above 0";
            }
        }
        return {};
    }
    step.op = ScriptOp::Stretch;
    step.kind = 3; // coloroncolor
    const std::string usage = "stretch needs a BMP file, L T R B and optionally rop ROP4, mask FILE and mode "
                              "blackonwhite|whiteonblack|coloroncolor|halftone";
    if (words.size() < 5 || !Numbers(words, 1, 4, step, script)) {
        return usage;
    }
    static const char* const kModes[] = {"blackonwhite", "whiteonblack", "coloroncolor", "halftone"};
    for (std::size_t i = 5; i < words.size(); i += 2) {
        if (i + 1 >= words.size()) {
            return usage;
        }
        if (words[i] == "rop" && !detail.hasRop && Rop4(words[i + 1], &detail.number)) {
            detail.hasRop = true;
        } else if (words[i] == "mask" && detail.mask.size == 0) {
            detail.mask = AddBytes(script, words[i + 1]);
        } else if (words[i] == "mode") {
            int mode = 0;
            for (int m = 0; m < 4; ++m) {
                mode = words[i + 1] == kModes[m] ? m + 1 : mode;
            }
            if (mode == 0) {
                return usage;
            }
            step.kind = static_cast<std::uint8_t>(mode);
        } else {
            return usage;
        }
    }
    return {};
}

// A statement of the path being built: the path grows by one, up to kLargestPath.
std::string GrowPath(ScriptState& state) {
    if (++state.path > kLargestPath) {
        return "a path holds at most " + std::to_string(kLargestPath) +
               " move, line, curve and close statements (fill, stroke or clip it sooner)";
    }
    return {};
}

// Whether the text is exactly count blank-separated numbers (count at most 6); their values go
// into values. Each number is read in one pass over its characters, where it lies.
bool ExactNumbers(std::string_view text, std::size_t count, double* values) {
    const char* at = text.data();
    const char* const end = at + text.size();
    std::size_t found = 0;
    for (;;) {
        while (at < end && IsWordBlank(*at)) {
            ++at;
        }
        if (at == end) {
            return found == count;
        }
        if (found == count) {
            return false;
        }
        // Digits alone, the most frequent form of a coordinate, are read here; up to 15 of them
        // the double holds exactly, the value NumberAt gives. Any other form goes to NumberAt.
        const char* digit = at;
        std::uint64_t whole = 0;
        while (digit < end && static_cast<unsigned char>(*digit - '0') < 10) {
            whole = whole * 10 + static_cast<std::uint64_t>(*digit - '0');
            ++digit;
        }
        if (digit != at && digit - at <= 15 && (digit == end || IsWordBlank(*digit))) {
            values[found] = static_cast<double>(whole);
            if (values[found] > kLargestNumber) {
                return false;
            }
            at = digit;
        } else {
            at = NumberAt(at, end, &values[found]);
            if (!at || (at < end && !IsWordBlank(*at))) {
                return false;
            }
        }
        ++found;
    }
}

// move X Y, line X Y, curve X1 Y1 X2 Y2 X3 Y3: the numbers are read from the rest of the line
// itself (the reader splits no words for these statements, the most frequent of a drawing).
std::string ParsePathPoint(const Statement& s, ScriptStep& step, ScriptState& state) {
    const bool curve = s.keyword.size() == 5; // "curve"; "move" and "line" have four letters
    const std::size_t count = curve ? 6 : 2;
    step.op = curve ? ScriptOp::Curve : s.keyword[0] == 'm' ? ScriptOp::Move : ScriptOp::Line;
    double values[6];
    if (!ExactNumbers(s.rest, count, values)) {
        return std::string(s.keyword) + " needs " + (count == 2 ? "X Y" : "X1 Y1 X2 Y2 X3 Y3") +
               " (numbers up to 1000000)";
    }
    Script& script = state.script;
    step.values = {static_cast<std::uint32_t>(script.numbers.size()), static_cast<std::uint32_t>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        script.numbers.push_back(values[i]);
    }
    if (step.op != ScriptOp::Move && state.path == 0) {
        return std::string(s.keyword) + " needs a current point: start the figure with move";
    }
    return GrowPath(state);
}

std::string ParseClose(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::Close;
    if (!s.words.empty()) {
        return "close takes no arguments";
    }
    if (state.path == 0) {
        return "close without a figure";
    }
    return GrowPath(state);
}

// fill, stroke and strokefill: they use the path up.
std::string ParsePathUse(const Statement& s, ScriptStep& step, ScriptState& state) {
    const bool stroke = s.keyword == "stroke";
    step.op = s.keyword == "fill" ? ScriptOp::Fill : stroke ? ScriptOp::Stroke : ScriptOp::StrokeFill;
    if (stroke ? !s.words.empty() : !FillRule(s.words, 0, &step.winding)) {
        return stroke ? "stroke takes no arguments" : std::string(s.keyword) + " takes alternate or winding";
    }
    if (state.path == 0) {
        return std::string(s.keyword) + " without a path";
    }
    state.path = 0;
    return {};
}

std::string ParseClip(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::Clip;
    const std::string_view what = s.words.empty() ? std::string_view() : s.words[0];
    if (what == "none" && s.words.size() == 1) {
        step.kind = static_cast<std::uint8_t>(ClipKind::None);
        return {};
    }
    if (what == "rect") {
        step.kind = static_cast<std::uint8_t>(ClipKind::Rect);
        if (s.words.size() < 5 || (s.words.size() - 1) % 4 != 0) {
            return "clip rect needs rectangles of four numbers L T R B";
        }
        if ((s.words.size() - 1) / 4 > kMostClipRects) {
            return "clip rect takes at most " + std::to_string(kMostClipRects) + " rectangles";
        }
        return Numbers(s.words, 1, s.words.size() - 1, step, state.script)
                   ? ""
                   : "clip rect needs rectangles of four numbers L T R B";
    }
    if (what == "path") {
        step.kind = static_cast<std::uint8_t>(ClipKind::Path);
        if (!FillRule(s.words, 1, &step.winding)) {
            return "clip path takes alternate or winding";
        }
        if (state.path == 0) {
            return "clip path without a path";
        }
        state.path = 0;
        return {};
    }
    return "clip needs none, rect L T R B [...] or path [alternate|winding]";
}

std::string ParseBrush(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::Brush;
    const std::vector<std::string_view>& words = s.words;
    const std::string_view what = words.empty() ? std::string_view() : words[0];
    if (what == "solid") {
        step.kind = static_cast<std::uint8_t>(BrushKind::Solid);
        if (words.size() == 2 && Colour(words[1], &step.color)) {
            return {};
        }
        return "brush solid needs a colour RRGGBB";
    }
    if (what == "hatch") {
        step.kind = static_cast<std::uint8_t>(BrushKind::Hatch);
        ScriptDetail& detail = DetailOf(state.script, step);
        if (words.size() != 4 || words[1].size() != 1 || words[1][0] < '0' || words[1][0] > '5' ||
            !Colour(words[2], &step.color) || !Colour(words[3], &detail.color2)) {
            return "brush hatch needs a hatch 0 to 5 and two colours RRGGBB";
        }
        detail.number = static_cast<std::uint32_t>(words[1][0] - '0');
        return {};
    }
    if (what == "pattern") {
        step.kind = static_cast<std::uint8_t>(BrushKind::Pattern);
        if (words.size() != 2) {
            return "brush pattern needs one BMP file";
        }
        DetailOf(state.script, step).text = AddBytes(state.script, words[1]);
        return {};
    }
    return "brush needs solid RRGGBB, hatch N FG BG or pattern FILE";
}

std::string ParsePen(const Statement& s, ScriptStep& step, ScriptState& state) {
    Script& script = state.script;
    step.op = ScriptOp::Pen;
    const std::vector<std::string_view>& words = s.words;
    const std::string_view what = words.empty() ? std::string_view() : words[0];
    if (what == "cosmetic") {
        step.kind = static_cast<std::uint8_t>(PenKind::Cosmetic);
        if (words.size() < 2 || !Colour(words[1], &step.color) || !Style(words, 2, step, script)) {
            return "pen cosmetic needs a colour RRGGBB and up to 16 positive dash lengths";
        }
        return {};
    }
    if (what == "geometric") {
        step.kind = static_cast<std::uint8_t>(PenKind::Geometric);
        static const char* const kJoins[] = {"round", "bevel", "miter"};
        static const char* const kCaps[] = {"round", "butt", "square"};
        int join = -1;
        int cap = -1;
        for (int i = 0; i < 3 && words.size() > 3; ++i) {
            join = words[2] == kJoins[i] ? i : join;
            cap = words[3] == kCaps[i] ? i : cap;
        }
        if (words.size() < 6 || !Numbers(words, 1, 1, step, script) || script.numbers.back() <= 0 ||
            join < 0 || cap < 0 || !Numbers(words, 4, 1, step, script) || script.numbers.back() < 1 ||
            !Colour(words[5], &step.color) || !Style(words, 6, step, script)) {
            return "pen geometric needs WIDTH (above 0) round|bevel|miter round|butt|square MITER (1 or "
                   "more) RRGGBB and up to 16 positive dash lengths";
        }
        step.join = static_cast<PenJoin>(join);
        step.cap = static_cast<PenCap>(cap);
        return {};
    }
    return "pen needs cosmetic RRGGBB [...] or geometric WIDTH JOIN CAP MITER RRGGBB [...]";
}

std::string ParseImage(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::Image;
    if (s.words.size() != 3 || !Numbers(s.words, 1, 2, step, state.script)) {
        return "image needs a BMP file and X Y";
    }
    DetailOf(state.script, step).text = AddBytes(state.script, s.words[0]);
    return {};
}

std::string ParseTransferStatement(const Statement& s, ScriptStep& step, ScriptState& state) {
    return ParseTransfer(s.keyword, s.words, step, state.script);
}

std::string ParseTextStatement(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::Text;
    return ParseText(s.rest, step, state);
}

// The largest input and output of an escape statement, in bytes.
constexpr std::size_t kLargestEscapeData = 65536;

// A decimal number of digits only, at most limit.
bool Unsigned(std::string_view word, std::uint32_t limit, std::uint32_t* value) {
    if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    unsigned long long n = 0;
    std::from_chars(word.data(), word.data() + word.size(), n);
    if (n > limit) {
        return false;
    }
    *value = static_cast<std::uint32_t>(n);
    return true;
}

// UTF-16 of UTF-8 text (a byte that starts no valid sequence stands for itself), terminated, as
// bytes.
std::string WideBytes(std::string_view text) {
    std::u16string wide;
    Utf8ToUtf16(text, Utf8Errors::AsLatin1, &wide);
    wide.push_back(0);
    std::string bytes;
    for (char16_t unit : wide) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// The escape statement: N [out SIZE] [hex HH... | text TEXT | wide TEXT]. Empty when good, else
// the reason.
std::string ParseEscape(std::string_view rest, ScriptStep& step, Script& script) {
    const std::string usage =
        "escape needs a number from 0 to 4294967295, then optionally out SIZE (0 to 65536) and hex HH..., "
        "text TEXT or wide TEXT";
    std::size_t at = rest.find_first_of(" \t");
    ScriptDetail& detail = DetailOf(script, step);
    if (!Unsigned(rest.substr(0, at), 0xFFFFFFFFu, &detail.number)) {
        return usage;
    }
    std::string_view tail = at == std::string_view::npos ? std::string_view() : Trim(rest.substr(at));
    auto nextWord = [&tail]() {
        const std::size_t end = tail.find_first_of(" \t");
        const std::string_view word = tail.substr(0, end);
        tail = end == std::string_view::npos ? std::string_view() : Trim(tail.substr(end));
        return word;
    };
    if (tail.rfind("out", 0) == 0 && (tail.size() == 3 || tail[3] == ' ' || tail[3] == '\t')) {
        nextWord();
        if (!Unsigned(nextWord(), kLargestEscapeData, &detail.outputBytes)) {
            return usage;
        }
        detail.hasOutput = true;
    }
    if (tail.empty()) {
        return {};
    }
    const std::string_view kind = nextWord();
    std::string input;
    if (kind == "text") {
        input = tail;
        input.push_back('\0');
    } else if (kind == "wide") {
        input = WideBytes(tail);
    } else if (kind == "hex") {
        std::string digits;
        for (char c : tail) {
            if (c != ' ' && c != '\t') {
                digits.push_back(c);
            }
        }
        if (digits.empty() || digits.size() % 2 != 0 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return "escape hex needs pairs of hexadecimal digits";
        }
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            input.push_back(static_cast<char>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
        }
    } else {
        return usage;
    }
    if (input.size() > kLargestEscapeData) {
        return "escape input above 65536 bytes";
    }
    detail.input = AddBytes(script, input);
    detail.hasInput = true;
    return {};
}

std::string ParseDocument(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::Document;
    if (state.inDocument) {
        return "document inside a document";
    }
    state.inDocument = true;
    DetailOf(state.script, step).text = AddBytes(state.script, s.rest);
    return {};
}

std::string ParsePage(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::Page;
    if (!s.rest.empty()) {
        return "page takes no arguments";
    }
    if (!state.inDocument || state.inPage) {
        return state.inPage ? "page inside a page" : "page outside a document";
    }
    state.inPage = true;
    return {};
}

std::string ParseEndPage(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::EndPage;
    if (!s.rest.empty()) {
        return "endpage takes no arguments";
    }
    if (!state.inPage) {
        return "endpage without a page";
    }
    if (state.path != 0) {
        return "endpage with a path that is not used (fill, stroke or clip it)";
    }
    state.inPage = false;
    return {};
}

std::string ParseEndDocument(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::EndDocument;
    if (!s.rest.empty()) {
        return "enddocument takes no arguments";
    }
    if (!state.inDocument || state.inPage) {
        return state.inPage ? "enddocument inside a page" : "enddocument without a document";
    }
    state.inDocument = false;
    return {};
}

std::string ParseReset(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::Reset;
    if (state.inPage) {
        return "reset inside a page";
    }
    if (s.rest.empty()) {
        return "reset needs a devmode file";
    }
    DetailOf(state.script, step).text = AddBytes(state.script, s.rest);
    return {};
}

std::string ParseEscapeStatement(const Statement& s, ScriptStep& step, ScriptState& state) {
    step.op = ScriptOp::Escape;
    return ParseEscape(s.rest, step, state.script);
}

// Fills the step from the statement with the script's state before it (updated); empty when the
// statement is good, else the reason.
using StatementHandler = std::string (*)(const Statement&, ScriptStep&, ScriptState&);

// A statement of scripts: its keyword, its form and what it does (as the usage lists them),
// whether it draws (only inside a page), and its handler.
struct Keyword {
    std::string_view keyword;
    const char* form;
    const char* summary;
    bool drawing;
    StatementHandler handler;
    bool readsWords = true; // the handler reads the rest's words (else only the rest)
};

// The one table of statements: the reader looks keywords up in it and the usage lists it.
constexpr Keyword kKeywords[] = {
    {"document", "document [NAME]", "start a document named NAME (it needs a page)", false, ParseDocument,
     false},
    {"page", "page", "start a page", false, ParsePage, false},
    {"endpage", "endpage", "end the page", false, ParseEndPage, false},
    {"enddocument", "enddocument", "end the document", false, ParseEndDocument, false},
    {"reset", "reset FILE", "reset the device state with the devmode in FILE, not inside a page", false,
     ParseReset},
    {"escape", "escape N [out SIZE] [hex HH...|text T|wide T]",
     "call escape number N with the input given (none without) and an output of SIZE bytes; print its "
     "answer and output",
     false, ParseEscapeStatement},
    {"move", "move X Y", "start a figure of the current path at the point", true, ParsePathPoint, false},
    {"line", "line X Y", "a line to the point", true, ParsePathPoint, false},
    {"curve", "curve X1 Y1 X2 Y2 X3 Y3", "a Bezier curve: two control points and the end point", true,
     ParsePathPoint, false},
    {"close", "close", "close the figure", true, ParseClose},
    {"fill", "fill [alternate|winding]", "fill the path with the brush", true, ParsePathUse},
    {"stroke", "stroke", "stroke the path with the pen", true, ParsePathUse},
    {"strokefill", "strokefill [alternate|winding]", "fill the path with the brush, stroke it with the pen",
     true, ParsePathUse},
    {"clip", "clip none|rect L T R B [...]|path [alternate|winding]",
     "draw unclipped, within the rectangles, or inside the path", true, ParseClip},
    {"brush", "brush solid RRGGBB|hatch N FG BG|pattern FILE",
     "a solid brush, a hatch brush (N 0 to 5, line and gap colours) or a BMP pattern", true, ParseBrush},
    {"pen", "pen cosmetic RRGGBB [L...]|geometric W JOIN CAP MITER RRGGBB [L...]",
     "a one-pixel pen or a pen W pixels wide (JOIN round|bevel|miter, CAP round|butt|square), dashed by "
     "up to 16 lengths",
     true, ParsePen},
    {"image", "image FILE X Y", "copy a BMP of 1, 4, 8 or 24 bits to the point", true, ParseImage},
    {"bitblt", "bitblt FILE X Y ROP4 [mask MASK]", "combine the BMP, the brush and the page by the ROP4",
     true, ParseTransferStatement},
    {"copy", "copy FILE X Y [SX SY W H]", "copy the BMP, or W x H pixels of it from (SX, SY), to the point",
     true, ParseTransferStatement},
    {"stretch", "stretch FILE L T R B [rop ROP4] [mask MASK] [mode MODE]",
     "stretch the BMP onto the rectangle, through the mask, with the brush by the ROP4", true,
     ParseTransferStatement},
    {"text", "text \"FACE\" SIZE X Y [OPTION ...] : TEXT",
     "draw the UTF-8 TEXT in the TrueType face, SIZE em pixels, from the point on the baseline", true,
     ParseTextStatement, false},
};
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 21, "every statement of scripts has a row");

// The row of the table with the keyword (at compile time).
constexpr std::size_t RowOf(std::string_view keyword) {
    for (std::size_t row = 0; row < sizeof(kKeywords) / sizeof(kKeywords[0]); ++row) {
        if (kKeywords[row].keyword == keyword) {
            return row;
        }
    }
    return ~std::size_t{0};
}

// The table's row Row when the text is its keyword, else null.
template <std::size_t Row> constexpr const Keyword* Match(std::string_view text) {
    static_assert(Row < sizeof(kKeywords) / sizeof(kKeywords[0]), "a keyword of the table");
    constexpr std::string_view keyword = kKeywords[Row].keyword;
    if (text.size() != keyword.size()) {
        return nullptr;
    }
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        if (text[i] != keyword[i]) {
            return nullptr;
        }
    }
    return &kKeywords[Row];
}

// The statement's row: its size and first letters leave one row to compare its letters with.
constexpr const Keyword* FindKeyword(std::string_view keyword) {
    switch (keyword.size()) {
    case 3:
        return Match<RowOf("pen")>(keyword);
    case 4:
        switch (keyword[0]) {
        case 'm':
            return Match<RowOf("move")>(keyword);
        case 'l':
            return Match<RowOf("line")>(keyword);
        case 'f':
            return Match<RowOf("fill")>(keyword);
        case 'p':
            return Match<RowOf("page")>(keyword);
        case 't':
            return Match<RowOf("text")>(keyword);
        case 'c':
            return keyword[1] == 'l' ? Match<RowOf("clip")>(keyword) : Match<RowOf("copy")>(keyword);
        default:
            return nullptr;
        }
    case 5:
        switch (keyword[0]) {
        case 'c':
            return keyword[1] == 'u' ? Match<RowOf("curve")>(keyword) : Match<RowOf("close")>(keyword);
        case 'b':
            return Match<RowOf("brush")>(keyword);
        case 'i':
            return Match<RowOf("image")>(keyword);
        case 'r':
            return Match<RowOf("reset")>(keyword);
        default:
            return nullptr;
        }
    case 6:
        switch (keyword[0]) {
        case 's':
            return Match<RowOf("stroke")>(keyword);
        case 'e':
            return Match<RowOf("escape")>(keyword);
        case 'b':
            return Match<RowOf("bitblt")>(keyword);
        default:
            return nullptr;
        }
    case 7:
        return keyword[0] == 'e' ? Match<RowOf("endpage")>(keyword) : Match<RowOf("stretch")>(keyword);
    case 8:
        return Match<RowOf("document")>(keyword);
    case 10:
        return Match<RowOf("strokefill")>(keyword);
    case 11:
        return Match<RowOf("enddocument")>(keyword);
    default:
        return nullptr;
    }
}

// Whether FindKeyword finds every row of the table by its keyword.
constexpr bool FindsEveryKeyword() {
    for (const Keyword& row : kKeywords) {
        if (FindKeyword(row.keyword) != &row) {
            return false;
        }
    }
    return true;
}
static_assert(FindsEveryKeyword(), "FindKeyword finds every statement of the table");

// Appends the words of the text to out from column indent of the line out ends in, broken into
// lines of at most width columns that start at column indent.
void AppendWrapped(std::string& out, const std::string& text, std::size_t indent, std::size_t width) {
    std::size_t column = indent;
    for (const std::string_view word : Words(text)) {
        if (column > indent && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        }
        if (column > indent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    out += "\n";
}

} // namespace

std::string ScriptStatementsUsage(std::size_t indent, std::size_t width) {
    constexpr std::size_t kFormColumns = 18;
    std::string out;
    bool drawing = false;
    for (const Keyword& row : kKeywords) {
        if (row.drawing && !drawing) {
            drawing = true;
            out += std::string(indent, ' ') + "inside a page, the drawing statements:\n";
        }
        // The summary at kFormColumns past the form's column, on a line of its own after a long form.
        const std::string form = row.form;
        out += std::string(indent, ' ') + form;
        if (form.size() + 1 >= kFormColumns) {
            out += "\n" + std::string(indent + kFormColumns, ' ');
        } else {
            out += std::string(kFormColumns - form.size(), ' ');
        }
        AppendWrapped(out, row.summary, indent + kFormColumns, width);
    }
    return out;
}

// What a reader keeps from line to line: the script read so far and the state its statements
// left.
struct ScriptReader::State {
    Script parsed;
    ScriptState state{parsed};
    std::vector<std::string_view> words;
    int number = 0;        // the number of the last line read
    std::size_t bytes = 0; // the bytes of the lines read, with their line ends
    std::string error;     // why a line was refused (empty: none)
};

ScriptReader::ScriptReader() : state_(std::make_unique<State>()) {}

ScriptReader::~ScriptReader() = default;

void ScriptReader::Reserve(std::size_t bytes) {
    // Room for all that a text of this size can put into the steps and each pool, so that none is
    // ever moved while it grows: a statement for each five bytes (the shortest statement and its
    // line end), every number (a number and the blank after it take two bytes at least), a detail
    // for each statement, every byte and a character for each byte of the text. Pages of the room
    // that the script does not reach are never touched.
    Script& parsed = state_->parsed;
    const std::size_t statements = std::min(bytes / 5 + 1, kMostStatements);
    const std::size_t text = std::min(bytes, kLargestScript);
    parsed.steps.reserve(statements);
    parsed.numbers.reserve(text / 2);
    parsed.details.reserve(statements);
    parsed.bytes.reserve(text);
    parsed.chars.reserve(text);
}

bool ScriptReader::Line(std::string_view text) {
    State& r = *state_;
    if (!r.error.empty()) {
        return false;
    }
    r.bytes += text.size() + 1;
    if (r.bytes > kLargestScript + 1) {
        r.error = "the script is longer than " + std::to_string(kLargestScript) + " bytes";
        return false;
    }
    ++r.number;
    auto fail = [&](const std::string& reason) {
        r.error = "line " + std::to_string(r.number) + ": " + reason;
        return false;
    };
    if (text.size() > kLongestLine) {
        return fail("longer than " + std::to_string(kLongestLine) + " bytes");
    }
    const std::string_view line = Trim(text);
    if (line.empty() || line[0] == '#') {
        return true;
    }
    const std::size_t blank = FindBlank(line);
    const std::string_view keyword = line.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : Trim(line.substr(blank));
    const Keyword* row = FindKeyword(keyword);
    if (!row) {
        return fail("unknown statement '" + std::string(keyword) + "'");
    }
    if (row->drawing && !r.state.inPage) {
        return fail(std::string(keyword) + " outside a page");
    }
    if (r.parsed.steps.size() == kMostStatements) {
        return fail("a script holds at most " + std::to_string(kMostStatements) + " statements");
    }
    if (row->readsWords) {
        SplitWords(rest, r.words);
    } else {
        r.words.clear();
    }
    ScriptStep& step = r.parsed.steps.emplace_back();
    step.op = ScriptOp::Move;
    step.line = r.number;
    const std::string reason = row->handler(Statement{keyword, rest, r.words}, step, r.state);
    if (!reason.empty()) {
        return fail(reason);
    }
    return true;
}

bool ScriptReader::Finish(Script* out, std::string* error) {
    State& r = *state_;
    if (!r.error.empty()) {
        *error = r.error;
        return false;
    }
    if (r.state.inDocument) {
        *error = r.state.inPage ? "the script ends inside a page" : "the script ends inside a document";
        return false;
    }
    *out = std::move(r.parsed);
    return true;
}

bool ParseScript(std::string_view text, Script* out, std::string* error) {
    if (text.size() > kLargestScript) {
        *error = "the script is longer than " + std::to_string(kLargestScript) + " bytes";
        return false;
    }
    ScriptReader reader;
    reader.Reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (!reader.Line(text.substr(at, end - at))) {
            break;
        }
        at = end + 1;
    }
    return reader.Finish(out, error);
}

} // namespace host
