// The engine's face for the feature pages of the user-interface library: the default font, the
// driver's feature bits, the user quality sets and the user colour-matching profiles.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/fields.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct ControlRecord;
struct FieldDescriptor;

// The default font name of the context's language into the buffer of capacity characters
// (terminated, cut to fit); its length, 0 for a null buffer or a capacity of 0.
int ContextDefaultFontName(SettingsContext* context, LPWSTR buffer, std::size_t capacity);
// 1 when the bit is set in the driver's feature mask, else 0.
int DriverFeatureBit(std::uint32_t bit);

// Quality set n ("QualityList%d") restored from its file with its name; 1 when restored, 0 for a
// negative n or a set that is not restored.
int LoadQualitySetOfList(SettingsContext* context, int n);
// The quality set the user macro selects: the option of vdmUserPrintMacro minus 135 while
// vdmUseUserMacro is 1, else -1.
int SelectedUserMacroSet(const SettingsContext* context);

// The user colour-matching profiles: a colour-matching value of kCmmUserValueBase + n points at
// user profile n.
inline constexpr std::int64_t kCmmUserValueBase = 200;
inline constexpr std::uint16_t kCmmCommandAdd = 111;
inline constexpr std::uint16_t kCmmCommandDelete = 112;
inline constexpr std::uint16_t kCmmCommandEdit = 113;
// "CmmCount" and "CmmMax" of the settings INI; the write of "CmmCount" (1 when written).
int CmmProfileCount(SettingsContext* context);
int CmmProfileLimit(SettingsContext* context);
int SetCmmProfileCount(SettingsContext* context, int count);
// Profile n's name and file into the fields of the profile dialogs' controls.
void LoadCmmProfileFields(SettingsContext* context, int n);
// The profile choice (2256 of page 4010), the name and the file controls (2823, 2825 of page
// 4011); null when absent. The field a profile control carries (null for none).
ControlRecord* CmmSelectionControl(SettingsContext* context);
ControlRecord* CmmNameControl(SettingsContext* context);
ControlRecord* CmmFileControl(SettingsContext* context);
FieldDescriptor* CmmFieldOfControl(SettingsContext* context, const ControlRecord* control);
// The user profile the profile choice selects; -1 for none.
int CmmSelectedProfile(SettingsContext* context);
// The engine's own handling of the profile commands 111-124 (1 for those, else 0).
std::int32_t RunCmmProfileCommand(SettingsContext* context, std::uint16_t command);
// The check the profile rule field (wdmJudgeHookUcf22) makes of the chosen profile file; null
// accepts every file.
using CmmProfileFileCheck = int (*)(LPCWSTR path);
void SetCmmProfileFileCheck(CmmProfileFileCheck check);
