// Parses the host's drawing scripts (print_script.h).
#include "print_script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace host {

namespace {

// The line without its leading and trailing blanks (spaces, tabs, a carriage return).
std::string Trim(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

} // namespace

bool ParseScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
    std::vector<ScriptStep> parsed;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool inDocument = false;
    bool inPage = false;
    auto fail = [&](const std::string& reason) {
        *error = "line " + std::to_string(number) + ": " + reason;
        return false;
    };
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t blank = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : Trim(line.substr(blank));
        if (keyword == "document") {
            if (inDocument) {
                return fail("document inside a document");
            }
            inDocument = true;
            parsed.push_back({ScriptOp::Document, rest, number});
            continue;
        }
        if (keyword == "reset") {
            if (inPage) {
                return fail("reset inside a page");
            }
            if (rest.empty()) {
                return fail("reset needs a devmode file");
            }
            parsed.push_back({ScriptOp::Reset, rest, number});
            continue;
        }
        if (keyword == "escape") {
            char* end = nullptr;
            const unsigned long value = rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))
                                            ? 0
                                            : std::strtoul(rest.c_str(), &end, 10);
            if (rest.empty() || !end || *end != '\0' || value > 0xFFFFFFFFul) {
                return fail("escape needs a number from 0 to 4294967295");
            }
            parsed.push_back({ScriptOp::Escape, {}, number, value});
            continue;
        }
        if (keyword != "page" && keyword != "endpage" && keyword != "enddocument") {
            return fail("unknown statement '" + keyword + "'");
        }
        if (!rest.empty()) {
            return fail(keyword + " takes no arguments");
        }
        if (keyword == "page") {
            if (!inDocument || inPage) {
                return fail(inPage ? "page inside a page" : "page outside a document");
            }
            inPage = true;
            parsed.push_back({ScriptOp::Page, {}, number});
        } else if (keyword == "endpage") {
            if (!inPage) {
                return fail("endpage without a page");
            }
            inPage = false;
            parsed.push_back({ScriptOp::EndPage, {}, number});
        } else { // enddocument
            if (!inDocument || inPage) {
                return fail(inPage ? "enddocument inside a page" : "enddocument without a document");
            }
            inDocument = false;
            parsed.push_back({ScriptOp::EndDocument, {}, number});
        }
    }
    if (inDocument) {
        *error = inPage ? "the script ends inside a page" : "the script ends inside a document";
        return false;
    }
    *steps = std::move(parsed);
    return true;
}

} // namespace host
