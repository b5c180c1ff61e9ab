// The checks on paths that come from outside the library (INI files, printer data, the registry)
// before they are used to write, copy or delete: a path is taken only when it lies inside the
// user's or the shared data folder (or the driver folder, for reads), carries an allowed
// extension where a file is meant, and is reached through no link. Every refusal is reported:
// the last error is ERROR_ACCESS_DENIED and the refusal is kept for the host and the tests.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// What a path is used for: reading allows the driver folder too.
enum class PathUse { kRead, kWrite };

// 1 when the text is a folder value we take: an absolute local folder ("X:\..."), at most 259
// characters, whose parts are neither empty, "." nor "..", nor a device name (CON, PRN, AUX, NUL,
// COM0-9, LPT0-9, CONIN$, CONOUT$, with or without an extension), nor end in a dot or blank, nor
// hold a character refused in names; and no existing part of it is a link. 0 otherwise.
int IsAcceptedFolderValue(std::u16string_view folder);

// The name of every data folder.
inline constexpr std::u16string_view kDataFolderName = u"_gryn";
// 1 when the folder value is one we take as a data folder: an accepted folder value whose last
// part is "_gryn" (the name every data folder gets), so that no value can make a system folder
// a data folder.
int IsAcceptedDataFolder(std::u16string_view folder);

// 1 when the path may be used as asked for the printer (null: the machine's data folders): a
// folder value as above, inside (or, with mayBeRoot, equal to) the printer's shared data folder or
// the user's data folder (each an accepted data folder), or for a read also the printer's driver
// folder; for a file (a non-empty
// list of extensions, compared without regard to case, without the dot) one of the extensions.
// 0 otherwise, with the refusal reported under the reason given.
int CheckDataPath(HANDLE printer, std::u16string_view path, PathUse use,
                  std::initializer_list<std::u16string_view> extensions, bool mayBeRoot, const char* what);

// The extensions of the settings files the library copies (presets, quality sets, user
// settings, stamps).
inline constexpr std::initializer_list<std::u16string_view> kSettingsFileExtensions = {u"vsd", u"vsq", u"vsr",
                                                                                       u"vst"};

// A refused path as reported.
struct RefusedPath {
    std::u16string path;
    std::string what; // the operation that refused it
};
// The refusals reported since the last clear (at most the last 64), oldest first.
std::vector<RefusedPath> RefusedPaths();
void ClearRefusedPaths();
// Reports a refusal (also for checks made elsewhere in the library); sets ERROR_ACCESS_DENIED.
void ReportRefusedPath(std::u16string_view path, const char* what);
