// Users' settings files and the default presets of the driver package: whether such a file is
// meant for this driver and printer (its "disable" and "condition" sections and its watermark
// mark), its naming as a preset, the merge of a file into a user's copy, and the per-user names of
// those copies.
//
// A file checked or merged here comes from the driver package or from a user, so it is read as an
// untrusted settings file: through the checked loader of the settings-file code (size, bytes, line
// lengths and lines of a section). A file that exists but fails those checks passes none of the
// tests below and is never merged. A user's copy is written only when it lies in one of the
// folders of the named lists (IsFileInListFolders).
#pragma once

#include "settings/store/public/settings_files.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstddef>
#include <cstdint>

// NameUserSettings: append the file only when the tests of the file hold.
constexpr std::uint32_t kNameUserSettingsChecked = 0x40;
// UserSettingsPathEx: the extension of the per-user name.
constexpr std::uint32_t kUserSettingsPathVsd = 0x4;
constexpr std::uint32_t kUserSettingsPathVsq = 0x10;
// MergeUserSettingsFile: the bit added to the caller's mode (the source's language section is read
// and the target's printer section written).
constexpr std::uint32_t kMergeLanguageSection = 0x2000;
// Characters of a condition line, and of a name of a condition line.
constexpr std::size_t kConditionLineChars = 260;
// Groups and lines of the "condition" section ("ConditionOption<group>_<line>", 0-9 each).
constexpr int kConditionGroups = 10;
constexpr int kConditionLines = 10;

// --- The merge into a user's copy.

// --- Tests of a file (none of them writes anything).

// 1 when the "disable" section of the file holds 0 or nothing under the driver's name
// (DriverNameOf); a missing file holds nothing. 0 when it holds another number, for a file that
// fails the checks of a settings file, or for null arguments.
int IsUserSettingsEnabled(LPCWSTR file, SettingsContext* context);
// 1 when the file's condition rules hold on this printer: groups 0-9 are evaluated in order, each
// holding when one of its lines ("ConditionOption<g>_<l>", lines 0-9 up to the first missing one)
// holds; a group without lines is passed over, and the first group whose lines all fail makes the
// answer 0. A line is a left-to-right chain of option names of the model entry
// "VPD_ConditionOption", each true when the rules disable that option ('!' inverts it, an unknown
// name is false), joined by '|' (a true value skips the next name) and '&' (a false name before it
// ends the line false). 1 also when the model has no such entry or node (nothing to evaluate); 0
// for a file that fails the checks of a settings file or for null arguments.
int EvalConditionOptions(LPCWSTR file, SettingsContext* context);
// Reads one name of a condition line at text: skips blanks (space, tab), takes a '!' as the
// negation, copies the name up to a blank, '|', '&' or the end into name (at most capacity - 1
// bytes, the rest of a longer name is passed over), skips blanks, and consumes a following '|' or
// '&' (*andFlag is 1 for '&', else 0). Answers the bytes consumed; an empty name ends the line. 0
// (name empty when given) for a null argument or a capacity of 0.
int ParseConditionToken(const char* text, char* name, std::size_t capacity, int* negate, int* andFlag);
// The watermark test of a user's file: 1 while vdmFunc2SelectTintBlockUI (540) is 0. Otherwise 1
// only when the file's extension is "vsr" or "vsd" (without regard to case) and its printer section
// ("vsr") or the context's language section ("vsd") holds 0 or nothing under the name of
// vdmFuncSelectWaterMark; 0 for another or no extension, a watermark turned on, a file that fails
// the checks of a settings file, or null arguments.
int IsUserSettingsKindOk(LPCWSTR file, SettingsContext* context);
// Appends the file to the preset list under the name and comment (AppendIniListEntry; an empty or
// null name becomes "NoName", a null comment stays empty). With kNameUserSettingsChecked the file
// must pass IsUserSettingsEnabled, EvalConditionOptions and IsUserSettingsKindOk, else nothing is
// appended. Answers 1 in every case.
int NameUserSettings(LPCWSTR file, LPCWSTR name, LPCWSTR comment, std::uint32_t flags,
                     SettingsContext* context);

// --- Per-user names.

// The per-user path of a user's settings file: the shared data folder, "\" and the file part of the
// file, whose extension (text after its last '.') becomes "vsd" with kUserSettingsPathVsd, else
// "vsq" with kUserSettingsPathVsq (a name without '.' stays). 1 with the path in the destination of
// size characters; 0 with the destination emptied when it does not fit, when the name does not
// make a plain file name inside the folder (IsFileInFolder), when there is no shared folder, or
// for null arguments.
int UserSettingsPathEx(LPWSTR destination, LPCWSTR file, std::size_t size, std::uint32_t flags,
                       SettingsContext* context);
// UserSettingsPathEx with kUserSettingsPathVsq.
int UserSettingsPath(LPWSTR destination, LPCWSTR file, std::size_t size, SettingsContext* context);
// The source with its extension replaced by "vsd" (ReplaceExtension); 0 when it does not fit in
// size characters or for null.
int ToVsdName(LPWSTR destination, LPCWSTR source, std::size_t size);
