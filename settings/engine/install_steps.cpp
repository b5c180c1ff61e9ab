// The services of the user-interface library's install code: driver record numbers, the user's
// and the help file's languages, the job-path save and the release of the global mutex around a
// wait for another program.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "platform/winbase.h"
#include "platform/winlocale.h"
#include "platform/winspool.h"
#include "platform/winsync.h"
#include "settings/core/context.h"
#include "settings/core/environment.h"
#include "settings/core/locale.h"
#include "settings/core/static_tables.h"
#include "settings/store/persist/persistent_settings.h"

namespace {
// More levels than any caller nests: the release stops there.
constexpr int kMaxMutexLevels = 64;
constexpr std::uint16_t kLanguageTableEnd = 0xFFFF;
// The help file name of printer data is read into 2050 bytes.
constexpr std::size_t kHelpFileNameChars = 1025;
} // namespace

std::uint64_t DriverRecordNumber(const SettingsContext* context, EngineDriverSlot slot) {
    const int number = DriverSlotNumber(slot);
    if (!context || !context->driverRecord || number < 0 || number >= kDriverRecordSlots) {
        return 0;
    }
    return context->driverRecord->slot[number];
}

std::uint16_t UserLanguageIndex() {
    const LCID locale = GetUserDefaultLCID();
    const std::uint16_t primary = locale & 0x3FF;
    const std::uint16_t sublanguage = (locale >> 10) & 0x3F;
    for (const LanguageEntry* row = GetLanguageTable(); row->id != kLanguageTableEnd; ++row) {
        if (row->primary == primary &&
            (sublanguage == 0 || row->sublanguage == 0 || row->sublanguage == sublanguage)) {
            return row->id;
        }
    }
    return 0xFFFF;
}

std::uint16_t LookupLanguageEntry(std::uint16_t languageIndex) {
    return FindLanguageEntry(languageIndex, nullptr);
}

LPCWSTR LanguageCodeOfHelpFileData(HANDLE printer) {
    WCHAR name[kHelpFileNameChars] = {};
    DWORD type = 0;
    DWORD needed = 0;
    // The last character stays the terminator whatever the data holds.
    if (!printer ||
        GetPrinterDataW(printer, u"HelpFileName", &type, reinterpret_cast<LPBYTE>(name),
                        sizeof(name) - sizeof(WCHAR), &needed) != ERROR_SUCCESS ||
        type != REG_SZ || name[0] == 0) {
        return u"us";
    }
    return LanguageCodeFromFileName(name);
}

int SavePersistentSettingsOfContext(SettingsContext* context) {
    return context ? SavePersistentSettingsAll(context->printer, context) : 0;
}

int ReleaseGlobalMutexWholly() {
    // Another handle of the same named mutex: ownership belongs to the mutex, not the handle.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kGlobalMutexName);
    if (!mutex) {
        return 0;
    }
    int levels = 0;
    while (levels < kMaxMutexLevels && ReleaseMutex(mutex)) {
        ++levels;
    }
    CloseHandle(mutex);
    return levels;
}

void RetakeGlobalMutex(int levels) {
    if (levels <= 0) {
        return;
    }
    HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kGlobalMutexName);
    if (!mutex) {
        return;
    }
    for (int i = 0; i < levels; ++i) {
        WaitForSingleObject(mutex, INFINITE);
    }
    CloseHandle(mutex);
}
