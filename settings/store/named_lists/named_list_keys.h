// Keys and section names of the named lists in the per-printer settings INI.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/store/public/named_lists.h"

#include <cstddef>

// Characters a list key or list section name needs with its terminator: the longest is
// "PresetList" with a decimal int and "Comment" appended.
constexpr std::size_t kListKeyChars = 40;
constexpr std::size_t kQualityKeyChars = kListKeyChars;

// Parts of a preset entry's key.
enum PresetKeyPart : int { kPresetPath = 0, kPresetName = 1, kPresetComment = 2 };
