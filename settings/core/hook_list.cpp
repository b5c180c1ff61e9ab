// Building and freeing a context's hook list, and the broadcasts to its feature modules.
#include "settings/core/hook_list.h"

#include "settings/core/context_internal.h"
#include "settings/core/environment.h"
#include "names/feature_event_codes.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <mutex>
#include <cassert>
#include <limits>
#include <utility>

namespace {

// The registered feature-module table (RegisterFeatureModuleTable).
FeatureModuleTable g_moduleTable{};

HookList* HookListOf(const SettingsContext* context) {
    return context && context->work ? context->work->hookList : nullptr;
}

// The rows of the context's hook list as a range; empty without one. The broadcasts are sent for
// every field of some loops, so the list is looked up once, not for every row.
std::pair<const FeatureModule*, const FeatureModule*> HookRows(const SettingsContext* context) {
    const HookList* list = HookListOf(context);
    if (!list || !list->rows || list->count <= 0) {
        return {nullptr, nullptr};
    }
    return {list->rows, list->rows + list->count};
}

// The zero-filled private block of a row; null for a size of 0, a size no allocation can meet,
// or no memory.
void* NewModuleData(std::uint64_t size) {
    if (size == 0 || size > std::numeric_limits<std::uint32_t>::max()) {
        return nullptr;
    }
    return AllocForContext(static_cast<std::uint32_t>(size));
}

// Fills an empty list with the registered table; the list stays without rows when no table is
// registered or memory is short.
void CopyModuleTable(HookList* list) {
    std::int32_t count = 0;
    const FeatureModule* table = GetRegisteredFeatureModules(&count);
    if (!table || count <= 0) {
        return;
    }
    const auto bytes = static_cast<std::uint64_t>(count) * sizeof(FeatureModule);
    if (bytes > std::numeric_limits<std::uint32_t>::max()) {
        return;
    }
    list->rows = static_cast<FeatureModule*>(AllocForContext(static_cast<std::uint32_t>(bytes)));
    if (!list->rows) {
        return;
    }
    list->count = count;
    for (std::int32_t i = 0; i < count; ++i) {
        list->rows[i] = table[i];
        list->rows[i].data = NewModuleData(table[i].dataSize);
    }
}

constexpr std::int32_t kMaskRows = 16;

// The event rows last worked out, with the handlers and the test they were worked out for: every
// context's list copies the same registered rows, so a list of the same handlers takes them as
// they are rather than asking the test for every event code and row again.
struct EventRowsMemo {
    bool known = false;
    std::int32_t count = 0;
    FeatureEventHandler handlers[kMaskRows] = {};
    bool (*takes)(FeatureEventHandler, FeatureEvent) = nullptr;
    std::uint16_t eventRows[kHookListEventCodes] = {};
};
EventRowsMemo g_eventRowsMemo;
std::mutex g_eventRowsMemoLock;

bool MemoMatches(const EventRowsMemo& memo, const HookList* list,
                 bool (*takes)(FeatureEventHandler, FeatureEvent)) {
    if (!memo.known || memo.count != list->count || memo.takes != takes) {
        return false;
    }
    for (std::int32_t i = 0; i < list->count; ++i) {
        if (memo.handlers[i] != list->rows[i].OnEvent) {
            return false;
        }
    }
    return true;
}

// Works out, for each event code below kHookListEventCodes, which rows' handlers take it, so that
// a broadcast passes by the rows that leave the event alone (most events reach one module or
// none). Left unknown for a list of more rows than a mask holds. The test answers by handler and
// event alone, so the rows worked out for the same handlers are taken again.
void NoteEventRows(HookList* list) {
    if (!list->rows || list->count <= 0 || list->count > kMaskRows) {
        return;
    }
    const auto takes = g_moduleTable.handlerTakesEvent;
    {
        const std::lock_guard lock(g_eventRowsMemoLock);
        if (MemoMatches(g_eventRowsMemo, list, takes)) {
            std::copy(std::begin(g_eventRowsMemo.eventRows), std::end(g_eventRowsMemo.eventRows),
                      list->eventRows);
            list->eventRowsKnown = true;
            return;
        }
    }
    for (std::int32_t event = 0; event < kHookListEventCodes; ++event) {
        std::uint16_t rows = 0;
        for (std::int32_t i = 0; i < list->count; ++i) {
            const FeatureEventHandler handler = list->rows[i].OnEvent;
            if (handler && (!takes || takes(handler, static_cast<FeatureEvent>(event)))) {
                rows = static_cast<std::uint16_t>(rows | (1u << i));
            }
        }
        list->eventRows[event] = rows;
    }
    list->eventRowsKnown = true;
    const std::lock_guard lock(g_eventRowsMemoLock);
    g_eventRowsMemo.known = true;
    g_eventRowsMemo.count = list->count;
    g_eventRowsMemo.takes = takes;
    for (std::int32_t i = 0; i < list->count; ++i) {
        g_eventRowsMemo.handlers[i] = list->rows[i].OnEvent;
    }
    std::copy(std::begin(list->eventRows), std::end(list->eventRows), g_eventRowsMemo.eventRows);
}

} // namespace

