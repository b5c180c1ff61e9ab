// The checks on paths that come from outside the library (INI files, printer data, the registry)
// before they are used to write, copy, delete or load: every user of the printer can change those
// stores, so a path is taken only when it is a plain drive path, lies inside a folder the
// operation allows (the user's or the shared data folder; the driver folder for reads), carries
// an allowed extension where a file is meant, and is reached through no link. Every refusal is
// reported: the operation answers its failure, the last error says why, and the refusal is kept
// (with its reason) for the host and the tests.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::ui {

// Why a path was refused.
enum class PathRefusalReason {
    kNone,
    kBadForm,   // not a drive path "X:\...", a "." or ".." part, a device name, a stream or wildcard
    kOutside,   // not inside an allowed folder (or a folder value that is not one we take)
    kExtension, // the file has no allowed extension
    kLink,      // the path, or a folder on the way to it, is a link
};

// A refused path as reported.
struct PathRefusal {
    PathRefusalReason reason = PathRefusalReason::kNone;
    std::u16string path;
    std::string what; // the operation that refused it
};

// What a path is used for: reading allows the driver folder too.
enum class PathUse { kRead, kWrite };

// 1 when the text is a folder value we take: an absolute local folder ("X:\...", a trailing
// backslash ignored), at most 259 characters, whose parts are neither empty, "." nor "..", nor a
// device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, with or without an extension
// or trailing blanks), nor end in a dot or blank, nor hold a control character or one of
// <>:"/|?*; and no existing part of it is a link. 0 otherwise.
int IsAcceptedFolderValue(std::u16string_view folder);

// The name of every data folder.
inline constexpr std::u16string_view kDataFolderName = u"_gryn";
// 1 when the folder value is one we take as a data folder: an accepted folder value whose last
// part is "_gryn" (the name every data folder gets), so that no value can make a system folder
// a data folder.
int IsAcceptedDataFolder(std::u16string_view folder);

// 1 when the path names a file that may be used: of the form IsAcceptedFolderValue takes, not
// ending in a backslash, strictly inside one of the folders (a folder of that same form; the path
// may lie in a sub-folder), with one of the extensions (without the dot, compared without regard
// to case; an empty list accepts any file), and no existing part of it is a link. 0 otherwise:
// the refusal is reported under `what` with its reason, and the last error is ERROR_INVALID_NAME
// for a bad form and ERROR_ACCESS_DENIED for the other reasons.
int AcceptPath(LPCWSTR path, std::initializer_list<std::u16string_view> folders,
               std::initializer_list<std::u16string_view> extensions, const char* what);

// 1 when the path may be used as asked for the printer (null: the machine's data folders): a
// folder value as above, inside (or, with mayBeRoot, equal to) the printer's shared data folder or
// the user's data folder (each an accepted data folder), or for a read also the printer's driver
// folder; for a file (a non-empty list of extensions) one of the extensions. 0 otherwise: the
// refusal is reported under `what` with its reason, and the last error is ERROR_ACCESS_DENIED
// whatever the reason.
int CheckDataPath(HANDLE printer, std::u16string_view path, PathUse use,
                  std::initializer_list<std::u16string_view> extensions, bool mayBeRoot, const char* what);

// The extensions of the settings files the library copies (presets, quality sets, user
// settings, stamps).
inline constexpr std::initializer_list<std::u16string_view> kSettingsFileExtensions = {u"vsd", u"vsq", u"vsr",
                                                                                       u"vst"};
// The extensions a preset or quality set is saved under.
inline constexpr std::initializer_list<std::u16string_view> kPresetFileExtensions = {u"vst", u"vsr", u"vsq"};

// The refusals reported since the last clear (at most the last 64), oldest first.
std::vector<PathRefusal> RefusedPaths();
// The last refusal reported (reason kNone when none since the last clear).
PathRefusal LastPathRefusal();
void ClearRefusedPaths();
// Reports a refusal (also for checks made elsewhere in the library); sets ERROR_ACCESS_DENIED.
void ReportRefusedPath(std::u16string_view path, const char* what,
                       PathRefusalReason reason = PathRefusalReason::kOutside);

} // namespace gryn::ui
