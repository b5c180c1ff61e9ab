// The engine's face for the feature pages of the user-interface library.
#include "settings/engine/ui.h"

#include "settings/core/feature_bits.h"
#include "settings/core/paths.h"
#include "settings/core/value_predicates.h"
#include "settings/store/modules/module_color_profiles.h"
#include "settings/store/named_lists/named_lists.h"

// Puts one plain function in front of each engine routine the feature pages need, so the pages
// depend on these names alone. Control passes straight through: arguments go on unchanged and the
// routine's result comes back as it is. Only the two quality set functions test the context first;
// the others hand a null context on to the routine they call.
int ContextDefaultFontName(SettingsContext* context, LPWSTR buffer, std::size_t capacity) {
    return DefaultFontName(context, buffer, capacity);
}

int DriverFeatureBit(std::uint32_t bit) {
    return FeatureBit(bit);
}

int LoadQualitySetOfList(SettingsContext* context, int n) {
    // The work area must exist before a set is loaded; without it the answer is 0, the same as for
    // a set that is not restored.
    return context && context->work ? LoadQualityByIndex(context, n) : 0;
}

int SelectedUserMacroSet(const SettingsContext* context) {
    // A null context gives -1 and not 0, because 0 is a real set: option 135 less 135 is 0.
    return context ? GetUserMacroIndex(context) : -1;
}

int CmmProfileCount(SettingsContext* context) {
    return GetCmmCount(context);
}

int CmmProfileLimit(SettingsContext* context) {
    return GetCmmMax(context);
}

int SetCmmProfileCount(SettingsContext* context, int count) {
    return SetCmmCount(context, count);
}

void LoadCmmProfileFields(SettingsContext* context, int n) {
    LoadCmmProfile(context, n);
}

ControlRecord* CmmSelectionControl(SettingsContext* context) {
    return GetCmmSelectionOption(context);
}

ControlRecord* CmmNameControl(SettingsContext* context) {
    return GetCmmModeOption(context);
}

ControlRecord* CmmFileControl(SettingsContext* context) {
    return GetCmmProfilePathOption(context);
}

FieldDescriptor* CmmFieldOfControl(SettingsContext* context, const ControlRecord* control) {
    return CmmControlField(context, control);
}

int CmmSelectedProfile(SettingsContext* context) {
    return CmmIndexOfSelection(context);
}

std::int32_t RunCmmProfileCommand(SettingsContext* context, std::uint16_t command) {
    return RunColorProfileCommand(context, command, nullptr);
}

void SetCmmProfileFileCheck(CmmProfileFileCheck check) {
    SetCmmProfileCheck(check);
}
