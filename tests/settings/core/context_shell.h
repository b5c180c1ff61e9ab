// A bare settings context for tests of the engine's core: the work area, the driver record
// and the printer handle, without model or image.
#pragma once

#include "settings/core/context.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace gryn::test {

struct ContextShell {
    explicit ContextShell(HANDLE printer, std::uint32_t kind = kKindDuz) {
        work = static_cast<UiState*>(std::calloc(1, kUiStateSize));
        record = *GetTemplateDriverRecord();
        context.printer = printer;
        context.secondHandle = printer;
        context.driverRecord = &record;
        context.work = work;
        work->useGlobalMutex = 1;
        work->adminTest = 1;
        work->kind = kind;
    }
    ~ContextShell() { std::free(work); }
    ContextShell(const ContextShell&) = delete;
    ContextShell& operator=(const ContextShell&) = delete;

    SettingsContext* get() { return &context; }

    SettingsContext context{};
    UiState* work = nullptr;
    DriverRecord record{};
};

} // namespace gryn::test
