// Fuzz entry point of the model description reader and the rule and command compilers: any
// bytes are parsed from memory as a description; a parse that succeeds is dumped as the host's
// model dump prints it, compiled into a model block and relocated, as a model is before a
// context takes it. The machine (whose code page converts the texts) is made once per process.
#include "demo_machine.h"
#include "fuzz_context.h"

#include "settings/core/environment.h"
#include "settings/model/desc_reader.h"
#include "settings/model/image_internal.h"
#include "settings/model/model_dump.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

const gryn::demo::TempMachine& Machine() {
    static const gryn::demo::TempMachine machine(gryn::fuzz::MachineParent());
    if (!machine.Error().empty()) {
        std::abort();
    }
    return machine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Machine();
    std::vector<DescWarning> warnings;
    DescParseOptions options{&warnings};
    DescParseContext* parse = DescParseBuffer(data, size, &options);
    if (!parse) {
        return 0;
    }
    volatile std::size_t length = DumpParsedModel(parse, &warnings).size();
    (void)length;
    ModelDescription* model = DescBuildModel(parse);
    if (model && !DescRelocate(model, model->header.totalSize)) {
        // The compiler's own block must pass the reader's checks.
        __builtin_trap();
    }
    FreeGlobal(model);
    return 0;
}
