// The device query: the bidirectional library bound from the driver folder, the printer opened
// and its model checked against the model INI, the readers run, and the outcome remembered.
#include "settings/store/device/device_query.h"
#include "settings/store/device/device_query_internal.h"

#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "settings/core/context_policy.h"
#include "settings/core/driver_api_block.h"
#include "settings/core/environment.h"
#include "settings/core/feature_bits.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/static_tables.h"
#include "settings/store/user/default_presets.h"
#include "settings/store/device/device_info.h"
#include "names/field_dictionary.h"

#include <cstdio>
#include <atomic>
#include <mutex>
#include <string>

namespace {

constexpr WCHAR kBidiSupportKey[] = u"bIsBIDISupportForGRYN";
constexpr WCHAR kBidiModelSupportKey[] = u"bIsBIDISupportForGRYNModel";
// Units of the device's model name, and of a driver name used as a key of the model INI.
constexpr DWORD kModelNameUnits = 33;
constexpr std::size_t kModelKeyChars = 32;
// Sections "Models1", "Models2", ... read at most; the list ends at the first missing one.
constexpr int kMaxModelSections = 256;

// The library's table: one block of the process, filled by the initializer at every load. The
// lock keeps it to one query at a time, from the load of the library to its release.
BidiApiTable g_table{};
std::mutex g_tableLock;

// A loaded library, released at the end of its scope.
class BidiLibrary {
  public:
    BidiLibrary(SettingsContext* context, DeviceQueryFlags flags) {
        // Only the driver folder is searched, also for the 32-bit library of Windows 9x.
        const bool old = HasAnyFlag(flags, DeviceQueryFlags::kQuiet) && IsWin9xPlatform();
        const std::u16string path(DriverFilePath(context, old ? kBidiLibraryName9x : kBidiLibraryName));
        module_ = path.empty() ? nullptr : LoadLibraryW(path.c_str());
    }
    ~BidiLibrary() {
        if (module_) {
            FreeLibrary(module_);
        }
    }
    BidiLibrary(const BidiLibrary&) = delete;
    BidiLibrary& operator=(const BidiLibrary&) = delete;

    // Fills the table through the initializer; false when the library, the initializer or an
    // entry point the query calls is missing.
    bool Initialise(BidiApiTable* table) const {
        if (!module_) {
            return false;
        }
        auto init = reinterpret_cast<KesmoInitializeBidiApiFn>(GetProcAddress(module_, kBidiInitializerName));
        *table = BidiApiTable{};
        return init && init(table) && table->open && table->close && table->openQuery && table->openChannel &&
               table->getModelName && table->getSchema && table->getItem;
    }

  private:
    HMODULE module_ = nullptr;
};

// The driver name as a key of the model INI: at most 32 characters.
std::u16string ModelKey(SettingsContext* context) {
    std::u16string key(DriverNameOf(context));
    if (key.size() > kModelKeyChars) {
        key.resize(kModelKeyChars);
    }
    return key;
}

// The value of "Models<i>" for the driver in the model INI; empty when missing.
std::u16string ModelsValue(SettingsContext* context, int i, const std::u16string& key) {
    char number[24];
    std::snprintf(number, sizeof number, "Models%d", i);
    std::u16string section;
    for (const char* p = number; *p; ++p) {
        section += static_cast<char16_t>(*p);
    }
    WCHAR value[kPathChars] = {};
    IniReadString(section.c_str(), key.c_str(), u"", value, kPathChars, ModelIniPathOf(context));
    return std::u16string(value);
}

// Whether the device's model is one the driver queries (exact comparison).
bool IsModelAccepted(SettingsContext* context, const std::u16string& device, LPCWSTR models) {
    const std::u16string key = ModelKey(context);
    const bool listed = !ModelsValue(context, 1, key).empty();
    const bool checkModel = HasBidiSupportForModel(context) != 0;
    if (!listed) {
        return !checkModel || device == std::u16string(models);
    }
    if (!checkModel) {
        return false;
    }
    for (int i = 1; i <= kMaxModelSections; ++i) {
        const std::u16string value = ModelsValue(context, i, key);
        if (value.empty()) {
            return false;
        }
        if (value == device) {
            return true;
        }
    }
    return false;
}

DWORD QueryMode(SettingsContext* context, DeviceQueryFlags flags) {
    DWORD mode = HasAnyFlag(flags, DeviceQueryFlags::kVersionsOnly) ? kQueryModeVersions : kQueryModeFull;
    if (AsksForCustomMedia(context)) {
        mode += kQueryModeCustomMedia;
    }
    return mode;
}

// With the printer open: the model name and check, the query handle and the readers.
int QueryOpenPrinter(SettingsContext* context, DeviceQueryFlags flags, BidiSession* session, LPCWSTR models) {
    WCHAR name[kModelNameUnits] = {};
    if (!g_table.getModelName(session->handle, 0, name, kModelNameUnits)) {
        RecordBidiError(context);
        return 0;
    }
    name[kModelNameUnits - 1] = 0;
    if (!IsModelAccepted(context, std::u16string(name), models)) {
        return 0;
    }
    std::uint64_t spare = 0;
    if (!g_table.openQuery(session->handle, &session->query, QueryMode(context, flags), &spare) &&
        GetLastError() != kBidiErrorAlreadyOpen) {
        RecordBidiError(context);
        return 0;
    }
    return HasAnyFlag(flags, DeviceQueryFlags::kVersionsOnly) ? ReadDeviceVersionInfo(session)
                                                              : ReadDeviceInfo(session);
}

// Loads the library, opens the printer and queries it; the printer is closed and the library
// freed at the end. Under the table lock.
int RunBidiQuery(DeviceQueryFlags flags, SettingsContext* context) {
    const LPCWSTR models = ReadModelsKey(context);
    if (!models) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_tableLock);
    BidiLibrary library(context, flags);
    if (!library.Initialise(&g_table)) {
        return 0;
    }
    BidiSession session{&g_table, nullptr, nullptr, context};
    DWORD ok = 0;
    if (!g_table.open(PrinterNameOf(context), &session.handle, &ok) || !ok) {
        RecordBidiError(context);
        return 0;
    }
    const int answer = QueryOpenPrinter(context, flags, &session, models);
    g_table.close(session.handle);
    return answer;
}

