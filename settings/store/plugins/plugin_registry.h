// Plug-ins of a category, listed from the registry, the plug-in INI of the driver folder and the
// printer data, and the UI-control plug-ins asked which security features they take over.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/store/public/plugins.h"

#include <cstdint>

// One plug-in. Every string is its own zero-filled engine block (AllocZeroed); null when absent.
struct PluginInfo {
    char* id;                 // identifier: the registry subkey name or the INI identifier
    char* name;               // "Name": display name
    char* installPath;        // "InstallPath": full path of the plug-in library (see ReadPluginList)
    std::uint32_t forceRaw;   // "ForceRAW"
    std::uint32_t perPrinter; // "PerPrinter"
};

// The plug-ins of a category: the registry's first, in the order the registry enumerates its
// subkeys, then those of the plug-in INI in key order. The list, its array and every record are
// separate engine blocks; FreePluginList frees them all.
struct PluginList {
    std::uint32_t count;
    PluginInfo** items;
};

// A list of plug-in identifiers (internal to the listing): the same shape with plain strings.
struct PluginNameList {
    std::uint32_t count;
    char** names;
};

// Categories the engine reads.
inline constexpr char kPluginCategoryUiControl[] = "UIControl";
inline constexpr char kPluginCategoryUi[] = "PavoUI";
// The output filters of the rendering library.
inline constexpr char kPluginCategoryFilter[] = "iGRYNFilter";
// The identifier of the maker's UI plug-in: compared case-sensitively with the printer data and
// without regard to case with the plug-in lists.
inline constexpr char kUiPluginId[] = "com.kesmo.gryn.pavoui";
inline constexpr WCHAR kUiPluginIdW[] = u"com.kesmo.gryn.pavoui";
// The plug-in INI in the driver folder.
inline constexpr char kPluginIniName[] = "GRYNPLUG.ini";
// Longest identifier, name or path value taken from the registry or the INI (8-bit bytes).
constexpr std::size_t kPluginTextMax = 250;
// Size of the out buffer of GetUiPluginPath.
constexpr std::size_t kPluginPathBytes = 512;
// Most identifiers taken from one source (a larger INI count is cut to it).
constexpr std::uint32_t kPluginIdsMax = 1024;

// Frees an identifier list with its strings; null is accepted. Answers 1.
int FreePluginNameList(PluginNameList* list);

// The identifiers of the subkeys of the registry key (root and path, UTF-16), each of 1 to 250
// 8-bit bytes, at most kPluginIdsMax of them; null when the key does not open, has no subkey, no
// name is kept or memory runs short. The caller frees it with FreePluginNameList.
PluginNameList* EnumPluginKeys(HKEY root, LPCWSTR keyPath);
// Appends one record per identifier from its key HKLM "Software\KESMO\GrynPlugins\<category>\<id>";
// a key that does not open or a library that lies outside the directory is skipped (except a
// filter's full path, as ReadPluginList says). 0 when the
// array cannot be grown (the list keeps what it had), else 1; 0 for a null argument.
int AppendRegistryPlugins(PluginList* list, const char* category, const char* directory,
                          const PluginNameList* ids);
// The identifiers "PluginID0" .. "PluginID<Count-1>" of the category's section of the INI (path
// 8-bit) of 1 to 250 bytes that the registry list (may be null) does not hold, compared without
// regard to case; null when there is none, for a null argument, or when memory runs short. The
// caller frees it with FreePluginNameList.
PluginNameList* ReadPluginIniIds(const char* iniPath, const char* category,
                                 const PluginNameList* registryIds);
// Appends one record per identifier from the identifier's section of the INI, with the library
// "<directory>\<InstallPath>" (the directory and a backslash when the value is empty); an
// identifier whose InstallPath is not a bare file name is skipped. 0 when the array cannot be
// grown (the list keeps what it had), else 1; 0 for a null argument.
int AppendIniPlugins(PluginList* list, const char* iniPath, const char* directory, const PluginNameList* ids);

// Printer data "PluginIDCount" of the printer into *count: 1 when read, else 0 (*count then 0).
int ReadPrinterPluginCount(HANDLE printer, std::uint32_t* count);
// Printer data "PluginID<index>" (UTF-16) into the buffer of bytes bytes, terminated inside it:
// 1 when read; 0 for a null argument, fewer than 2 bytes, a missing or larger value (the buffer
// then holds an empty text).
int ReadPrinterPluginId(HANDLE printer, LPWSTR buffer, DWORD bytes, std::uint32_t index);
// 1 when the printer data of the context's printer names the UI plug-in among "PluginID0" ..
// "PluginID<PluginIDCount-1>"; the search ends with 0 at the first value that cannot be read. 0
// for a null context.
int HasPrinterPlugin(SettingsContext* context);
// 1 when the "PavoUI" plug-ins of the context's driver directory hold the UI plug-in (the first
// record of its identifier, without regard to case) with an install path, which is then copied
// into path (at least kPluginPathBytes bytes) when path is not null; else 0 (path untouched).
int GetUiPluginPath(SettingsContext* context, char* path);
// Asks every "UIControl" plug-in of the context's driver directory whether it controls the copy
// guard and the watermark, and sets vdmFunc2SelectUICtrlCopyGuard (541) and
// vdmFunc2SelectUICtrlWaterMark (542) to the answers (1 when any plug-in controls the item, else
// 0); a controlled item turns vdmFuncSelectCopyProtect (79) or vdmFuncSelectWaterMark (60) off. A
// plug-in that does not load, lacks an export, refuses version 256 or fails to open is skipped.
// Nothing for a null context.
void QueryUiControlPlugins(SettingsContext* context);

// The library of a plug-in as the driver loads it: install path (8-bit) must be a bare file name
// (no folder, drive, device or UNC part, not "." or "..") or such a name after the driver
// directory (8-bit, without a trailing backslash; compared without regard to case). Writes
// "<directory>\<name>" (UTF-16, terminated) into the buffer of capacity characters and answers 1;
// 0 for anything else, a null argument or a result that does not fit (the buffer then holds an
// empty text when it has room).
int ResolvePluginLibrary(const char* installPath, const char* directory, LPWSTR buffer, std::size_t capacity);
