// Fuzz entry point of the host's drawing-script reader and page drawer: an input is a script. A
// script the reader takes has its steps in the order of their lines, its drawing statements inside
// pages and each step's numbers as its statement has them; its pages are then drawn by the engine
// onto two bands as the host draws a raster page (host_drawing.h), with the BMPs of the host's
// test fixtures at hand. Nothing may crash, hang, leak or take more memory than the reader's and
// the engine's limits allow. Seeded with the scripts of the host's tests.
#include "host_drawing.h"
#include "print_script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The count of numbers each drawing step carries (-1: any count of its form).
int ValueCount(const host::ScriptStep& step) {
    switch (step.op) {
    case host::ScriptOp::Move:
    case host::ScriptOp::Line:
    case host::ScriptOp::Image:
    case host::ScriptOp::BitBlt:
        return 2;
    case host::ScriptOp::Curve:
        return 6;
    case host::ScriptOp::Close:
    case host::ScriptOp::Fill:
    case host::ScriptOp::Stroke:
    case host::ScriptOp::StrokeFill:
    case host::ScriptOp::Brush:
        return 0;
    case host::ScriptOp::Stretch:
        return 4;
    case host::ScriptOp::Clip:
    case host::ScriptOp::Pen:
    case host::ScriptOp::Copy:
    case host::ScriptOp::Text:
    case host::ScriptOp::Document:
    case host::ScriptOp::Page:
    case host::ScriptOp::EndPage:
    case host::ScriptOp::EndDocument:
    case host::ScriptOp::Reset:
    case host::ScriptOp::Escape:
        return -1;
    }
    return -1;
}

// The steps keep their lines' order, draw only inside pages and carry their statements' numbers.
void CheckSteps(const host::Script& script) {
    int line = 0;
    bool inPage = false;
    for (const host::ScriptStep& step : script.steps) {
        if (step.line <= line || (step.op >= host::ScriptOp::Move && !inPage)) {
            __builtin_trap();
        }
        line = step.line;
        inPage = step.op == host::ScriptOp::Page ? true : step.op == host::ScriptOp::EndPage ? false : inPage;
        const std::size_t values = script.Values(step).size();
        const int count = ValueCount(step);
        if (count >= 0 && values != static_cast<std::size_t>(count)) {
            __builtin_trap();
        }
        if (step.op == host::ScriptOp::Clip && values % 4 != 0) {
            __builtin_trap();
        }
    }
    if (inPage) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!gryn::fuzz::HostDrawingReady()) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::Script script;
    std::string error;
    if (!host::ParseScript(text, &script, &error)) {
        if (error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    CheckSteps(script);
    gryn::fuzz::DrawPages(script, gryn::fuzz::ImageFolder());
    return 0;
}
