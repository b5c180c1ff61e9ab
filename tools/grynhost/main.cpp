// grynhost: plays the print subsystem (spooler, graphics engine, calling program) for the
// driver's libraries on a machine root.
#include "settings/model/desc_reader.h"
#include "settings/model/model_dump.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: grynhost <command> [options]\n"
    "commands:\n"
    "  model dump FILE [--warnings]   parse a model description and print what was understood;\n"
    "                                 --warnings also lists the statements dropped, by line\n";

int Fail(const std::string& message) {
    std::cerr << "grynhost: " << message << "\n";
    return 1;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

int ModelDump(const std::vector<std::string>& args) {
    std::string file;
    bool warnings = false;
    for (const std::string& a : args) {
        if (a == "--warnings") {
            warnings = true;
        } else if (!a.empty() && a[0] == '-') {
            return Fail("model dump: unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            return Fail("model dump: more than one file");
        }
    }
    if (file.empty()) {
        return Fail("model dump: no file given");
    }
    std::string bytes;
    if (!ReadFile(file, bytes)) {
        return Fail("model dump: cannot read " + file);
    }
    std::vector<DescWarning> dropped;
    DescParseOptions options{warnings ? &dropped : nullptr};
    DescParseContext* parse = DescParseBuffer(bytes.data(), bytes.size(), &options);
    if (!parse) {
        return Fail("model dump: " + file + " is not a readable model description");
    }
    std::cout << DumpParsedModel(parse, warnings ? &dropped : nullptr);
    DescFreeParse(parse);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 1;
    }
    if (args[0] == "--help" || args[0] == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() >= 2 && args[0] == "model" && args[1] == "dump") {
        return ModelDump(std::vector<std::string>(args.begin() + 2, args.end()));
    }
    std::cerr << kUsage;
    return Fail("unknown command '" + args[0] + "'");
}
