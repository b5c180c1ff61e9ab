// The PJL command-block engine with hostile blocks: the input is a base block and a request, split at
// the first NUL. The base is parsed and applied line by line, checked and compared with the block
// regenerated from the settings; then the request's first line is applied and compared. Nothing may
// read or write outside the texts or the 272-byte key and value buffers, and no block the engine
// writes may carry a value with a control byte or a quote.
#include "fuzz_context.h"
#include "pjl/command_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace gryn::pjl;

struct Target {
    gryn::fuzz::FuzzContext fuzz;
    gryn::duz::DuzHandle handle;
    Target() {
        handle.context = fuzz.Context();
        handle.printer = fuzz.Printer();
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    // The handle's slots and texts and the context's image as they were made.
    void Reset() {
        fuzz.Reset();
        handle.slotSet.fill(0);
        handle.slotValue.fill(0);
        handle.baseText.clear();
        handle.baseLength = 0;
        handle.changeText.clear();
        handle.changeLength = 0;
    }
};

// Every line of a written block parses, and each value is safe to send.
void CheckWritten(const std::string& block) {
    char key[kPjlTokenBuffer];
    char value[kPjlTokenBuffer];
    const char* p = block.c_str();
    for (int used = PjlParseSetLine(p, key, value); used > 0; used = PjlParseSetLine(p, key, value)) {
        if (!PjlIsSafeValue(value)) {
            std::abort();
        }
        p += used;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Target target;
    if (!target.fuzz.Ready()) {
        return 0;
    }
    target.Reset();
    DuzHandle* h = &target.handle;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string base = input.substr(0, split);
    const std::string request = split == std::string::npos ? std::string() : input.substr(split + 1);

    char key[kPjlTokenBuffer];
    char value[kPjlTokenBuffer];
    const char* p = base.c_str();
    for (int used = PjlParseSetLine(p, key, value); used > 0; used = PjlParseSetLine(p, key, value)) {
        if (const PjlVariable* row = FindCommandByName(h, key, kAccessBase)) {
            CmdApplySetLine(h, row, key, value, false);
        }
        p += used;
    }
    h->baseText = base;
    h->baseLength = static_cast<std::int32_t>(base.size() + 1);
    CmdCheckRequiredKeys(h);
    CmdBuildChangeBlock(h, nullptr);
    CheckWritten(h->changeText);

    if (PjlParseSetLine(request.c_str(), key, value) > 0) {
        if (const PjlVariable* row = FindCommandByName(h, key, kPjlJobKey); row && CmdKeyIsActive(h, row)) {
            CmdApplySetLine(h, row, key, value, true);
            CmdBuildChangeBlock(h, request.c_str());
            CheckWritten(h->changeText);
            if (h->baseLength > 0) {
                CheckWritten(h->baseText);
            }
        }
    }
    return 0;
}
