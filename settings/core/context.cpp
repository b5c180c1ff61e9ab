// The template context, and building and destroying a settings context.
#include "settings/core/context_api.h"

#include "settings/core/context_internal.h"
#include "settings/core/context_steps.h"
#include "settings/core/devmode_steps.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/image.h"
#include "settings/core/name_tables.h"
#include "settings/core/paths.h"
#include "settings/core/hook_list.h"
#include "settings/core/locale.h"
#include "settings/core/resource_strings.h"

#include "platform/store_reads.h"

#include <algorithm>
#include <cassert>
#include <atomic>
#include <cstring>
#include <vector>

namespace {
// The steps of the layers above the core (RegisterContextSteps).
ContextSteps g_contextSteps{};
} // namespace

void RegisterContextSteps(const ContextSteps& steps) {
    g_contextSteps = steps;
}

const ContextSteps& GetContextSteps() {
    return g_contextSteps;
}

const ContextPolicy& ContextPolicyOf(const SettingsContext* context) {
    static const ContextPolicy kSharedPolicy{};
    if (context && context->policy) {
        return *context->policy;
    }
    return g_contextSteps.policy ? *g_contextSteps.policy : kSharedPolicy;
}

namespace {

std::atomic<int> g_failStep{0};
std::atomic<int> g_liveContexts{0};

// Bytes allocated for every image of a context: a whole SettingsImage, also where the platform's
// image size is smaller (Windows 9x), so that no place check can reach past the block.
std::uint32_t ImageBlockSize() {
    return std::max<std::uint32_t>(GetSettingsImageSize(), sizeof(SettingsImage));
}

SettingsImage* AllocImage() {
    return static_cast<SettingsImage*>(AllocForContext(ImageBlockSize()));
}

} // namespace

SettingsImage* AllocUndoImage() {
    return static_cast<SettingsImage*>(AllocZeroed(ImageBlockSize()));
}

