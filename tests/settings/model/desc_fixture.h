// Helpers for the model description tests: parsing inline descriptions, walking option lists
// and printing what a parse built.
#pragma once

#include "settings/model/desc_reader.h"

#include <memory>
#include <string>
#include <vector>

namespace gryn::test {

struct ParseDeleter {
    void operator()(DescParseContext* parse) const { DescFreeParse(parse); }
};
using ParsePtr = std::unique_ptr<DescParseContext, ParseDeleter>;

// Parses an inline description, collecting warnings when asked.
inline ParsePtr ParseText(const std::string& text, std::vector<DescWarning>* warnings = nullptr) {
    DescParseOptions options{warnings};
    return ParsePtr(DescParseBuffer(text.data(), text.size(), &options));
}

// The options of an entry's list, in order.
inline std::vector<const UiOption*> OptionsOf(const UiEntry* entry) {
    std::vector<const UiOption*> out;
    for (auto* option = entry ? static_cast<const UiOption*>(entry->options) : nullptr; option;
         option = option->next) {
        out.push_back(option);
    }
    return out;
}

// "value" or "value=invocation" for each option, joined by blanks.
inline std::string DescribeOptions(const UiEntry* entry) {
    std::string out;
    for (const UiOption* option : OptionsOf(entry)) {
        if (!out.empty()) {
            out += ' ';
        }
        out += std::to_string(option->value);
        if (option->invocation) {
            out += '=';
            out += option->invocation;
        }
    }
    return out;
}

// "line:keyword:reason" for each warning, joined by "; ".
inline std::string DescribeWarnings(const std::vector<DescWarning>& warnings) {
    std::string out;
    for (const DescWarning& w : warnings) {
        if (!out.empty()) {
            out += "; ";
        }
        out += std::to_string(w.line) + ":" + w.keyword + ":" + w.reason;
    }
    return out;
}

// The entries of the entry list, in order.
inline std::vector<UiEntry*> EntriesOf(const DescParseContext* parse) {
    std::vector<UiEntry*> out;
    for (UiEntry* entry = parse ? parse->header->entries : nullptr; entry; entry = entry->next) {
        out.push_back(entry);
    }
    return out;
}

} // namespace gryn::test
