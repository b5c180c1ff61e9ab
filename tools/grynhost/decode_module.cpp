// The entry point of the host's decoding module (draw_module.h): the decode command.
#include "decode_command.h"
#include "draw_module.h"

#include <string>
#include <utility>
#include <vector>

extern "C" __attribute__((visibility("default"))) int GrynHostDecodeCommand(int argc,
                                                                            const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return DecodeCommand(std::move(args));
}
