// A stable text form of a parsed model description, for model authors and tests.
#pragma once

#include "settings/model/model_desc.h"

#include <string>
#include <vector>

// The model in text: header, UI entries with their options and values, command strings and
// groups, font lists, Judges and rule lists, Exclusive records; then, when warnings are given,
// the statements dropped with their lines. Names come from the static name tables; a number
// that no name stands for is written as a number. Texts are written in double quotes with
// bytes outside printable ASCII as <hex>.
std::string DumpParsedModel(const DescParseContext* parse,
                            const std::vector<DescWarning>* warnings = nullptr);
