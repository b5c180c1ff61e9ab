// The examples of the README and of the pages in docs/, run as a reader runs them.
//
// How the examples are found and run (the pages keep to this; docs/building.md says it too):
//  - A fenced block opened by "```sh" is an example. It runs as one bash script
//    (bash -euo pipefail) from the source tree's root, with the variable m naming a fresh empty
//    folder and TMPDIR another (so "m=$(mktemp -d)" stays inside the test's folder too), LC_ALL=C
//    (so that listings sort alike everywhere), and with every "build/ci/bin/grynhost" replaced by
//    the host this build made. It must end with status 0.
//  - A fenced block opened by "```output" right after an example (only blank lines between) is
//    what the example prints, standard output and error output together; it must match exactly,
//    once the path of m in what was printed is written "$m".
//  - Every other fenced block is shown only. An output block after anything but an example is an
//    error of the page, as it would never be compared.
#include "host_test_support.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace gryn::test::hosttest;

namespace {

namespace fs = std::filesystem;

// The host as the pages name it; the examples run the host of this build in its place.
constexpr char kHostInPages[] = "build/ci/bin/grynhost";

struct Example {
    std::string where;    // "page:line" of the opening fence
    std::string commands; // the block's lines
    bool hasOutput = false;
    std::string output; // the output block's lines
};

struct PageExamples {
    std::vector<Example> examples;
    std::vector<std::string> errors; // blocks the page gets wrong, by place
};

// The fenced blocks of a page, in order: the sh blocks as examples with the output block that
// follows each one.
PageExamples FindExamples(const std::string& page, const std::string& markdown) {
    PageExamples found;
    std::istringstream in(markdown);
    std::string line;
    int number = 0;
    bool inBlock = false;
    std::string tag;
    std::string body;
    int opened = 0;
    // Whether the last closed block was an example, with only blank lines since.
    bool afterExample = false;
    while (std::getline(in, line)) {
        ++number;
        if (!inBlock) {
            if (line.rfind("```", 0) == 0) {
                inBlock = true;
                tag = line.substr(3);
                body.clear();
                opened = number;
            } else if (line.find_first_not_of(" \t\r") != std::string::npos) {
                afterExample = false;
            }
            continue;
        }
        if (line != "```") {
            body += line + "\n";
            continue;
        }
        inBlock = false;
        const std::string where = page + ":" + std::to_string(opened);
        if (tag == "output") {
            if (!afterExample) {
                found.errors.push_back(where + ": an output block that follows no sh block");
            } else {
                found.examples.back().hasOutput = true;
                found.examples.back().output = body;
            }
            afterExample = false;
        } else if (tag == "sh") {
            found.examples.push_back({where, body, false, ""});
            afterExample = true;
        } else {
            afterExample = false;
        }
    }
    if (inBlock) {
        found.errors.push_back(page + ":" + std::to_string(opened) + ": a block that is never closed");
    }
    return found;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

struct ExampleRun {
    int status = -1;
    std::string output; // with the path of m written "$m"
};

// Runs an example in a fresh folder of its own, from the source tree's root.
ExampleRun RunExample(const Example& example, const std::string& sourceRoot) {
    gryn::test::TempMachine scratch; // a folder of ours, removed afterwards
    const fs::path m = fs::path(scratch.Root()) / "m";
    const fs::path tmp = fs::path(scratch.Root()) / "tmp";
    fs::create_directories(m);
    fs::create_directories(tmp);
    const fs::path script = fs::path(scratch.Root()) / "example.sh";
    WriteFile(script, ReplaceAll(example.commands, kHostInPages, GRYN_HOST));
    const std::string command = "cd '" + sourceRoot + "' && m='" + m.string() + "' TMPDIR='" + tmp.string() +
                                "' LC_ALL=C bash -euo pipefail '" + script.string() + "' 2>&1 </dev/null";
    const HostRun ran = RunCommand(command);
    return {ran.status, ReplaceAll(ran.out, m.string(), "$m")};
}

// The source tree's root: the folder of the bundled models' folder.
std::string SourceRoot() {
    return fs::path(GRYN_MODELS_DIR).parent_path().string();
}

// Runs every example of the pages and reports each one that fails or prints something else.
void ExpectExamplesRun(const std::vector<fs::path>& pages) {
    for (const fs::path& page : pages) {
        const std::string name = fs::relative(page, SourceRoot()).string();
        const std::string markdown = ReadFile(page);
        ASSERT_FALSE(markdown.empty()) << name;
        const PageExamples found = FindExamples(name, markdown);
        for (const std::string& error : found.errors) {
            ADD_FAILURE() << error;
        }
        for (const Example& example : found.examples) {
            SCOPED_TRACE(example.where);
            const ExampleRun run = RunExample(example, SourceRoot());
            EXPECT_EQ(run.status, 0) << "the example failed; it printed:\n" << run.output;
            if (example.hasOutput) {
                EXPECT_EQ(run.output, example.output);
            }
        }
    }
}

} // namespace

// The reader's first page: every example of the README runs and prints what it shows.
TEST(HostDocsTest, ReadmeExamplesRunAndPrintWhatTheyShow) {
    const fs::path readme = fs::path(SourceRoot()) / "README.md";
    // The README has examples: if none were found, the extraction itself went wrong.
    ASSERT_FALSE(FindExamples("README.md", ReadFile(readme)).examples.empty());
    ExpectExamplesRun({readme});
}

// Every page of docs/: its examples run and print what they show.
TEST(HostDocsTest, DocsPagesExamplesRunAndPrintWhatTheyShow) {
    std::vector<fs::path> pages;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SourceRoot()) / "docs")) {
        if (entry.path().extension() == ".md") {
            pages.push_back(entry.path());
        }
    }
    ASSERT_FALSE(pages.empty());
    std::sort(pages.begin(), pages.end());
    ExpectExamplesRun(pages);
}

