// The engine's face: a context's settings stored as the printer's defaults, and settings files
// restored into a context and saved from it.
#include "settings/engine/engine_face_internal.h"

#include "platform/machine.h"
#include "settings/core/context_api.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/settings_files/settings_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

static_assert(kEngineFileOk == kSettingsFileReadOk && kEngineFileOtherKind == kSettingsFileHeaderMismatch &&
              kEngineFileUnreadable == kSettingsFileUnreadable &&
              kEngineFileLockedDiffer == kSettingsFileLockedDiffer);
static_assert(kEngineSettingsFileMaxBytes == kSettingsFileMaxBytes);

namespace {

// The printer's name as the spooler has it; empty when it cannot be read.
std::u16string PrinterNameOf(HANDLE printer) {
    LPWSTR name = GetPrinterNameOf(printer);
    std::u16string copy = name ? std::u16string(name) : std::u16string();
    FreeGlobal(name);
    return copy;
}

// The context's devmode (public and private part) without the secrets of the context: what may be
// shown to every user of the printer.
std::string DevmodeWithoutSecrets(SettingsContext* context) {
    std::vector<BYTE> copy(sizeof(SettingsImage));
    std::memcpy(copy.data(), ImageBytes(GetSettingsImage(context)),
                std::min<std::size_t>(copy.size(), GetSettingsImageSize()));
    ClearSecretPlaces(context, reinterpret_cast<SettingsImage*>(copy.data()));
    std::string devmode(reinterpret_cast<const char*>(copy.data()), GetDevmodeSize());
    std::fill(copy.begin(), copy.end(), BYTE{0});
    return devmode;
}

// Stores the context's devmode as the printer's default devmode (the spooler's store), without
// the secrets of the context: every user of the printer may read it.
bool StoreDefaultDevmode(SettingsContext* context, const std::u16string& printerName) {
    std::string devmode = DevmodeWithoutSecrets(context);
    const bool stored = gryn::machine::SetPrinterDefaultDevmode(printerName, devmode);
    std::fill(devmode.begin(), devmode.end(), '\0');
    return stored;
}

} // namespace

bool EngineStoreAsPrinterDefaults(EngineContext* context) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !GetSettingsImage(settings)) {
        return false;
    }
    const std::u16string printerName = PrinterNameOf(context->printer);
    // One unit of stored settings under the global mutex: printer data, settings INI and default
    // devmode reach their stores together or not at all.
    StoredSettingsUnit unit(settings);
    // Area 2 (installed options, trays) is stored whole, not only where it differs from the
    // settings the context started with: a context that takes the stored default devmode builds
    // no defaults for it and relies on printer data holding every value.
    int saved = SavePersistentSettings(context->printer, settings, 2, kPersistNoCompare);
    saved &= SavePersistentSettingsAll(context->printer, settings);
    const bool stored = saved != 0 && !printerName.empty() && StoreDefaultDevmode(settings, printerName);
    return unit.End(stored) && stored;
}

bool EngineContextDevmode(EngineContext* context, std::string* bytes) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !GetSettingsImage(settings) || !bytes) {
        return false;
    }
    *bytes = DevmodeWithoutSecrets(settings);
    return true;
}

std::int32_t EngineRestoreSettingsFile(EngineContext* context, LPCWSTR path) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !path) {
        return kEngineFileUnreadable;
    }
    SettingsFileRestore(context->printer, path, kSettingsFileRead, settings);
    return GetPresetLoadFlag(settings);
}

std::int32_t EngineRestoreSettingsBytes(EngineContext* context, std::string_view bytes) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings) {
        return kEngineFileUnreadable;
    }
    SettingsFileRestoreBytes(context->printer, bytes, kSettingsFileRead, settings);
    return GetPresetLoadFlag(settings);
}

bool EngineSaveSettingsFile(EngineContext* context, LPCWSTR path, std::int32_t* result) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !path) {
        if (result) {
            *result = kEngineFileUnreadable;
        }
        return false;
    }
    if (SettingsFileSave(context->printer, path, kSettingsFileWrite, settings)) {
        return true;
    }
    if (result) {
        *result = GetPresetLoadFlag(settings);
    }
    return false;
}
