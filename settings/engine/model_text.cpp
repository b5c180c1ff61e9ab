// The engine's face: a model description read and written out in its stable text form.
#include "settings/engine/engine.h"

#include "settings/model/desc_reader.h"
#include "settings/model/model_dump.h"

#include <vector>

bool EngineDumpModel(const char* bytes, std::size_t size, bool warnings, std::string* text) {
    if (!bytes || !text) {
        return false;
    }
    std::vector<DescWarning> dropped;
    const DescParseOptions options{warnings ? &dropped : nullptr};
    DescParseContext* parse = DescParseBuffer(bytes, size, &options);
    if (!parse) {
        return false;
    }
    *text = DumpParsedModel(parse, warnings ? &dropped : nullptr);
    DescFreeParse(parse);
    return true;
}
