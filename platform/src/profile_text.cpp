// The text of a profile (INI) file: lines parsed into sections and entries, edited in place.
#include "profile_text.h"

#include "codepage.h"
#include "wide.h"

#include <cstring>
#include <unordered_set>

namespace gryn::platform {

namespace {

// Space and tab are the only blanks here; a stray CR or another Unicode space stays part of a name
// or value.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Gives the form used as a set key, so that names equal after FoldCase on each character count as
// one.
std::u16string Folded(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        c = FoldCase(c);
    }
    return out;
}

// ORs the bytes together, so one high bit anywhere survives to the test: 0x41 | 0xE9 is 0xE9, not
// below 0x80. An empty text counts as ASCII.
bool IsAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (const char c : bytes) {
        any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

} // namespace

// The result is a view into the caller's characters, not a copy; Classify relies on that to turn a
// trimmed part back into an offset.
std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    return TrimTrailingBlanks(s);
}

std::u16string_view TrimTrailingBlanks(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Strips one matching pair only. The length test keeps a lone quote, which is its own first and
// last character, from being taken for a pair.
std::u16string_view Unquote(std::u16string_view value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Gives a line its kind, names and value from its decoded text, which lies in the text block. A
// header's name runs to the last ']' on the line, so "[a[b]c]" names
// "a[b]c"; a '[' line without ']' names the rest of the line.
ProfileLine ProfileText::Classify(ProfileSpan raw, std::u16string_view own, bool& inSection) const {
    ProfileLine line;
    line.raw = raw;
    const std::u16string_view all(text_);
    // The part must be a view into text_, since its place is found by pointer difference. Offsets
    // are kept instead of pointers so that a line stays valid when text_ grows and moves, or when
    // the whole object is copied.
    const auto span = [&](std::u16string_view part) {
        return ProfileSpan{static_cast<size_t>(part.data() - all.data()), part.size()};
    };
    std::u16string_view t = TrimBlanks(own);
    if (!t.empty() && t.front() == u'[') {
        size_t close = t.rfind(u']');
        // For "[a[b]c]" the last ']' is at 6, so substr(1, 5) gives "a[b]c". The '[' sits at 0, so
        // close is at least 1 and close - 1 cannot wrap; "[]" gives an empty name.
        std::u16string_view name = close == std::u16string_view::npos ? t.substr(1) : t.substr(1, close - 1);
        line.kind = ProfileLineKind::Section;
        line.name = span(TrimBlanks(name));
        inSection = true;
        return line;
    }
    // Lines ahead of the first header are kept as Other even when they hold '=', so lookups pass
    // over them while Serialize still writes them.
    if (!inSection || t.empty() || t.front() == u';') {
        line.kind = ProfileLineKind::Other;
        return line;
    }
    line.kind = ProfileLineKind::Entry;
    // The first '=' divides the line: "a=b=c" has the name "a" and the value "b=c". hasValue tells
    // "a=" with its empty value from "a" alone.
    size_t eq = t.find(u'=');
    if (eq == std::u16string_view::npos) {
        line.name = span(t);
        return line;
    }
    line.name = span(TrimBlanks(t.substr(0, eq)));
    line.value = span(TrimBlanks(t.substr(eq + 1)));
    line.hasValue = true;
    return line;
}

// Comments and lines before the first header are of kind Other too, so the raw bytes must be
// looked at as well.
bool ProfileText::IsBlankLine(const ProfileLine& line) const {
    return line.kind == ProfileLineKind::Other &&
           Raw(line).find_first_not_of(" \t") == std::string_view::npos;
}

ProfileText ProfileText::Parse(std::string_view bytes, UINT codePage) {
    ProfileText text;
    text.codePage_ = codePage;
    // An exact copy of the input, so a byte position in the input is also the position in bytes_
    // that the raw spans need.
    text.bytes_.assign(bytes);
    bool inSection = false;
    // One block for all the lines: as many as the text has line ends, and one more.
    size_t lines = 1;
    for (const char *p = bytes.data(), *end = p + bytes.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p) {
        ++lines;
    }
    text.lines_.reserve(lines);
    // ASCII bytes decode one to one and alone in every supported code page, so a text of ASCII
    // bytes is decoded whole, each line's text at its bytes' place; other texts line by line.
    const bool whole = IsAscii(bytes);
    if (whole) {
        text.text_ = AnsiToUtf16(bytes, codePage);
    } else {
        text.text_.reserve(bytes.size());
    }
    // Using one position for bytes and text holds only if decoding kept the length. When it did
    // not, the text is cleared and built again line by line, because that path appends to it.
    const bool wholeDecoded = whole && text.text_.size() == bytes.size();
    if (whole && !wholeDecoded) {
        text.text_.clear();
    }
    // LF ends a line in every supported code page (it is never a trail byte); a CR before it
    // belongs to the line end.
    size_t pos = 0;
    // A final LF opens no further line: in "a\r\n" the LF is at 2, the line is "a" once its CR is
    // cut, and pos becomes 3, the end.
    while (pos < bytes.size()) {
        size_t newline = bytes.find('\n', pos);
        size_t end = newline == std::string_view::npos ? bytes.size() : newline;
        std::string_view raw = bytes.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        const ProfileSpan rawSpan{pos, raw.size()};
        if (wholeDecoded) {
            const std::u16string_view own = std::u16string_view(text.text_).substr(pos, raw.size());
            text.lines_.push_back(text.Classify(rawSpan, own, inSection));
        } else {
            // A UTF-8 byte-order mark before the first line stays in the file but is no text.
            if (pos == 0 && raw.substr(0, 3) == "\xEF\xBB\xBF") {
                // rawSpan was taken before this cut, so the mark is written back by Serialize,
                // while a '[' after it can still be seen as the start of a header.
                raw.remove_prefix(3);
            }
            const size_t textAt = text.text_.size();
            text.text_ += AnsiToUtf16(raw, codePage);
            // Taken after the append, which may move text_ and leave an earlier view dangling.
            const std::u16string_view own = std::u16string_view(text.text_).substr(textAt);
            text.lines_.push_back(text.Classify(rawSpan, own, inSection));
        }
        pos = end + 1;
    }
    return text;
}

// Lines keep their own bytes, but each is ended by CR LF, also where the input had a bare LF or no
// line end at all.
std::string ProfileText::Serialize() const {
    size_t size = 0;
    for (const ProfileLine& line : lines_) {
        size += line.raw.size + 2;
    }
    std::string out;
    out.reserve(size);
    for (const ProfileLine& line : lines_) {
        out += Raw(line);
        out += "\r\n";
    }
    return out;
}

// Appends the line to both blocks and returns it; the caller must place it in lines_. The text is
// encoded and then decoded again, so name and value are what the stored bytes read back as.
// inSection starts true so that a plain line becomes an entry.
ProfileLine ProfileText::MakeLine(std::u16string_view text) {
    const std::string raw = Utf16ToAnsi(text, codePage_);
    const ProfileSpan rawSpan{bytes_.size(), raw.size()};
    bytes_ += raw;
    const size_t textAt = text_.size();
    text_ += AnsiToUtf16(raw, codePage_);
    bool inSection = true;
    return Classify(rawSpan, std::u16string_view(text_).substr(textAt), inSection);
}

// A section may have several parts under headers of the same name; all are found, in file order.
// The indexes hold only until lines_ changes.
std::vector<size_t> ProfileText::SectionHeaders(std::u16string_view section) const {
    std::u16string_view wanted = TrimBlanks(section);
    std::vector<size_t> headers;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == ProfileLineKind::Section && EqualNoCase(Name(lines_[i]), wanted)) {
            headers.push_back(i);
        }
    }
    return headers;
}

