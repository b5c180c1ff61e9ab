// The settings engine's face for the settings library (PRNDV140) and its driver API: a handle of
// the API works on an engine context of the printer opened for the driver API's use
// (EngineUse::DriverApi), reads and sets items through the rules, takes the context's devmode,
// answers capabilities and queries the device. Those operations are the common face's
// (settings/engine/engine.h); the library's own operations join here as the API grows.
#pragma once

#include "settings/engine/engine.h"
