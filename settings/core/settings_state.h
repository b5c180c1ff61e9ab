// A copy of a context's settings as a query must leave them: the image bytes, the flags word of
// every dictionary row (its change state), the modified word and the change-flag words. An
// operation that tries values takes one before and puts it back after.
#pragma once

#include "settings/core/context.h"

struct SettingsState;

// A new copy of the context's current settings; null for a null context, a context without an
// image, dictionary or work area, or when memory is short. The caller gives it to
// RestoreSettingsState (which frees it) or to FreeSettingsState.
SettingsState* SaveSettingsState(const SettingsContext* context);
// Puts the copy back into the context (image bytes, row flags, modified word, change flags) and
// frees it. Nothing is copied for a null context or one whose image or dictionary no longer
// matches the copy's sizes; a null copy is ignored.
void RestoreSettingsState(SettingsContext* context, SettingsState* state);
// Frees a copy without putting it back; null is ignored.
void FreeSettingsState(SettingsState* state);

// Takes a copy on construction and puts it back on destruction. Saved() tells whether a copy was
// taken; a caller that must not change the settings does not go on without one.
class SettingsStateGuard {
  public:
    explicit SettingsStateGuard(SettingsContext* context)
        : context_(context), state_(SaveSettingsState(context)) {}
    ~SettingsStateGuard() { RestoreSettingsState(context_, state_); }
    SettingsStateGuard(const SettingsStateGuard&) = delete;
    SettingsStateGuard& operator=(const SettingsStateGuard&) = delete;
    bool Saved() const { return state_ != nullptr; }

  private:
    SettingsContext* context_;
    SettingsState* state_;
};