// 1 when the settings INI's flag of the key is 1 in the section of the language setting.
int ReadBidiSupportFlag(SettingsContext* context, LPCWSTR key) {
    if (!context || !context->work) {
        return 0;
    }
    const std::u16string ini(IniPathOf(context));
    if (ini.size() < 2 || ini[1] != u':') {
        return 0;
    }
    return IniReadInt(GetLanguageCodeOfSetting(context), key, 1, ini.c_str()) == 1 ? 1 : 0;
}

void EmptyVersionFields(SettingsContext* context) {
    SetItemValue(context, FieldId::vdmSystemVersion, 0);
    SetItemValue(context, FieldId::vdmEmulationVersion, 0);
}

} // namespace

int AsksForCustomMedia(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    return HasModelFeature(5) && FeatureBit(11) && FeatureBit(12) &&
                   HasModelCapability(context, kCustomMediaCapability)
               ? 1
               : 0;
}

int IsModelBidiCapable(SettingsContext* context) {
    return ReadBidiSupportFlag(context, kBidiSupportKey);
}

int HasBidiSupportForModel(SettingsContext* context) {
    return ReadBidiSupportFlag(context, kBidiModelSupportKey);
}

int SetDeviceInfoFlagFromModel(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    SetWorkField710(context, IsModelBidiCapable(context) && !FeatureBit(37) ? 1 : 0);
    return 1;
}

int ProbeBidiLibrary(SettingsContext* context, DeviceQueryFlags flags) {
    if (!context || !context->work) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_tableLock);
    BidiLibrary library(context, flags);
    if (!library.Initialise(&g_table)) {
        return 0;
    }
    HANDLE handle = nullptr;
    DWORD ok = 0;
    const BOOL opened = g_table.open(PrinterNameOf(context), &handle, &ok);
    // The probe is where an unreachable printer shows first: its error is the query's.
    if (!opened || !ok) {
        RecordBidiError(context);
    }
    if (opened) {
        g_table.close(handle);
    }
    return opened && ok ? 1 : 0;
}

int RunDeviceQuery(SettingsContext* context, SettingsImage* /*image*/, DeviceQueryFlags flags) {
    if (!context || !context->image || !context->work) {
        return 0;
    }
    if (FeatureBit(37)) {
        SetWorkField710(context, 0);
        return 1;
    }
    if ((FeatureBit(0) || FeatureBit(7)) && GetStatusServiceState(context) == 1) {
        return 1;
    }
    if (!IsModelBidiCapable(context)) {
        SetWorkField710(context, 0);
        return 1;
    }
    int answer = 0;
    if (IsBidiEnabledOnPrinter(context) && ProbeBidiLibrary(context, flags)) {
        answer = RunBidiQuery(flags, context);
    }
    if (!answer) {
        SetWorkField710(context, 0);
        EmptyVersionFields(context);
        return 0;
    }
    SetWorkField710(context, 1);
    RememberDeviceQueryResults(context);
    return 1;
}

int ObtainDeviceInfoQuiet(SettingsContext* context) {
    return RunDeviceQuery(context, nullptr, DeviceQueryFlags::kQuiet);
}

int ObtainDeviceInfo(SettingsContext* context, SettingsImage* image) {
    return RunDeviceQuery(context, image, DeviceQueryFlags::kWithImage);
}

int ObtainDeviceInfoIfNeeded(SettingsContext* context, int mayQuery) {
    if (!context || !context->image) {
        return 0;
    }
    const bool obtained = GetWorkField714(context) != 1 && HasBidiFlagInIni(context)
                              ? IsBidiFlagSet(context) != 0
                              : IsDeviceInfoObtained(context->printer) != 0;
    if (obtained) {
        return SetDeviceInfoFlagFromModel(context);
    }
    if (mayQuery) {
        return ObtainDeviceInfoQuiet(context);
    }
    SetWorkField710(context, 0);
    return 0;
}

void CopyDeviceDefaultTrays(SettingsContext* context) {
    if (!context || !context->image || BatchInstallVstPath(context)) {
        return;
    }
    constexpr std::pair<FieldId, FieldId> kCopies[] = {
        {FieldId::vdmCoverInputTray, FieldId::vdmCoverDefTray},
        {FieldId::vdmBackCoverInputTray, FieldId::vdmCoverDefTray},
        {FieldId::vdmMPInputTray, FieldId::vdmMPDefTray},
        {FieldId::vdmReverseCoverInputTray, FieldId::vdmReverseCoverDefTray},
        {FieldId::wdmChapterTray, FieldId::vdmChapterDefTray1},
    };
    for (const auto& [target, source] : kCopies) {
        SetItemValue(context, target, GetItemValue(context, source));
    }
}

int RunBidiLibraryStep(DeviceQueryFlags flags, SettingsContext* context) {
    return context && context->work && context->image ? RunBidiQuery(flags, context) : 0;
}

void RecordBidiError(SettingsContext* context) {
    const DWORD code = GetLastError();
    if (context && ContextPolicyOf(context).bidiErrorToDriverApi && context->work &&
        context->work->driverApi) {
        context->work->driverApi->lastError = MapBidiError(code);
    }
}
