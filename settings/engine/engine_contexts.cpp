// The engine's face: contexts for a printer, made and released with the printer handle and the
// global mutex they hold.
#include "settings/engine/engine_context.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/environment.h"

#include <new>

namespace {

ContextKind KindOf(EngineUse use) {
    switch (use) {
    case EngineUse::UserInterface:
        return ContextKind::kUserInterface;
    case EngineUse::DeviceCaps:
        return ContextKind::kDeviceCaps;
    case EngineUse::DriverApi:
        return ContextKind::kDriverApi;
    }
    return ContextKind::kUserInterface;
}

void Answer(EngineOpenResult* result, EngineOpenResult value) {
    if (result) {
        *result = value;
    }
}

// Builds the context of the printer (mode 0: the model, the default image and the printer's stored
// settings), holding the global mutex first for a change. Null with nothing held when the context
// or its model cannot be had; a printer the record would own is closed then too.
EngineContext* Build(HANDLE printer, bool ownsPrinter, const EngineContextOptions& options,
                     EngineOpenResult* result) {
    auto* context = new (std::nothrow) EngineContext{};
    if (!context) {
        if (ownsPrinter) {
            ClosePrinter(printer);
        }
        Answer(result, EngineOpenResult::NoModel);
        return nullptr;
    }
    context->printer = printer;
    context->ownsPrinter = ownsPrinter;
    if (options.forChange) {
        EnterGlobalMutex(nullptr);
        context->holdsGlobalMutex = true;
    }
    context->settings =
        CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, KindOf(options.use), 0, nullptr);
    if (!context->settings || !context->settings->model) {
        EngineReleaseContext(context);
        Answer(result, EngineOpenResult::NoModel);
        return nullptr;
    }
    Answer(result, EngineOpenResult::Opened);
    return context;
}

} // namespace

EngineContext* EngineOpenContext(LPCWSTR printerName, const EngineContextOptions& options,
                                 EngineOpenResult* result) {
    HANDLE printer = nullptr;
    if (!printerName || !OpenPrinterW(printerName, &printer, nullptr) || !printer) {
        Answer(result, EngineOpenResult::NoPrinter);
        return nullptr;
    }
    return Build(printer, true, options, result);
}

EngineContext* EngineCreateContext(HANDLE printer, const EngineContextOptions& options,
                                   EngineOpenResult* result) {
    if (!printer) {
        Answer(result, EngineOpenResult::NoPrinter);
        return nullptr;
    }
    return Build(printer, false, options, result);
}

void EngineReleaseContext(EngineContext* context) {
    if (!context) {
        return;
    }
    // The context first (its destruction may still read the printer), then the mutex, then the
    // printer.
    DestroyContextEx(context->settings, ReleaseType::kDestroy);
    if (context->holdsGlobalMutex) {
        LeaveGlobalMutex(nullptr);
    }
    if (context->ownsPrinter) {
        ClosePrinter(context->printer);
    }
    delete context;
}