namespace {

// Steps 5 to 7: the context's own dictionary, pages and driver record. False when one of them
// cannot be allocated (what was made stays in the context for its destruction).
bool CopyTemplateTables(SettingsContext* context) {
    context->dictionary = ContextStepFails() ? nullptr : CreateFieldDictionary();
    if (!context->dictionary) {
        return false;
    }
    const ContextPolicy& policy = ContextPolicyOf(context);
    context->pages = policy.shareTemplatePages
                         ? const_cast<PageVector*>(GetTemplatePages())
                         : CopyPageVector(policy.pageTable ? policy.pageTable() : GetTemplatePages());
    if (!context->pages) {
        return false;
    }
    context->driverRecord = static_cast<DriverRecord*>(AllocForContext(sizeof(DriverRecord)));
    if (!context->driverRecord) {
        return false;
    }
    *context->driverRecord = *GetTemplateDriverRecord();
    return true;
}

// Step 8: the work area and the facts it holds. False when the work area cannot be allocated; a
// missing saved or default image is tolerated (the operations that use them test for them). The
// undo levels' images are allocated at their first push (most contexts never push one).
bool BuildWorkArea(SettingsContext* context, const PRINTER_INFO_2W* info, CreateFlags flags,
                   ContextKind kind) {
    context->work = static_cast<UiState*>(AllocForContext(kUiStateSize));
    if (!context->work) {
        return false;
    }
    UiState* work = context->work;
    CachePrinterInfo(info, context);
    work->useGlobalMutex = HasAnyFlag(flags, CreateFlags::kNoGlobalMutex) ? 0 : 1;
    work->adminTest = HasAnyFlag(flags, CreateFlags::kSkipAdminTest) ? 0 : 1;
    work->mode = ModeOf(flags);
    work->kind = kind;
    if (work->mode == CreateFlags::kModeFull || work->mode == CreateFlags::kModeWithoutStoredSettings ||
        work->mode == CreateFlags::kModeFromDefaults) {
        DriverNameOf(context);
    }
    const ModelRow* row = FindModelByName(context, work->driverName);
    work->modelCapability = row ? row->capability : 0;
    if (const auto copyHelpLanguageCode = ContextPolicyOf(context).copyHelpLanguageCode) {
        copyHelpLanguageCode(context);
    } else {
        CopyHelpLanguageCode(context);
    }
    work->savedImage = AllocImage();
    work->defaultImage = AllocImage();
    BuildHookList(context);
    return true;
}

// Stored settings that break the model's rules (left by an older crash, or edited by hand) are
// brought back within them as a change would be: the model's transact rules of every field run,
// and when they moved anything the public members follow, as after a change on a sheet. Where a
// rule ties a choice to an installed option, the model's own action decides what gives way.
void BringStoredSettingsWithinRules(SettingsContext* context) {
    const std::uint32_t bytes = GetSettingsImageSize();
    std::vector<BYTE> before(ImageBytes(context->image), ImageBytes(context->image) + bytes);
    GetContextSteps().refreshAllFieldNodes(context);
    if (std::memcmp(before.data(), ImageBytes(context->image), bytes) != 0) {
        GetDevmodeSteps().afterMerge(context->image, context, MergeRecalcKind::kMerge);
    }
}

// Steps 9 and 10 for modes 0-3: the model, the evaluation stack and the default image with the
// stored settings. False when one of them is missing.
bool LoadModelAndImage(SettingsContext* context, CreateFlags flags) {
    const CreateFlags mode = ModeOf(flags);
    const ContextSteps& steps = GetContextSteps();
    const ContextPolicy& policy = ContextPolicyOf(context);
    assert(steps.loadModel && steps.allocEvalStack && steps.buildDefaultImage && steps.reloadStoredSettings &&
           steps.refreshAllFieldNodes && "the engine registers the context steps at start-up");
    context->model = steps.loadModel(context);
    if (!context->model) {
        return false;
    }
    if (ContextStepFails() || steps.allocEvalStack(context) != 0) {
        return false;
    }
    context->image = ContextStepFails() ? nullptr : steps.buildDefaultImage(context, mode);
    if (!context->image) {
        return false;
    }
    if (mode == CreateFlags::kModeFull || HasAnyFlag(flags, CreateFlags::kReloadStored)) {
        (policy.reloadStoredSettings ? policy.reloadStoredSettings : steps.reloadStoredSettings)(context);
        BringStoredSettingsWithinRules(context);
    }
    if (mode == CreateFlags::kModeFull && policy.afterStoredSettingsReload) {
        policy.afterStoredSettingsReload(context);
    }
    CopySavedFontTables(context);
    return true;
}

// A new context built from the template (steps 4 to 10) that follows the policy; null with
// nothing left behind when a step fails.
SettingsContext* BuildContext(HANDLE printer, HANDLE secondHandle, CreateFlags flags, ContextKind kind,
                              const PRINTER_INFO_2W* info, const ContextPolicy* policy) {
    auto* context = static_cast<SettingsContext*>(AllocForContext(sizeof(SettingsContext)));
    if (!context) {
        return nullptr;
    }
    NoteContextCreated();
    // The defaults build asks for many strings; a missing UI resource library is looked for once.
    const ResourceLibraryBuildScope resourceScope;
    *context = *GetTemplateContext();
    context->printer = printer;
    context->secondHandle = secondHandle;
    context->dictionary = nullptr;
    context->pages = nullptr;
    context->driverRecord = nullptr;
    context->work = nullptr;
    context->policy = policy;
    bool built = CopyTemplateTables(context) && BuildWorkArea(context, info, flags, kind);
    if (built && ModeOf(flags) < CreateFlags::kModeWithoutImage) {
        built = LoadModelAndImage(context, flags);
    }
    if (!built) {
        DestroyContextNow(context, false);
        return nullptr;
    }
    return context;
}

} // namespace

