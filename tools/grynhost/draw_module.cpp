// The entry points of the host's drawing module (draw_module.h): the print and decode commands.
#include "draw_module.h"

#include "decode_command.h"
#include "host_util.h"
#include "print_command.h"

#include <string>
#include <utility>
#include <vector>

extern "C" __attribute__((visibility("default"))) int
GrynHostDrawCommand(const char* name, int argc, const char* const* argv, const DrawHostCalls* host) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    const std::string command = name ? name : "";
    if (command == "print") {
        return PrintCommand(std::move(args), *host);
    }
    if (command == "decode") {
        return DecodeCommand(std::move(args));
    }
    return host::Fail("the drawing module has no command \"" + command + "\"");
}

extern "C" __attribute__((visibility("default"))) const char* GrynHostDrawUsage() {
    static const std::string usage = PrintUsage() + DecodeUsage();
    return usage.c_str();
}