size_t ProfileText::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != ProfileLineKind::Section) {
        ++i;
    }
    return i;
}

// Steps back over trailing blank lines so a new key joins the entries and the gap before the next
// section stays. With the header at 0, an entry at 1, a blank at 2 and the next header at 3, the
// answer is 2.
size_t ProfileText::InsertionPoint(size_t header) const {
    size_t at = SectionEnd(header);
    while (at > header + 1 && IsBlankLine(lines_[at - 1])) {
        --at;
    }
    return at;
}

// A name that occurs more than once is listed once, in its first spelling and place.
std::vector<std::u16string> ProfileText::SectionNames() const {
    std::vector<std::u16string> names;
    std::unordered_set<std::u16string> seen;
    for (const ProfileLine& line : lines_) {
        if (line.kind == ProfileLineKind::Section && seen.insert(Folded(Name(line))).second) {
            names.emplace_back(Name(line));
        }
    }
    return names;
}

bool ProfileText::HasSection(std::u16string_view section) const {
    const std::u16string_view wanted = TrimBlanks(section);
    for (const ProfileLine& line : lines_) {
        if (line.kind == ProfileLineKind::Section && EqualNoCase(Name(line), wanted)) {
            return true;
        }
    }
    return false;
}

// The pointers go into lines_, so an edit of the text makes them invalid. Repeated keys are all
// listed.
std::vector<const ProfileLine*> ProfileText::Entries(std::u16string_view section) const {
    std::vector<const ProfileLine*> entries;
    for (size_t header : SectionHeaders(section)) {
        for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
            if (lines_[i].kind == ProfileLineKind::Entry) {
                entries.push_back(&lines_[i]);
            }
        }
    }
    return entries;
}

const ProfileLine* ProfileText::FindEntry(std::u16string_view section, std::u16string_view key) const {
    // One pass over the lines in file order meets the section's parts in the order Entries lists
    // them.
    const std::u16string_view wantedSection = TrimBlanks(section);
    const std::u16string_view wanted = TrimBlanks(key);
    bool inSection = false;
    for (const ProfileLine& line : lines_) {
        if (line.kind == ProfileLineKind::Section) {
            inSection = EqualNoCase(Name(line), wantedSection);
        } else if (inSection && line.kind == ProfileLineKind::Entry && EqualNoCase(Name(line), wanted)) {
            return &line;
        }
    }
    return nullptr;
}

