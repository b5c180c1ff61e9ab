// The plug-ins of a category: identifiers from the registry and the plug-in INI, their records,
// and the checks that keep every plug-in library a bare file name of the driver folder, or, for
// output filters only, a full path that the administrators' registry key names.
#include "settings/store/plugins/plugin_registry.h"

#include "platform/winfile.h"
#include "platform/winreg.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr WCHAR kPluginRoot[] = u"Software\\KESMO\\GrynPlugins\\";
// Registry and INI texts are read into this many bytes (250 and the terminator, with room to
// tell a longer value).
constexpr std::size_t kTextBuffer = kPluginTextMax + 2;

// The UTF-16 form of an 8-bit text of the ANSI code page; false when it does not convert.
bool ToWide(const char* text, std::u16string& out) {
    WCHAR buffer[kPathChars * 2];
    if (!text || AnsiToWide(buffer, text, static_cast<int>(kPathChars * 2)) < 0) {
        return false;
    }
    out = buffer;
    return true;
}

// The 8-bit form of a UTF-16 text, at most limit bytes; false when it is longer or does not
// convert.
bool ToAnsi(std::u16string_view text, std::size_t limit, std::string& out) {
    const std::u16string terminated(text);
    char buffer[kPathChars * 4];
    const int n = WideToAnsi(buffer, terminated.c_str(), static_cast<int>(sizeof buffer));
    if (n < 0 || static_cast<std::size_t>(n) > limit) {
        return false;
    }
    out.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

// A new zero-filled block holding the text and its terminator, or null.
char* CopyText(std::string_view text) {
    auto* block = static_cast<char*>(AllocZeroed(static_cast<std::uint32_t>(text.size() + 1)));
    if (block) {
        std::memcpy(block, text.data(), text.size());
    }
    return block;
}

// Grows a pointer array of count entries by one and puts the entry last; false (array as it was)
// when memory runs short.
template <typename T> bool AppendEntry(std::uint32_t& count, T**& array, T* entry) {
    auto* grown = static_cast<T**>(AllocZeroed(static_cast<std::uint32_t>((count + 1) * sizeof(T*))));
    if (!grown) {
        return false;
    }
    if (count > 0) {
        std::memcpy(grown, array, count * sizeof(T*));
    }
    grown[count] = entry;
    FreeGlobal(array);
    array = grown;
    ++count;
    return true;
}

bool AppendName(PluginNameList* list, std::string_view name) {
    char* copy = CopyText(name);
    if (copy && AppendEntry(list->count, list->names, copy)) {
        return true;
    }
    FreeGlobal(copy);
    return false;
}

void FreeRecord(PluginInfo* record) {
    if (record) {
        FreeGlobal(record->id);
        FreeGlobal(record->name);
        FreeGlobal(record->installPath);
        FreeGlobal(record);
    }
}

// A record of the texts (a null view for a text that is absent) and numbers; null when memory
// runs short.
PluginInfo* MakeRecord(std::string_view id, const std::string* name, const std::string* path,
                       std::uint32_t forceRaw, std::uint32_t perPrinter) {
    auto* record = static_cast<PluginInfo*>(AllocZeroed(sizeof(PluginInfo)));
    if (!record) {
        return nullptr;
    }
    record->id = CopyText(id);
    record->name = name ? CopyText(*name) : nullptr;
    record->installPath = path ? CopyText(*path) : nullptr;
    record->forceRaw = forceRaw;
    record->perPrinter = perPrinter;
    if (!record->id || (name && !record->name) || (path && !record->installPath)) {
        FreeRecord(record);
        return nullptr;
    }
    return record;
}

bool AppendRecord(PluginList* list, PluginInfo* record) {
    if (record && AppendEntry(list->count, list->items, record)) {
        return true;
    }
    FreeRecord(record);
    return false;
}

// The UTF-16 forms of the identifiers of a list (none for null).
std::vector<std::u16string> WideNames(const PluginNameList* list) {
    std::vector<std::u16string> names;
    for (std::uint32_t i = 0; list && i < list->count; ++i) {
        std::u16string name;
        if (ToWide(list->names[i], name)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

bool HoldsNoCase(const std::vector<std::u16string>& names, std::string_view name) {
    std::u16string wideName;
    if (!ToWide(std::string(name).c_str(), wideName)) {
        return false;
    }
    return std::any_of(names.begin(), names.end(),
                       [&](const std::u16string& other) { return EqualsNoCase(other, wideName); });
}

// A bare file name: not empty, not "." or "..", without a folder, drive, stream or device
// separator.
bool IsBareFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") {
        return false;
    }
    return name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// A full path of a library: a drive letter, a colon and a backslash (the form the rendering
// library loads), then folders and a file name, none of them empty, "." or "..", nor holding a
// stream or device separator. Paths relative to a folder or to a drive, network and device paths
// are none.
bool IsFullLibraryPath(std::u16string_view path) {
    auto separator = [](WCHAR c) { return c == u'\\' || c == u'/'; };
    const bool drive = path.size() > 3 &&
                       ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
                       path[1] == u':' && path[2] == u'\\';
    if (!drive) {
        return false;
    }
    std::u16string_view rest = path.substr(3);
    while (true) {
        std::size_t end = 0;
        while (end < rest.size() && !separator(rest[end])) {
            ++end;
        }
        const std::u16string_view part = rest.substr(0, end);
        if (part.empty() || part == u"." || part == u".." || part.find(u':') != std::u16string_view::npos) {
            return false;
        }
        if (end == rest.size()) {
            return true;
        }
        rest.remove_prefix(end + 1);
    }
}

// --- Registry records.

// A string value of the key as 8-bit text of at most 250 bytes; false when it is missing, not a
// string or longer.
bool ReadRegistryText(HKEY key, LPCWSTR valueName, std::string& out) {
    WCHAR buffer[kTextBuffer] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer - sizeof(WCHAR);
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    buffer[size / sizeof(WCHAR)] = 0;
    return ToAnsi(buffer, kPluginTextMax, out);
}

// A 32-bit number value of the key; 0 when it is missing or not a 32-bit number.
std::uint32_t ReadRegistryNumber(HKEY key, LPCWSTR valueName) {
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
        return 0;
    }
    return value;
}

// The record of one registry plug-in: 1 made (*record set), 0 skipped (no key, or a library
// outside the directory that is not a full path the key may name), -1 out of memory. The key lies
// under HKLM, which only administrators can write; with fullPaths a library named by a full path
// is taken as it stands.
int ReadRegistryRecord(const std::u16string& categoryKey, const char* id, const char* directory,
                       bool fullPaths, PluginInfo** record) {
    std::u16string wideId;
    if (!ToWide(id, wideId)) {
        return 0;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (categoryKey + u"\\" + wideId).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return 0;
    }
    std::string name;
    std::string path;
    const bool hasName = ReadRegistryText(key, u"Name", name);
    const bool hasPath = ReadRegistryText(key, u"InstallPath", path);
    const std::uint32_t forceRaw = ReadRegistryNumber(key, u"ForceRAW");
    const std::uint32_t perPrinter = ReadRegistryNumber(key, u"PerPrinter");
    RegCloseKey(key);
    std::string library;
    if (hasPath) {
        // The library is kept as a file of the driver folder, or as the full path it names.
        WCHAR resolved[kPathChars * 2];
        std::u16string widePath;
        if (ResolvePluginLibrary(path.c_str(), directory, resolved, kPathChars * 2)) {
            if (!ToAnsi(resolved, kPluginPathBytes - 1, library)) {
                return 0;
            }
        } else if (fullPaths && ToWide(path.c_str(), widePath) && IsFullLibraryPath(widePath)) {
            library = path;
        } else {
            return 0;
        }
    }
    *record = MakeRecord(id, hasName ? &name : nullptr, hasPath ? &library : nullptr, forceRaw, perPrinter);
    return *record ? 1 : -1;
}

// --- INI records.

// A string of the INI section as 8-bit text of at most 250 bytes; false when it is longer or
// does not convert (a missing key reads as empty).
bool ReadIniText(const std::u16string& ini, const std::u16string& section, LPCWSTR key, std::string& out) {
    WCHAR buffer[kTextBuffer] = {};
    const DWORD n = GetPrivateProfileStringW(section.c_str(), key, u"", buffer, kTextBuffer, ini.c_str());
    return n <= kPluginTextMax && ToAnsi(buffer, kPluginTextMax, out);
}

// The record of one INI plug-in: 1 made, 0 skipped (a library that is not a bare file name), -1
// out of memory.
int ReadIniRecord(const std::u16string& ini, const char* id, const char* directory, PluginInfo** record) {
    std::u16string section;
    if (!ToWide(id, section)) {
        return 0;
    }
    std::string name;
    std::string path;
    const bool hasName = ReadIniText(ini, section, u"Name", name);
    if (!ReadIniText(ini, section, u"InstallPath", path)) {
        return 0;
    }
    // The value names a file of the driver folder; only a bare name is taken (an empty value
    // stands for the folder itself).
    std::string library = std::string(directory) + "\\";
    if (!path.empty()) {
        std::u16string widePath;
        WCHAR resolved[kPathChars * 2];
        if (!ToWide(path.c_str(), widePath) || !IsBareFileName(widePath) ||
            !ResolvePluginLibrary(path.c_str(), directory, resolved, kPathChars * 2) ||
            !ToAnsi(resolved, kPluginPathBytes - 1, library)) {
            return 0;
        }
    }
    const auto forceRaw = GetPrivateProfileIntW(section.c_str(), u"ForceRAW", 0, ini.c_str());
    const auto perPrinter = GetPrivateProfileIntW(section.c_str(), u"PerPrinter", 0, ini.c_str());
    *record = MakeRecord(id, hasName ? &name : nullptr, &library, forceRaw, perPrinter);
    return *record ? 1 : -1;
}

} // namespace

int ResolvePluginLibrary(const char* installPath, const char* directory, LPWSTR buffer,
                         std::size_t capacity) {
    if (buffer && capacity > 0) {
        buffer[0] = 0;
    }
    std::u16string path;
    std::u16string folder;
    if (!buffer || !ToWide(installPath, path) || !ToWide(directory, folder) || folder.empty()) {
        return 0;
    }
    // A full path names the driver folder itself and then a bare name.
    std::u16string_view name(path);
    const std::u16string prefix = folder + u"\\";
    if (name.size() > prefix.size() && StartsWithNoCase(name, prefix)) {
        name.remove_prefix(prefix.size());
    }
    if (!IsBareFileName(name)) {
        return 0;
    }
    return PutText(buffer, capacity, prefix + std::u16string(name)) ? 1 : 0;
}

int FreePluginNameList(PluginNameList* list) {
    if (list) {
        for (std::uint32_t i = 0; i < list->count; ++i) {
            FreeGlobal(list->names[i]);
        }
        FreeGlobal(list->names);
        FreeGlobal(list);
    }
    return 1;
}

int FreePluginList(PluginList* list) {
    if (list) {
        for (std::uint32_t i = 0; i < list->count; ++i) {
            FreeRecord(list->items[i]);
        }
        FreeGlobal(list->items);
        FreeGlobal(list);
    }
    return 1;
}

PluginNameList* EnumPluginKeys(HKEY root, LPCWSTR keyPath) {
    HKEY key = nullptr;
    if (!keyPath || RegOpenKeyExW(root, keyPath, 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    auto* list = static_cast<PluginNameList*>(AllocZeroed(sizeof(PluginNameList)));
    bool ok = list != nullptr;
    for (DWORD index = 0; ok && list->count < kPluginIdsMax; ++index) {
        WCHAR name[kPluginTextMax + 1] = {};
        DWORD chars = kPluginTextMax + 1;
        const LSTATUS rc = RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        std::string text;
        // A name too long for the buffer, or longer than 250 bytes in the ANSI code page, is
        // passed over.
        if (rc == ERROR_SUCCESS && chars > 0 && ToAnsi(name, kPluginTextMax, text) && !text.empty()) {
            ok = AppendName(list, text);
        } else if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) {
            break;
        }
    }
    RegCloseKey(key);
    if (!ok || list->count == 0) {
        FreePluginNameList(list);
        return nullptr;
    }
    return list;
}

int AppendRegistryPlugins(PluginList* list, const char* category, const char* directory,
                          const PluginNameList* ids) {
    std::u16string wideCategory;
    if (!list || !directory || !ids || !ToWide(category, wideCategory)) {
        return 0;
    }
    const std::u16string categoryKey = kPluginRoot + wideCategory;
    // Output filters may live in a folder of their own that the administrators chose.
    std::u16string filterCategory;
    const bool fullPaths =
        ToWide(kPluginCategoryFilter, filterCategory) && EqualsNoCase(wideCategory, filterCategory);
    for (std::uint32_t i = 0; i < ids->count; ++i) {
        PluginInfo* record = nullptr;
        const int made = ReadRegistryRecord(categoryKey, ids->names[i], directory, fullPaths, &record);
        if (made < 0 || (made > 0 && !AppendRecord(list, record))) {
            return 0;
        }
    }
    return 1;
}

PluginNameList* ReadPluginIniIds(const char* iniPath, const char* category,
                                 const PluginNameList* registryIds) {
    std::u16string ini;
    std::u16string section;
    if (!ToWide(iniPath, ini) || !ToWide(category, section)) {
        return nullptr;
    }
    // The count comes from a file: a negative one reads nothing, a huge one is cut.
    const auto count =
        static_cast<std::int32_t>(GetPrivateProfileIntW(section.c_str(), u"Count", 0, ini.c_str()));
    const std::uint32_t limit = count <= 0 ? 0 : std::min<std::uint32_t>(count, kPluginIdsMax);
    const std::vector<std::u16string> taken = WideNames(registryIds);
    auto* list = static_cast<PluginNameList*>(AllocZeroed(sizeof(PluginNameList)));
    bool ok = list != nullptr;
    for (std::uint32_t n = 0; ok && n < limit; ++n) {
        std::u16string key = u"PluginID";
        for (const char digit : std::to_string(n)) {
            key += static_cast<WCHAR>(digit);
        }
        std::string id;
        if (ReadIniText(ini, section, key.c_str(), id) && !id.empty() && !HoldsNoCase(taken, id)) {
            ok = AppendName(list, id);
        }
    }
    if (!ok || list->count == 0) {
        FreePluginNameList(list);
        return nullptr;
    }
    return list;
}

int AppendIniPlugins(PluginList* list, const char* iniPath, const char* directory,
                     const PluginNameList* ids) {
    std::u16string ini;
    if (!list || !directory || !ids || !ToWide(iniPath, ini)) {
        return 0;
    }
    for (std::uint32_t i = 0; i < ids->count; ++i) {
        PluginInfo* record = nullptr;
        const int made = ReadIniRecord(ini, ids->names[i], directory, &record);
        if (made < 0 || (made > 0 && !AppendRecord(list, record))) {
            return 0;
        }
    }
    return 1;
}

PluginList* ReadPluginList(const char* category, const char* directory) {
    std::u16string wideCategory;
    if (!category || !directory || !ToWide(category, wideCategory)) {
        return nullptr;
    }
    PluginNameList* registryIds = EnumPluginKeys(HKEY_LOCAL_MACHINE, (kPluginRoot + wideCategory).c_str());
    const std::string ini = std::string(directory) + "\\" + kPluginIniName;
    PluginNameList* iniIds = ReadPluginIniIds(ini.c_str(), category, registryIds);
    PluginList* list = nullptr;
    bool ok = true;
    if (registryIds || iniIds) {
        list = static_cast<PluginList*>(AllocZeroed(sizeof(PluginList)));
        ok = list != nullptr;
    }
    if (ok && registryIds) {
        ok = AppendRegistryPlugins(list, category, directory, registryIds) != 0;
    }
    if (ok && iniIds) {
        ok = AppendIniPlugins(list, ini.c_str(), directory, iniIds) != 0;
    }
    FreePluginNameList(registryIds);
    FreePluginNameList(iniIds);
    if (!ok) {
        FreePluginList(list);
        return nullptr;
    }
    return list;
}
