// The context's change-flag word, its undo copies and the preset-load flag.
#include "settings/core/field_dictionary.h"

namespace {
constexpr std::uint32_t kLowHalf = 0xFFFF;
constexpr std::uint32_t kUndoKeptBits = 0xF0000000;
} // namespace

std::uint32_t RaiseChangeFlags(SettingsContext* context, std::uint32_t bits) {
    if (!context || !context->work) {
        return 0;
    }
    std::uint32_t& word = context->work->changeFlags;
    if (bits == 0) {
        word = 0;
        return 0;
    }
    // The low half names one change at a time: a new one replaces the old.
    if (bits & kLowHalf) {
        word &= ~kLowHalf;
    }
    word |= bits;
    return word;
}

std::uint32_t ChangeFlags(const SettingsContext* context) {
    return context && context->work ? context->work->changeFlags : 0;
}

void ClearChangeFlags(SettingsContext* context, std::uint32_t bits) {
    if (!context || !context->work) {
        return;
    }
    UiState* work = context->work;
    work->changeFlags &= ~bits;
    if (bits & kUndoKeptBits) {
        for (std::uint32_t& copy : work->undoChangeFlags) {
            copy &= ~bits;
        }
    }
}

void SetPresetLoadFlag(SettingsContext* context, std::int32_t value) {
    if (context && context->work) {
        context->work->presetLoadFlag = value;
    }
}

std::int32_t GetPresetLoadFlag(const SettingsContext* context) {
    return context && context->work ? context->work->presetLoadFlag : 0;
}