const SettingsContext* GetTemplateContext() {
    // The template's pages and driver record are shared library data that no one writes
    // through the template; its work area is an all-zero block.
    alignas(UiState) static BYTE zeroWorkArea[kUiStateSize] = {};
    static const SettingsContext kTemplate{.printer = nullptr,
                                           .secondHandle = nullptr,
                                           .currentPage = 0,
                                           .dictionary = nullptr,
                                           .pages = const_cast<PageVector*>(GetTemplatePages()),
                                           .modelEntries = GetModelEntryTable(),
                                           .symbols1 = GetSymbolTable1(),
                                           .symbols2 = GetSymbolTable2(),
                                           .messages = GetMessageTable(),
                                           .driverRecord =
                                               const_cast<DriverRecord*>(GetTemplateDriverRecord()),
                                           .image = nullptr,
                                           .model = nullptr,
                                           .work = reinterpret_cast<UiState*>(zeroWorkArea),
                                           .resourceModule = nullptr,
                                           .secondModule = nullptr,
                                           .policy = nullptr};
    return &kTemplate;
}

SettingsContext* CreateContext(HANDLE printer, HANDLE secondHandle, void* reserved, ContextKind kind) {
    return CreateContextEx(printer, secondHandle, reserved, CreateFlags::kModeFull, kind, 0, nullptr);
}

SettingsContext* CreateContextEx(HANDLE printer, HANDLE secondHandle, void* reserved, CreateFlags flags,
                                 ContextKind kind, std::uint32_t extra, const PRINTER_INFO_2W* info) {
    return CreateContextEx(printer, secondHandle, reserved, flags, kind, extra, info, nullptr);
}

SettingsContext* CreateContextEx(HANDLE printer, HANDLE secondHandle, void*, CreateFlags flags,
                                 ContextKind kind, std::uint32_t extra, const PRINTER_INFO_2W* info,
                                 const ContextPolicy* policy) {
    if (!policy) {
        policy = GetContextSteps().policy;
    }
    if (kind == ContextKind::kRenderingRequest) {
        kind = ContextKind::kRendering;
    }
    // A new context reads the printer's and the driver's stored settings many times over: each
    // hive file is looked at once for the whole creation (a change this process makes meanwhile,
    // or one another process made that a read sees, still shows in the reads after it).
    const gryn::StoreReads reads;
    PRINTER_INFO_2W* fetched = nullptr;
    if (!info) {
        fetched = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
        info = fetched;
    }
    SettingsContext* context = TakeCachedContext(printer, nullptr, nullptr, flags, kind, extra, info, policy);
    if (!context) {
        context = BuildContext(printer, secondHandle, flags, kind, info, policy);
    }
    FreeGlobal(fetched);
    return context;
}

void DestroyContext(SettingsContext* context) {
    DestroyContextEx(context, ReleaseType::kPark);
}

void DestroyContextEx(SettingsContext* context, ReleaseType type) {
    if (!context) {
        return;
    }
    // Types 4 and 5 are destroyed as type 0 (with the font buffers); 5 is never parked.
    SettingsContext* atHand = type == ReleaseType::kDestroy ? context : ReleaseContext(context, type);
    const bool freeFontBuffers =
        type == ReleaseType::kPark || type == ReleaseType::kParkDeviceCaps || type == ReleaseType::kDestroy;
    DestroyContextNow(atHand, freeFontBuffers);
}

