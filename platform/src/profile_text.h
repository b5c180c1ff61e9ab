// The text of a profile (INI) file: lines parsed into sections and entries, edited in place.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace gryn::platform {

enum class ProfileLineKind {
    Other,   // blank line, comment, or text before the first section: kept, never read
    Section, // "[name]"
    Entry,   // "key=value", or a line without '=' inside a section
};

// One line of the file: where its stored bytes and its names lie in the text's two buffers.
// Untouched lines are written back byte for byte.
struct ProfileSpan {
    size_t at = 0;
    size_t size = 0;
};
struct ProfileLine {
    ProfileLineKind kind = ProfileLineKind::Other;
    ProfileSpan raw;       // the stored bytes, without the line end
    ProfileSpan name;      // section name or key, blanks trimmed
    ProfileSpan value;     // an entry's value, blanks trimmed, quotes kept
    bool hasValue = false; // the entry holds '='
};

// A profile file's lines in one code page. Sections and keys match without regard to case; a
// section that appears more than once is the union of its parts (the first entry of a key wins).
// The lines' bytes and their decoded text each lie in one block of the text (edits append to
// them), so a parse allocates a few blocks whatever the number of lines.
class ProfileText {
  public:
    // Parses file bytes (lines ended by CR LF or LF) in the code page (0 = machine ANSI).
    static ProfileText Parse(std::string_view bytes, UINT codePage);
    // The file bytes, every line ended by CR LF.
    std::string Serialize() const;

    // The parts of one of this text's lines.
    std::string_view Raw(const ProfileLine& line) const {
        return {bytes_.data() + line.raw.at, line.raw.size};
    }
    std::u16string_view Name(const ProfileLine& line) const { return Text(line.name); }
    std::u16string_view Value(const ProfileLine& line) const { return Text(line.value); }

    // Section names in file order, each once, spelled as first found.
    std::vector<std::u16string> SectionNames() const;
    bool HasSection(std::u16string_view section) const;
    // The entries of a section in file order (pointers into this text, valid until an edit).
    std::vector<const ProfileLine*> Entries(std::u16string_view section) const;
    // The first entry of the key in the section; null when there is none.
    const ProfileLine* FindEntry(std::u16string_view section, std::u16string_view key) const;

    // Sets a key's value: its first entry is rewritten (keeping the key's spelling in the file),
    // or a new entry goes after the section's last non-blank line, or a new section at the end
    // of the file. Answers whether the text changed.
    bool SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    // Removes every entry of the key from the section. Answers whether the text changed.
    bool DeleteKey(std::u16string_view section, std::u16string_view key);
    // Removes the section's headers and all their lines. Answers whether the text changed.
    bool DeleteSection(std::u16string_view section);
    // Replaces the section's entries by the given lines (comments and blank lines stay), placed
    // where its first entry was; a missing section is added at the end. Answers whether the
    // text changed.
    bool ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines);

  private:
    std::u16string_view Text(ProfileSpan span) const { return {text_.data() + span.at, span.size}; }
    // The line of the stored bytes whose decoded text (within the text block) is own.
    ProfileLine Classify(ProfileSpan raw, std::u16string_view own, bool& inSection) const;
    ProfileLine MakeLine(std::u16string_view text);
    bool IsBlankLine(const ProfileLine& line) const;
    std::vector<size_t> SectionHeaders(std::u16string_view section) const;
    size_t SectionEnd(size_t header) const;
    size_t InsertionPoint(size_t header) const;
    void AppendSection(std::u16string_view section, const std::vector<std::u16string>& lines);

    UINT codePage_ = 0;
    std::string bytes_;   // the stored bytes of the lines (and of lines edited away)
    std::u16string text_; // their decoded text
    std::vector<ProfileLine> lines_;
};

// Trims blanks (spaces and tabs) from both ends, or from the end only.
std::u16string_view TrimBlanks(std::u16string_view s);
std::u16string_view TrimTrailingBlanks(std::u16string_view s);
// A value without the matching pair of single or double quotes that encloses it.
std::u16string_view Unquote(std::u16string_view value);

} // namespace gryn::platform