void RegisterFeatureModuleTable(const FeatureModuleTable& table) {
    g_moduleTable = table;
    if (!table.rows) {
        g_moduleTable.count = 0;
    }
}

const FeatureModule* GetRegisteredFeatureModules(std::int32_t* count) {
    if (count) {
        *count = g_moduleTable.count;
    }
    return g_moduleTable.rows;
}

std::int32_t ComputeFeatureModuleField(SettingsContext* context, FieldId fieldId) {
    assert(g_moduleTable.computeField && "the engine registers the feature-module table at start-up");
    return g_moduleTable.computeField(context, fieldId);
}

void ClearPresetSlots(SettingsContext* context, bool freeBlocks) {
    if (!context || !context->work) {
        return;
    }
    for (PresetSlot& slot : context->work->presetSlots) {
        if (freeBlocks) {
            FreeGlobal(slot.block);
        }
        slot = PresetSlot{};
    }
}

void BuildHookList(SettingsContext* context) {
    if (!context || !context->work) {
        return;
    }
    if (context->work->hookList) {
        FreeHookList(context);
    }
    UiState* work = context->work;
    work->chapterTable = nullptr;
    work->chapterLimitsLoaded = 0;
    ClearPresetSlots(context, false);
    auto* list = static_cast<HookList*>(AllocForContext(sizeof(HookList)));
    if (!list) {
        return;
    }
    work->hookList = list;
    CopyModuleTable(list);
    NoteEventRows(list);
    SendFeatureEvent(context, FeatureEvent::kAttached, nullptr);
}

void FreeHookList(SettingsContext* context) {
    if (!context || !context->work) {
        return;
    }
    UiState* work = context->work;
    FreeGlobal(work->chapterTable);
    work->chapterTable = nullptr;
    ClearPresetSlots(context, true);
    HookList* list = work->hookList;
    if (!list) {
        return;
    }
    // The modules see the event while every row and data block still exists.
    SendFeatureEvent(context, FeatureEvent::kDetaching, nullptr);
    for (std::int32_t i = 0; list->rows && i < list->count; ++i) {
        FreeGlobal(list->rows[i].data);
    }
    FreeGlobal(list->rows);
    FreeGlobal(list);
    work->hookList = nullptr;
}

std::int32_t SendFeatureCommand(SettingsContext* context, std::uint16_t command) {
    const auto [first, end] = HookRows(context);
    for (const FeatureModule* row = first; row != end; ++row) {
        if (!row->OnCommand) {
            continue;
        }
        if (std::int32_t answer = row->OnCommand(context, command, row->data)) {
            return answer;
        }
    }
    return 0;
}

std::int32_t SendFeatureEvent(SettingsContext* context, FeatureEvent event, void* argument) {
    const HookList* list = HookListOf(context);
    const auto code = static_cast<std::int32_t>(event);
    if (list && list->rows && list->eventRowsKnown && code >= 0 && code < kHookListEventCodes) {
        for (std::uint32_t rows = list->eventRows[code]; rows != 0; rows &= rows - 1) {
            const FeatureModule& row = list->rows[std::countr_zero(rows)];
            if (std::int32_t answer = row.OnEvent(context, event, argument, row.data)) {
                return answer;
            }
        }
        return 0;
    }
    const auto [first, end] = HookRows(context);
    for (const FeatureModule* row = first; row != end; ++row) {
        if (!row->OnEvent) {
            continue;
        }
        if (std::int32_t answer = row->OnEvent(context, event, argument, row->data)) {
            return answer;
        }
    }
    return 0;
}

bool FeatureEventReachesNone(const SettingsContext* context, FeatureEvent event) {
    const HookList* list = HookListOf(context);
    const auto code = static_cast<std::int32_t>(event);
    if (list && list->rows && list->eventRowsKnown && code >= 0 && code < kHookListEventCodes) {
        return list->eventRows[code] == 0;
    }
    const auto [first, end] = HookRows(context);
    for (const FeatureModule* row = first; row != end; ++row) {
        if (row->OnEvent) {
            return false;
        }
    }
    return true;
}
