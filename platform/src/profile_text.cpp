// The text of a profile (INI) file: lines parsed into sections and entries, edited in place.
#include "profile_text.h"

#include "codepage.h"
#include "wide.h"

#include <cstring>
#include <unordered_set>

namespace gryn::platform {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

bool IsBlankLine(const ProfileLine& line) {
    return line.kind == ProfileLineKind::Other && line.raw.find_first_not_of(" \t") == std::string::npos;
}

std::u16string Folded(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        c = FoldCase(c);
    }
    return out;
}

// Gives a line its kind, names and value. A header's name runs to the last ']' on the line, so
// "[a[b]c]" names "a[b]c"; a '[' line without ']' names the rest of the line.
void Classify(ProfileLine& line, std::u16string_view text, bool& inSection) {
    std::u16string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == u'[') {
        size_t close = t.rfind(u']');
        std::u16string_view name = close == std::u16string_view::npos ? t.substr(1) : t.substr(1, close - 1);
        line.kind = ProfileLineKind::Section;
        line.name = TrimBlanks(name);
        inSection = true;
        return;
    }
    if (!inSection || t.empty() || t.front() == u';') {
        line.kind = ProfileLineKind::Other;
        return;
    }
    line.kind = ProfileLineKind::Entry;
    size_t eq = t.find(u'=');
    if (eq == std::u16string_view::npos) {
        line.name = t;
        return;
    }
    line.name = TrimBlanks(t.substr(0, eq));
    line.value = TrimBlanks(t.substr(eq + 1));
    line.hasValue = true;
}

} // namespace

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

std::u16string_view Unquote(std::u16string_view value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

ProfileText ProfileText::Parse(std::string_view bytes, UINT codePage) {
    ProfileText text;
    text.codePage_ = codePage;
    bool inSection = false;
    size_t pos = 0;
    // One block for all the lines: as many as the text has line ends, and one more.
    size_t lines = 1;
    for (const char *p = bytes.data(), *end = p + bytes.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p) {
        ++lines;
    }
    text.lines_.reserve(lines);
    std::u16string wide; // each line's text, in one block kept from line to line
    // LF ends a line in every supported code page (it is never a trail byte); a CR before it
    // belongs to the line end.
    while (pos < bytes.size()) {
        size_t newline = bytes.find('\n', pos);
        size_t end = newline == std::string_view::npos ? bytes.size() : newline;
        std::string_view raw = bytes.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        ProfileLine line;
        line.raw = std::string(raw);
        // A UTF-8 byte-order mark before the first line stays in the file but is no text.
        if (pos == 0 && raw.substr(0, 3) == "\xEF\xBB\xBF") {
            raw.remove_prefix(3);
        }
        AnsiToUtf16Into(raw, codePage, wide);
        Classify(line, wide, inSection);
        text.lines_.push_back(std::move(line));
        pos = end + 1;
    }
    return text;
}

std::string ProfileText::Serialize() const {
    std::string out;
    for (const ProfileLine& line : lines_) {
        out += line.raw;
        out += "\r\n";
    }
    return out;
}

ProfileLine ProfileText::MakeLine(std::u16string_view text) const {
    ProfileLine line;
    line.raw = Utf16ToAnsi(text, codePage_);
    bool inSection = true;
    Classify(line, AnsiToUtf16(line.raw, codePage_), inSection);
    return line;
}

std::vector<size_t> ProfileText::SectionHeaders(std::u16string_view section) const {
    std::u16string_view wanted = TrimBlanks(section);
    std::vector<size_t> headers;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == ProfileLineKind::Section && EqualNoCase(lines_[i].name, wanted)) {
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

size_t ProfileText::InsertionPoint(size_t header) const {
    size_t at = SectionEnd(header);
    while (at > header + 1 && IsBlankLine(lines_[at - 1])) {
        --at;
    }
    return at;
}

std::vector<std::u16string> ProfileText::SectionNames() const {
    std::vector<std::u16string> names;
    std::unordered_set<std::u16string> seen;
    for (const ProfileLine& line : lines_) {
        if (line.kind == ProfileLineKind::Section && seen.insert(Folded(line.name)).second) {
            names.push_back(line.name);
        }
    }
    return names;
}

bool ProfileText::HasSection(std::u16string_view section) const {
    return !SectionHeaders(section).empty();
}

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
    std::u16string_view wanted = TrimBlanks(key);
    for (const ProfileLine* entry : Entries(section)) {
        if (EqualNoCase(entry->name, wanted)) {
            return entry;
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

bool ProfileText::SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    std::u16string_view name = TrimBlanks(key);
    std::vector<size_t> headers = SectionHeaders(section);
    if (headers.empty()) {
        AppendSection(section, {std::u16string(name) + u"=" + std::u16string(value)});
        return true;
    }
    if (const ProfileLine* found = FindEntry(section, name)) {
        auto& line = lines_[static_cast<size_t>(found - lines_.data())];
        ProfileLine replaced = MakeLine(line.name + u"=" + std::u16string(value));
        if (replaced.raw == line.raw) {
            return false;
        }
        line = std::move(replaced);
        return true;
    }
    size_t at = InsertionPoint(headers.front());
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  MakeLine(std::u16string(name) + u"=" + std::u16string(value)));
    return true;
}

bool ProfileText::DeleteKey(std::u16string_view section, std::u16string_view key) {
    std::u16string_view wantedSection = TrimBlanks(section);
    std::u16string_view wantedKey = TrimBlanks(key);
    std::vector<ProfileLine> kept;
    bool inSection = false;
    for (ProfileLine& line : lines_) {
        if (line.kind == ProfileLineKind::Section) {
            inSection = EqualNoCase(line.name, wantedSection);
        } else if (inSection && line.kind == ProfileLineKind::Entry && EqualNoCase(line.name, wantedKey)) {
            continue;
        }
        kept.push_back(std::move(line));
    }
    bool changed = kept.size() != lines_.size();
    lines_ = std::move(kept);
    return changed;
}

bool ProfileText::DeleteSection(std::u16string_view section) {
    std::u16string_view wanted = TrimBlanks(section);
    std::vector<ProfileLine> kept;
    bool inSection = false;
    for (ProfileLine& line : lines_) {
        if (line.kind == ProfileLineKind::Section) {
            inSection = EqualNoCase(line.name, wanted);
        }
        if (!inSection) {
            kept.push_back(std::move(line));
        }
    }
    bool changed = kept.size() != lines_.size();
    lines_ = std::move(kept);
    return changed;
}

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
    bool inSection = false;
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
            inSection = EqualNoCase(line.name, wanted);
        } else if (inSection && line.kind == ProfileLineKind::Entry) {
            continue;
        }
        result.push_back(line);
    }
    bool changed = result.size() != lines_.size();
    for (size_t i = 0; !changed && i < result.size(); ++i) {
        changed = result[i].raw != lines_[i].raw;
    }
    lines_ = std::move(result);
    return changed;
}

} // namespace gryn::platform
