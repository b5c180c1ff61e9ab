// The two caches of parked settings contexts: parking, taking, expiry and flushing.
#include "settings/core/context_api.h"
#include "names/field_dictionary.h"

#include "platform/winbase.h"
#include "settings/core/context_internal.h"
#include "settings/core/context_steps.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"

#include <cstring>
#include <string_view>

namespace {

// Cache 1 (index 0) under library lock 1, cache 2 (index 1) under library lock 2.
ContextCache g_caches[2];

constexpr int kDeviceCapsCache = 1;
constexpr int kOtherKindsCache = 2;

int CacheOfKind(ContextKind kind) {
    return kind == ContextKind::kDeviceCaps ? kDeviceCapsCache : kOtherKindsCache;
}

// True when the parked context may be handed to a creation with these arguments.
bool Matches(const SettingsContext* parked, HANDLE printer, CreateFlags flags, ContextKind kind,
             std::uint32_t extra, LPCWSTR printerName, const ContextPolicy* policy) {
    const UiState* work = parked->work;
    // A context steps as the library that created it: another library's creation never gets it.
    if (!work || parked->policy != policy) {
        return false;
    }
    if (!HasAnyFlag(flags, CreateFlags::kTakeParkedAnyHandle) && parked->printer != printer) {
        return false;
    }
    if (flags != CreateFlags::kModeFull && !HasAnyFlag(flags, CreateFlags::kTakeParkedAnyFlags)) {
        return false;
    }
    if (work->kind != kind || std::u16string_view(work->printerName) != std::u16string_view(printerName)) {
        return false;
    }
    return kind != ContextKind::kDocumentProperties || extra != kExtraSameDocPropertiesMode ||
           work->docPropertiesMode == DocPropertiesMode::kCopy;
}

} // namespace

ContextCache* GetContextCache(int which) {
    return which == 1 || which == 2 ? &g_caches[which - 1] : nullptr;
}

std::uint32_t TickCount() {
    return GetTickCount();
}

int CollectExpiredContexts(ContextCache* cache, std::uint32_t now, int all, SettingsContext** out) {
    int n = 0;
    for (ContextCacheSlot& slot : cache->slots) {
        // Unsigned difference: the age stays right across the wrap of the tick counter.
        if (slot.context && (all == 1 || now - slot.tick > kContextMaxAgeMs)) {
            out[n++] = slot.context;
            slot = ContextCacheSlot{};
        }
    }
    return n;
}

SettingsContext* FindCachedContext(ContextCache* cache, HANDLE printer, CreateFlags flags, ContextKind kind,
                                   std::uint32_t extra, LPCWSTR printerName, const ContextPolicy* policy) {
    for (ContextCacheSlot& slot : cache->slots) {
        if (slot.context && Matches(slot.context, printer, flags, kind, extra, printerName, policy)) {
            SettingsContext* found = slot.context;
            slot = ContextCacheSlot{};
            return found;
        }
    }
    return nullptr;
}

SettingsContext* ParkContext(ContextCache* cache, SettingsContext* context, std::uint32_t tick) {
    ContextCacheSlot* oldest = nullptr;
    for (ContextCacheSlot& slot : cache->slots) {
        if (!slot.context) {
            slot = ContextCacheSlot{context, tick};
            return nullptr;
        }
        // The oldest is the one parked longest before this tick (also across the wrap).
        if (!oldest || tick - slot.tick > tick - oldest->tick) {
            oldest = &slot;
        }
    }
    SettingsContext* pushedOut = oldest->context;
    *oldest = ContextCacheSlot{context, tick};
    return pushedOut;
}

SettingsContext* ReleaseContext(SettingsContext* context, ReleaseType type) {
    if (!context || (type != ReleaseType::kPark && type != ReleaseType::kParkDeviceCaps)) {
        return context;
    }
    // A context without an image (modes 4 and above, or a failed creation) is never parked; the
    // job-binder word lives in the image.
    if (!context->image || (GetItemValue(context, FieldId::vdmJobBinder) & 1) != 0) {
        return context;
    }
    const int which = type == ReleaseType::kParkDeviceCaps ? kDeviceCapsCache : kOtherKindsCache;
    const std::uint32_t now = TickCount();
    EnterLibraryLock(which);
    SettingsContext* pushedOut = ParkContext(GetContextCache(which), context, now);
    LeaveLibraryLock(which);
    return pushedOut;
}

SettingsContext* TakeCachedContext(HANDLE printer, void*, void*, CreateFlags flags, ContextKind kind,
                                   std::uint32_t extra, const PRINTER_INFO_2W* info,
                                   const ContextPolicy* policy) {
    FlushContextCaches(0);
    if (!policy) {
        policy = GetContextSteps().policy;
    }
    LPWSTR fetchedName = nullptr;
    LPCWSTR name = info ? info->pPrinterName : nullptr;
    if (!name) {
        fetchedName = GetPrinterNameOf(printer);
        name = fetchedName;
    }
    if (!name) {
        return nullptr;
    }
    const int which = CacheOfKind(kind);
    EnterLibraryLock(which);
    SettingsContext* found =
        FindCachedContext(GetContextCache(which), printer, flags, kind, extra, name, policy);
    LeaveLibraryLock(which);
    FreeGlobal(fetchedName);
    return found;
}

int FlushContextCaches(int all) {
    const std::uint32_t now = TickCount();
    SettingsContext* taken[2 * kContextCacheSlots] = {};
    int n = 0;
    // One lock at a time; the contexts are destroyed after both locks are left.
    for (int which = 1; which <= 2; ++which) {
        EnterLibraryLock(which);
        n += CollectExpiredContexts(GetContextCache(which), now, all, taken + n);
        LeaveLibraryLock(which);
    }
    for (int i = 0; i < n; ++i) {
        DestroyContextNow(taken[i], true);
    }
    return n;
}

void ResetContextCaches() {
    g_caches[0] = ContextCache{};
    g_caches[1] = ContextCache{};
}

LPWSTR GetPrinterNameOf(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (!info) {
        return nullptr;
    }
    LPWSTR copy = nullptr;
    if (info->pPrinterName) {
        const std::size_t chars = std::char_traits<char16_t>::length(info->pPrinterName) + 1;
        copy = static_cast<LPWSTR>(AllocZeroed(static_cast<std::uint32_t>(chars * sizeof(WCHAR))));
        if (copy) {
            std::memcpy(copy, info->pPrinterName, chars * sizeof(WCHAR));
        }
    }
    FreeGlobal(info);
    return copy;
}
