// Seeds for the compiled-model fuzzer: each description named on the command line compiled into
// a block, written unrelocated into the output folder as <name>.img.
#include "demo_machine.h"

#include "settings/core/environment.h"
#include "settings/model/desc_reader.h"
#include "settings/model/image_internal.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: model_image_seed OUTPUT-FOLDER DESCRIPTION...\n");
        return 2;
    }
    // Parsing converts texts with the machine's code page: a throw-away machine provides it.
    namespace fs = std::filesystem;
    const gryn::demo::TempMachine machine;
    if (!machine.Error().empty()) {
        std::fprintf(stderr, "model_image_seed: %s\n", machine.Error().c_str());
        return 1;
    }
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string bytes = text.str();
        ModelDescription* block = DescBuildModel(DescParseBuffer(bytes.data(), bytes.size()));
        if (!block) {
            std::fprintf(stderr, "model_image_seed: %s does not compile\n", argv[i]);
            ++failures;
            continue;
        }
        std::ofstream out(fs::path(argv[1]) / (fs::path(argv[i]).stem().string() + ".img"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(block), block->header.totalSize);
        FreeGlobal(block);
    }
    return failures ? 1 : 0;
}
