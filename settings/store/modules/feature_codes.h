// Which feature module answers which command (built-in function id) and which event: the codes
// the engine's modules take part in, for the modules that plug into their rows and for checks.
#pragma once

#include "settings/store/modules/feature_modules.h"

#include <cstdint>

// A run of built-in function ids answered by one module; symbol names the run's first id.
struct FeatureCommandRun {
    std::uint16_t first;
    std::uint16_t last;
    const char* symbol;
    FeatureModuleRow row;
};

// A run of event codes answered by one module; endsBroadcast is 0 for the events the module
// works on without ending the broadcast.
struct FeatureEventRun {
    std::int32_t first;
    std::int32_t last;
    FeatureModuleRow row;
    std::uint8_t endsBroadcast;
};

// The runs in ascending order; *count (when given) receives their number. Never null; library
// data.
const FeatureCommandRun* GetFeatureCommandRuns(int* count);
const FeatureEventRun* GetFeatureEventRuns(int* count);
// The run that holds the id or code; null when no module of this library answers it.
const FeatureCommandRun* FindFeatureCommand(std::uint16_t command);
const FeatureEventRun* FindFeatureEvent(FeatureEvent event);
// Whether the event handler may answer or act on the event code (FeatureModuleTable's
// handlerTakesEvent): false for the do-nothing handlers, and for a module's own handler an event
// that its module does not answer by the runs; true for any other handler.
bool FeatureHandlerTakesEvent(FeatureEventHandler handler, FeatureEvent event);
