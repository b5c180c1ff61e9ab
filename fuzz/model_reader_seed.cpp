// Seeds for the model description fuzzer: a description cut into pieces of at most the fuzzer's
// input length, written into the output folder as <name>-<n>.grd. The fuzzer reads no more than
// that length of a seed, so a whole bundled model would only ever be seen up to its first pieces.
// Each piece starts with the description's own header statements (the lines before the first
// item, rule or command statement) and holds whole top-level statements: a UI block from its
// OpenUI line to its CloseUI line, a rule or command statement with its continuation lines.
// A single statement longer than the length is cut at line ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

// The lines of the text, each with its line end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// A statement line: a keyword line that is not a comment.
bool IsStatement(std::string_view line) {
    return StartsWith(line, "*") && !StartsWith(line, "*%");
}

// The header statements: those before the first command string, UI block or rule.
bool IsHeaderStatement(std::string_view line) {
    return IsStatement(line) && (StartsWith(line, "*FileVersion") || StartsWith(line, "*UIResDLLName") ||
                                 StartsWith(line, "*DuzDepDLLName"));
}

// The top-level statements of the lines (comments and blank lines go with the statement after
// them): a UI block whole, any other statement with the lines up to the next statement.
std::vector<std::string> Statements(const std::vector<std::string>& lines, std::string& header) {
    std::vector<std::string> statements;
    std::string current;
    bool inBlock = false;
    bool currentHasStatement = false;
    for (const std::string& line : lines) {
        if (IsHeaderStatement(line)) {
            header += line;
            continue;
        }
        if (!inBlock && IsStatement(line) && currentHasStatement) {
            statements.push_back(current);
            current.clear();
            currentHasStatement = false;
        }
        current += line;
        if (IsStatement(line)) {
            currentHasStatement = true;
            if (StartsWith(line, "*OpenUI")) {
                inBlock = true;
            } else if (StartsWith(line, "*CloseUI")) {
                inBlock = false;
            }
        }
    }
    if (!current.empty()) {
        statements.push_back(current);
    }
    return statements;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: model_reader_seed OUTPUT-FOLDER BYTES DESCRIPTION...\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const std::size_t limit = std::strtoul(argv[2], nullptr, 10);
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream text;
        if (in) {
            text << in.rdbuf();
        }
        if (!in || text.str().empty()) {
            std::fprintf(stderr, "model_reader_seed: cannot read %s\n", argv[i]);
            ++failures;
            continue;
        }
        std::string header;
        const std::vector<std::string> statements = Statements(Lines(text.str()), header);
        if (header.size() >= limit / 2) {
            std::fprintf(stderr, "model_reader_seed: the header of %s is too long\n", argv[i]);
            ++failures;
            continue;
        }
        std::vector<std::string> pieces;
        std::string piece = header;
        auto flush = [&] {
            if (piece.size() > header.size()) {
                pieces.push_back(piece);
            }
            piece = header;
        };
        for (const std::string& statement : statements) {
            if (piece.size() + statement.size() > limit) {
                flush();
            }
            if (header.size() + statement.size() <= limit) {
                piece += statement;
                continue;
            }
            // Longer than a piece: cut at line ends.
            for (const std::string& line : Lines(statement)) {
                if (piece.size() + line.size() > limit) {
                    flush();
                }
                piece += line.substr(0, limit - piece.size());
            }
        }
        flush();
        const std::string stem = fs::path(argv[i]).stem().string();
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            std::ofstream out(fs::path(argv[1]) / (stem + "-" + std::to_string(n + 1) + ".grd"),
                              std::ios::binary);
            out.write(pieces[n].data(), static_cast<std::streamsize>(pieces[n].size()));
            if (!out) {
                std::fprintf(stderr, "model_reader_seed: cannot write piece %zu of %s\n", n + 1, argv[i]);
                ++failures;
            }
        }
    }
    return failures ? 1 : 0;
}