void DestroyContextNow(SettingsContext* context, bool freeFontBuffers) {
    if (!context) {
        return;
    }
    UiState* work = context->work;
    // A context leaves for good: a job-credential connection it still holds (opened by a request
    // that no close request followed) is closed and its library freed while the context is whole.
    if (work) {
        assert(GetContextSteps().releaseJobCredentials &&
               "the engine registers the context steps at start-up");
        GetContextSteps().releaseJobCredentials(context);
    }
    FreeSavedFontTables(context);
    if (work) {
        FreeGlobal(work->savedImage);
        FreeGlobal(work->defaultImage);
        work->savedImage = nullptr;
        work->defaultImage = nullptr;
    }
    if (freeFontBuffers) {
        FreeImageFontBlocks(context);
    }
    ResDllFree(context);
    if (context->model) {
        GetContextSteps().freeEvalStack(context);
    }
    // The shared tables and the model belong to the library and the process; so does the
    // template's page table where the context points at it instead of a copy.
    DestroyFieldDictionary(context->dictionary);
    if (context->pages != GetTemplatePages()) {
        FreePageVector(context->pages);
    }
    FreeGlobal(context->driverRecord);
    FreeGlobal(context->image);
    context->dictionary = nullptr;
    context->pages = nullptr;
    context->driverRecord = nullptr;
    context->image = nullptr;
    if (work) {
        for (SettingsImage*& undo : work->undoImages) {
            FreeGlobal(undo);
            undo = nullptr;
        }
        // Every font block still held goes with the context, whether or not an image refers to
        // it any longer (destruction without freeing the font buffers included).
        FreeAllFontBlocks(context);
        FreeHookList(context);
        if (const auto releaseWorkAreaResources = ContextPolicyOf(context).releaseWorkAreaResources) {
            releaseWorkAreaResources(context);
        }
        FreeGlobal(work);
        context->work = nullptr;
    }
    FreeGlobal(context);
    NoteContextDestroyed();
}

PageVector* CopyPageVector(const PageVector* source) {
    if (!source) {
        return nullptr;
    }
    auto* pages = static_cast<PageVector*>(AllocForContext(sizeof(PageVector)));
    if (!pages) {
        return nullptr;
    }
    const int count = source->pages && source->count > 0 ? source->count : 0;
    if (count == 0) {
        return pages;
    }
    pages->pages =
        static_cast<PageRecord*>(AllocForContext(static_cast<std::uint32_t>(count * sizeof(PageRecord))));
    if (!pages->pages) {
        FreePageVector(pages);
        return nullptr;
    }
    // The count grows with each page copied, so a failure frees exactly what was made.
    for (int i = 0; i < count; ++i) {
        PageRecord page = source->pages[i];
        const int controls = page.controls && page.controlCount > 0 ? page.controlCount : 0;
        page.controls = nullptr;
        page.controlCount = static_cast<std::int16_t>(controls);
        if (controls > 0) {
            const auto bytes = static_cast<std::uint32_t>(controls * sizeof(ControlRecord));
            page.controls = static_cast<ControlRecord*>(AllocForContext(bytes));
            if (!page.controls) {
                FreePageVector(pages);
                return nullptr;
            }
            std::memcpy(page.controls, source->pages[i].controls, bytes);
        }
        pages->pages[i] = page;
        pages->count = static_cast<std::int16_t>(i + 1);
    }
    return pages;
}

void FreePageVector(PageVector* pages) {
    if (!pages) {
        return;
    }
    for (int i = 0; pages->pages && i < pages->count; ++i) {
        FreeGlobal(pages->pages[i].controls);
    }
    FreeGlobal(pages->pages);
    FreeGlobal(pages);
}

void* AllocForContext(std::uint32_t bytes) {
    return ContextStepFails() ? nullptr : AllocZeroed(bytes);
}

bool ContextStepFails() {
    int pending = g_failStep.load();
    while (pending > 0) {
        if (g_failStep.compare_exchange_weak(pending, pending - 1)) {
            return pending == 1;
        }
    }
    return false;
}

void FailContextAllocation(int nth) {
    g_failStep.store(nth > 0 ? nth : 0);
}

int PendingContextAllocationFailure() {
    return g_failStep.load();
}

int LiveContextCount() {
    return g_liveContexts.load();
}

void NoteContextCreated() {
    g_liveContexts.fetch_add(1);
}

void NoteContextDestroyed() {
    g_liveContexts.fetch_sub(1);
}
