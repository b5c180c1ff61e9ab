// grynmodelgen BYTES: writes a generated model description of at least BYTES bytes to stdout.
#include "model_generator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Exit status is 0 on success or for --help, 2 for a wrong count of arguments or a bad size, and 1
// when stdout takes fewer bytes than the text has.
int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(argc == 2 ? stdout : stderr,
                     "usage: grynmodelgen BYTES\n"
                     "writes a generated model description of at least BYTES bytes to stdout\n");
        return argc == 2 ? 0 : 2;
    }
    char* end = nullptr;
    unsigned long long bytes = std::strtoull(argv[1], &end, 10);
    // A size must be digits to the end of the argument: "12k" stops at the k and is refused.
    if (!end || *end != 0 || bytes == 0) {
        std::fprintf(stderr, "grynmodelgen: not a size: %s\n", argv[1]);
        return 2;
    }
    std::string text = gryn::modelgen::GenerateModelDescription(static_cast<std::size_t>(bytes));
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
