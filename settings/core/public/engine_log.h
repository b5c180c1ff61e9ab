// The engine's log: the last lines the engine and the libraries wrote about what they did without
// telling the user (a change refused without a message, ...), kept in memory for a look at what
// happened. A public header of its layer: the libraries and the host may include it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The lines kept: the oldest is dropped when a new one comes beyond this many.
inline constexpr std::size_t kEngineLogLines = 64;

// Adds a line (null is ignored). Safe from any thread.
void WriteEngineLog(const char* line);
// The lines kept, oldest first.
std::vector<std::string> EngineLogLines();
// Drops every line kept.
void ClearEngineLog();