void ProfileText::AppendSection(std::u16string_view section, const std::vector<std::u16string>& lines) {
    lines_.push_back(MakeLine(u"[" + std::u16string(TrimBlanks(section)) + u"]"));
    for (const std::u16string& text : lines) {
        lines_.push_back(MakeLine(text));
    }
}

// Changes the first matching entry and leaves later duplicates alone. A key found in no part of
// the section goes into the first part.
bool ProfileText::SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    std::u16string_view name = TrimBlanks(key);
    std::vector<size_t> headers = SectionHeaders(section);
    if (headers.empty()) {
        AppendSection(section, {std::u16string(name) + u"=" + std::u16string(value)});
        return true;
    }
    if (const ProfileLine* found = FindEntry(section, name)) {
        const size_t index = static_cast<size_t>(found - lines_.data());
        const size_t bytesEnd = bytes_.size();
        const size_t textEnd = text_.size();
        // The name keeps the spelling of the file, but blanks around it and the '=' go: "Key =
        // old" set to "old" becomes "Key=old", which differs in bytes and so counts as a change.
        ProfileLine replaced = MakeLine(std::u16string(Name(lines_[index])) + u"=" + std::u16string(value));
        if (Raw(replaced) == Raw(lines_[index])) {
            // The line stays; the blocks drop what the trial line added.
            bytes_.resize(bytesEnd);
            text_.resize(textEnd);
            return false;
        }
        lines_[index] = replaced;
        return true;
    }
    size_t at = InsertionPoint(headers.front());
    const ProfileLine added = MakeLine(std::u16string(name) + u"=" + std::u16string(value));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), added);
    return true;
}

// Removes every match in every part of the section, so no later duplicate comes to light after the
// delete.
bool ProfileText::DeleteKey(std::u16string_view section, std::u16string_view key) {
    std::u16string_view wantedSection = TrimBlanks(section);
    std::u16string_view wantedKey = TrimBlanks(key);
    size_t kept = 0;
    bool inSection = false;
    for (const ProfileLine& line : lines_) {
        if (line.kind == ProfileLineKind::Section) {
            inSection = EqualNoCase(Name(line), wantedSection);
        } else if (inSection && line.kind == ProfileLineKind::Entry && EqualNoCase(Name(line), wantedKey)) {
            continue;
        }
        // Compacts in place: kept never passes the line being read, so no unread line is
        // overwritten. The removed line's bytes stay in bytes_, but Serialize goes by lines_ and
        // does not write them.
        lines_[kept++] = line;
    }
    bool changed = kept != lines_.size();
    lines_.resize(kept);
    return changed;
}

bool ProfileText::DeleteSection(std::u16string_view section) {
    std::u16string_view wanted = TrimBlanks(section);
    size_t kept = 0;
    bool inSection = false;
    for (const ProfileLine& line : lines_) {
        if (line.kind == ProfileLineKind::Section) {
            inSection = EqualNoCase(Name(line), wanted);
        }
        // Drops all that follows a matching header up to the next header, comments and blank lines
        // included. Lines before the first header stay, since inSection starts false.
        if (!inSection) {
            lines_[kept++] = line;
        }
    }
    bool changed = kept != lines_.size();
    lines_.resize(kept);
    return changed;
}

// Old entries go from all parts of the section, while its headers, comments and blank lines stay.
bool ProfileText::ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines) {
    std::vector<size_t> headers = SectionHeaders(section);
    if (headers.empty()) {
        AppendSection(section, lines);
        return true;
    }
    // The new lines go where the first entry was, else at the end of the first part.
    size_t at = InsertionPoint(headers.front());
    for (size_t i = headers.front() + 1; i < SectionEnd(headers.front()); ++i) {
        if (lines_[i].kind == ProfileLineKind::Entry) {
            at = i;
            break;
        }
    }
    std::u16string_view wanted = TrimBlanks(section);
    std::vector<ProfileLine> result;
    result.reserve(lines_.size() + lines.size());
    bool inSection = false;
    // Runs one step past the last line because at may equal lines_.size(), as for a section
    // without entries at the end of the file. The insert comes before line i is looked at, so the
    // new lines take the place of the first old entry.
    for (size_t i = 0; i <= lines_.size(); ++i) {
        if (i == at) {
            for (const std::u16string& text : lines) {
                result.push_back(MakeLine(text));
            }
        }
        if (i == lines_.size()) {
            break;
        }
        const ProfileLine& line = lines_[i];
        if (line.kind == ProfileLineKind::Section) {
            inSection = EqualNoCase(Name(line), wanted);
        } else if (inSection && line.kind == ProfileLineKind::Entry) {
            continue;
        }
        result.push_back(line);
    }
    // Equal counts do not prove equal content, so the raw bytes are then compared line by line;
    // writing the same entries again answers false.
    bool changed = result.size() != lines_.size();
    for (size_t i = 0; !changed && i < result.size(); ++i) {
        changed = Raw(result[i]) != Raw(lines_[i]);
    }
    lines_ = std::move(result);
    return changed;
}

} // namespace gryn::platform
