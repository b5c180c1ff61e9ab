// The library's feature-module table, the do-nothing handlers and the plugging of modules into
// their rows.
#include "settings/store/modules/feature_modules.h"

#include <array>

namespace {

// A row of the data file: the table row it fills, the module's name and the row's defaults.
struct ModuleTableRow {
    FeatureModuleRow row;
    const char* name;
    // Fixed by the data file: SetFeatureModuleHandlers replaces handlers but leaves the size in
    // the table row alone.
    std::uint64_t dataSize;
    // The default also serves as the answer to a null handler in SetFeatureModuleHandlers. There
    // is no such column for messages; DefaultRow gives every row IgnoreModuleMessage.
    FeatureCommandHandler onCommand;
    FeatureEventHandler onEvent;
};

constexpr ModuleTableRow kModuleRows[] = {
#include "tables/feature_modules.inc"
};
static_assert(std::size(kModuleRows) == kFeatureModuleCount);

// DefaultRow and FeatureModuleName index kModuleRows directly by row number. Two swapped lines in
// the data file would give each module the other's name and defaults, so entry i must name row i.
constexpr bool RowsInTableOrder() {
    for (int i = 0; i < kFeatureModuleCount; ++i) {
        if (kModuleRows[i].row != i) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInTableOrder(), "the data file lists the modules in table order");

// The row is not checked here; callers pass a loop index or a number that IsRow has accepted.
FeatureModule DefaultRow(int row) {
    const ModuleTableRow& r = kModuleRows[row];
    return FeatureModule{r.dataSize, nullptr, r.onCommand, IgnoreModuleMessage, r.onEvent};
}

// The table with the handlers plugged in so far; written only at process attach.
std::array<FeatureModule, kFeatureModuleCount>& Table() {
    // Built from the defaults on the first call, so a module may plug itself in before anything
    // else has touched the table.
    static std::array<FeatureModule, kFeatureModuleCount> table = [] {
        std::array<FeatureModule, kFeatureModuleCount> t{};
        for (int i = 0; i < kFeatureModuleCount; ++i) {
            t[i] = DefaultRow(i);
        }
        return t;
    }();
    return table;
}

bool IsRow(int row) {
    return row >= 0 && row < kFeatureModuleCount;
}

} // namespace

const FeatureModule* GetFeatureModules(std::int32_t* count) {
    if (count) {
        *count = kFeatureModuleCount;
    }
    return Table().data();
}

const char* FeatureModuleName(int row) {
    return IsRow(row) ? kModuleRows[row].name : nullptr;
}

// Null does not mean "leave as it is": it puts the row's default back, so three nulls unplug the
// module. Returns 1, or 0 with nothing changed for a row out of range.
int SetFeatureModuleHandlers(int row, FeatureCommandHandler onCommand, FeatureMessageHandler onMessage,
                             FeatureEventHandler onEvent) {
    if (!IsRow(row)) {
        return 0;
    }
    const FeatureModule defaults = DefaultRow(row);
    FeatureModule& r = Table()[row];
    r.OnCommand = onCommand ? onCommand : defaults.OnCommand;
    r.OnMessage = onMessage ? onMessage : defaults.OnMessage;
    r.OnEvent = onEvent ? onEvent : defaults.OnEvent;
    return 1;
}

void ResetFeatureModuleHandlers() {
    for (int i = 0; i < kFeatureModuleCount; ++i) {
        Table()[i] = DefaultRow(i);
    }
}

std::int32_t IgnoreModuleCommand(SettingsContext*, std::uint16_t, void*) {
    return 0;
}

std::int32_t IgnoreModuleCommand2(SettingsContext*, std::uint16_t, void*) {
    return 0;
}

std::int32_t IgnoreModuleEvent(SettingsContext*, FeatureEvent, void*, void*) {
    return 0;
}

// Answers like IgnoreModuleEvent but is a function of its own, which is why
// FeatureHandlerTakesEvent compares against both.
std::int32_t IgnoreModuleEvent2(SettingsContext*, FeatureEvent, void*, void*) {
    return 0;
}

std::int64_t IgnoreModuleMessage(SettingsContext*, const PageRecord*, const ControlRecord*, std::uint32_t,
                                 std::uint64_t, std::int64_t, void*) {
    return 0;
}
