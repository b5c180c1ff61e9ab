// Generated model descriptions of a chosen size, for the reader's benchmarks and tests.
//
// A generated description is built like the bundled model: command strings, items with their
// options, option commands and defaults, paper options with their page values, Judges that name
// items, symbols and earlier Judges, Action, Transact, AlertAction, Alert and Item lists,
// Exclusive records and command groups. Its items are model entries whose fields suit their
// kind (numbers for option lists, Booleans and numbers, texts for String items), so that it
// parses without a dropped statement. The mix of statements is the same at every size: only
// the number of feature groups grows.
#pragma once

#include <cstddef>
#include <string>

namespace gryn::modelgen {

// The FileVersion of every generated description (the bundled model's).
constexpr const char* kGeneratedFileVersion = "6.62";

// A description of at least `bytes` bytes (8-bit text with CR LF line ends), the same for the
// same size on every run. Sizes below a few kilobytes give the smallest description, and a size
// beyond what the model entries can fill (about 1.5 MB) gives the largest one.
std::string GenerateModelDescription(std::size_t bytes);

} // namespace gryn::modelgen
