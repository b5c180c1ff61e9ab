// The row of a feature-module table as every library keeps it: the handlers a module answers
// commands, window messages and events with, and the records of the page events through which the
// user-interface library asks the modules about its controls. A public header of its layer: the
// libraries may include it.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "names/feature_event_codes.h"

#include <cstdint>

// A command: a built-in function id of the rule language (a BUILT_IN_FUNC_ symbol value, or a
// lock key 10000-11976). Answers non-zero when the module handled it, which ends the broadcast.
using FeatureCommandHandler = std::int32_t (*)(SettingsContext* context, std::uint16_t command, void* data);
// A window message of a page (control null) or of one of its controls; non-zero when handled.
// Only the user-interface library's modules handle messages.
using FeatureMessageHandler = std::int64_t (*)(SettingsContext* context, const PageRecord* page,
                                               const ControlRecord* control, std::uint32_t message,
                                               std::uint64_t wparam, std::int64_t lparam, void* data);
// An event with its record (filled by the sender; the answering module writes its answer into
// it), or null for the events without one. Non-zero ends the broadcast.
using FeatureEventHandler = std::int32_t (*)(SettingsContext* context, FeatureEvent event, void* argument,
                                             void* data);

// One row of the table. In the library's table data is null; in a context's hook list it is the
// module's private block (dataSize zero-filled bytes, null for a size of 0 or when memory was
// short). A null handler is skipped by the broadcasts.
struct FeatureModule {
    std::uint64_t dataSize;
    void* data;
    FeatureCommandHandler OnCommand;
    FeatureMessageHandler OnMessage;
    FeatureEventHandler OnEvent;
};

// The rows of the table, in the order every library keeps them.
enum FeatureModuleRow : int {
    kModulePresets = 0,
    kModuleStamps = 1,
    kModuleColorProfiles = 2,
    kModuleCustomPaper = 3,
    kModuleChapters = 4,
    kModuleOptionIcons = 5,
    kModuleFontSubst = 6,
    kModuleSummary = 7,
    kModuleLocks = 8,
    kModuleTextChecks = 9,
    kFeatureModuleCount = 10
};

// --- Records of the page events.

// A control of a shown page: its dialog control id and its 16-bit state word. What the state bits
// mean belongs to the user-interface library; the modules only set them: bits 0-1 the control's
// use (01: out of use), bits 2-3 its access (01: disabled).
struct ModuleControlState {
    std::int16_t controlId;
    std::uint16_t state;
};

constexpr std::uint16_t kControlUseMask = 0x3;
constexpr std::uint16_t kControlOutOfUse = 0x1;
constexpr std::uint16_t kControlAccessMask = 0xC;
constexpr std::uint16_t kControlDisabled = 0x4;

// Puts the bits of one group of the state word (mask) to the given pattern; nothing for null.
inline void SetControlStateBits(ModuleControlState* control, std::uint16_t mask, std::uint16_t bits) {
    if (control) {
        control->state = static_cast<std::uint16_t>((control->state & ~mask) | (bits & mask));
    }
}

// Event 3: the user-interface library asks the modules for the access state of a page control.
struct ControlAccessEventRecord {
    ModuleControlState* control; // the control asked about; null for none
    const PageRecord* page;      // the page that shows it; null when no page is current
    std::int32_t answer;         // 1 when a module disabled the control
};
