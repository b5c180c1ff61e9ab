// Fuzz entry point of the model description reader and the rule and command compilers: any
// bytes are parsed as a description; a parse that succeeds is dumped and freed.
#include "settings/model/desc_reader.h"
#include "settings/model/model_dump.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<DescWarning> warnings;
    DescParseOptions options{&warnings};
    DescParseContext* parse = DescParseBuffer(data, size, &options);
    if (parse) {
        volatile std::size_t length = DumpParsedModel(parse, &warnings).size();
        (void)length;
        DescFreeParse(parse);
    }
    return 0;
}