// The runner itself: a page's blocks are taken as the header says, and an example that fails, or
// prints something else than its output block, is caught.
TEST(HostDocsTest, ExamplesThatFailOrPrintOtherwiseAreCaught) {
    const PageExamples found = FindExamples("page.md", "Text.\n"
                                                       "```sh\n"
                                                       "echo \"in $m\"\n"
                                                       "```\n"
                                                       "\n"
                                                       "```output\n"
                                                       "in $m\n"
                                                       "```\n"
                                                       "```bash\n"
                                                       "false\n"
                                                       "```\n"
                                                       "```sh\n"
                                                       "echo one\n"
                                                       "false\n"
                                                       "echo two\n"
                                                       "```\n"
                                                       "Text between.\n"
                                                       "```output\n"
                                                       "one\n"
                                                       "```\n"
                                                       "```sh\n"
                                                       "build/ci/bin/grynhost no-such-command | cat\n"
                                                       "```\n"
                                                       "```sh\n"
                                                       "echo never closed\n");
    ASSERT_EQ(found.examples.size(), 3u);
    EXPECT_EQ(found.examples[0].where, "page.md:2");
    EXPECT_TRUE(found.examples[0].hasOutput);
    EXPECT_EQ(found.examples[0].output, "in $m\n");
    EXPECT_FALSE(found.examples[1].hasOutput);
    ASSERT_EQ(found.errors.size(), 2u);
    EXPECT_EQ(found.errors[0], "page.md:18: an output block that follows no sh block");
    EXPECT_EQ(found.errors[1], "page.md:24: a block that is never closed");

    // The folder of m is written $m; a failing command stops the example (bash -e), and so does a
    // failing host in a pipe (pipefail), which is the built host.
    const ExampleRun first = RunExample(found.examples[0], SourceRoot());
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.output, "in $m\n");
    const ExampleRun second = RunExample(found.examples[1], SourceRoot());
    EXPECT_NE(second.status, 0);
    EXPECT_EQ(second.output, "one\n");
    const ExampleRun third = RunExample(found.examples[2], SourceRoot());
    EXPECT_NE(third.status, 0);
    EXPECT_NE(third.output.find("unknown command \"no-such-command\""), std::string::npos) << third.output;
}
