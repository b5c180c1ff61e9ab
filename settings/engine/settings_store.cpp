// The engine's face: a context's settings stored as the printer's defaults, and settings files
// restored into a context and saved from it.
#include "settings/engine/engine_context.h"

#include "platform/machine.h"
#include "settings/core/context_api.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/engine/public_devmode_internal.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/settings_files/settings_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

static_assert(kEngineFileOk == kSettingsFileReadOk && kEngineFileOtherKind == kSettingsFileHeaderMismatch &&
              kEngineFileUnreadable == kSettingsFileUnreadable &&
              kEngineFileLockedDiffer == kSettingsFileLockedDiffer);
static_assert(kEngineSettingsFileMaxBytes == kSettingsFileMaxBytes);

namespace {

// Characters of a text setting compared after a restore (the longest text field and more).
constexpr std::size_t kSettingTextChars = 1025;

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

// Whether the field holds the same setting in the two images: the same option (each read with
// the image's own orientation, which decides the pictures of some items), or the same text.
bool SameSetting(SettingsContext* context, const FieldDescriptor* d, SettingsImage* read,
                 std::int64_t* readOption, std::int64_t* nowOption) {
    const auto id = static_cast<std::uint16_t>(d->id);
    if (IsTextType(FieldTypeCode(d))) {
        std::vector<WCHAR> nowText(kSettingTextChars);
        std::vector<WCHAR> readText(kSettingTextChars);
        GetFieldText(context, d, nowText.data(), kSettingTextChars);
        {
            const pubdm::ImageScope file(context, read);
            GetFieldText(context, d, readText.data(), kSettingTextChars);
        }
        const bool same = nowText == readText;
        std::fill(nowText.begin(), nowText.end(), WCHAR{0});
        std::fill(readText.begin(), readText.end(), WCHAR{0});
        return same;
    }
    *nowOption = static_cast<std::int32_t>(GetItemOption(context, FieldIdOf(id)));
    const pubdm::ImageScope file(context, read);
    *readOption = static_cast<std::int32_t>(GetItemOption(context, FieldIdOf(id)));
    return *readOption == *nowOption;
}

// The items whose setting the file gave (the record) and the context no longer holds, in the
// model's order.
std::vector<EngineDroppedSetting> DroppedSettings(EngineContext* context,
                                                  const SettingsFileReadRecord& record) {
    std::vector<EngineDroppedSetting> dropped;
    SettingsContext* settings = SettingsOf(context);
    auto read = std::make_unique<SettingsImage>();
    if (record.image.size() > sizeof(SettingsImage)) {
        return dropped;
    }
    std::memcpy(read->bytes, record.image.data(), record.image.size());
    std::vector<std::uint16_t> given = record.fields;
    std::sort(given.begin(), given.end());
    for (const EngineItem* item = EngineFirstItem(context); item; item = EngineNextItem(context, item)) {
        const UiEntry* entry = EntryOf(item);
        const FieldDescriptor* d = FindField(settings, FieldIdOf(entry->itemId));
        std::int64_t fromFile = 0;
        std::int64_t now = 0;
        if (!d || !std::binary_search(given.begin(), given.end(), entry->itemId) ||
            SameSetting(settings, d, read.get(), &fromFile, &now)) {
            continue;
        }
        EngineItemState state;
        EngineDescribeItem(context, item, &state);
        EngineDroppedSetting setting{state.name, state.isText, "", ""};
        if (!state.isText) {
            setting.fromFile = EngineOptionName(item, fromFile);
            setting.now = EngineOptionName(item, now);
        }
        dropped.push_back(std::move(setting));
    }
    std::memset(read.get(), 0, sizeof(SettingsImage));
    return dropped;
}

// A save's failure: false, with the result when the caller asked for it.
bool SaveFailed(std::int32_t* result, std::int32_t code) {
    if (result) {
        *result = code;
    }
    return false;
}

// The result of a restore, and what it did not keep when asked; the record's copy of the
// settings is wiped.
std::int32_t RestoreResult(EngineContext* context, SettingsFileReadRecord& record,
                           std::vector<EngineDroppedSetting>* dropped) {
    const std::int32_t result = GetPresetLoadFlag(SettingsOf(context));
    if (dropped && result == kEngineFileOk && !record.image.empty()) {
        *dropped = DroppedSettings(context, record);
    }
    std::fill(record.image.begin(), record.image.end(), BYTE{0});
    return result;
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
    // The device area (installed options, trays) is stored whole, not only where it differs from the
    // settings the context started with: a context that takes the stored default devmode builds
    // no defaults for it and relies on printer data holding every value.
    int saved =
        SavePersistentSettings(context->printer, settings, PersistArea::kDevice, PersistFlags::kNoCompare);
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

std::int32_t EngineRestoreSettingsFile(EngineContext* context, LPCWSTR path,
                                       std::vector<EngineDroppedSetting>* dropped) {
    if (dropped) {
        dropped->clear();
    }
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !path) {
        return kEngineFileUnreadable;
    }
    SettingsFileReadRecord record;
    SettingsFileRestore(context->printer, path, kSettingsFileRead, settings, dropped ? &record : nullptr);
    return RestoreResult(context, record, dropped);
}

std::int32_t EngineRestoreSettingsBytes(EngineContext* context, std::string_view bytes,
                                        std::vector<EngineDroppedSetting>* dropped) {
    if (dropped) {
        dropped->clear();
    }
    SettingsContext* settings = SettingsOf(context);
    if (!settings) {
        return kEngineFileUnreadable;
    }
    SettingsFileReadRecord record;
    SettingsFileRestoreBytes(context->printer, bytes, kSettingsFileRead, settings,
                             dropped ? &record : nullptr);
    return RestoreResult(context, record, dropped);
}

bool EngineSaveSettingsFile(EngineContext* context, LPCWSTR path, std::int32_t* result) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !path) {
        return SaveFailed(result, kEngineFileUnreadable);
    }
    if (SettingsFileSave(context->printer, path, SettingsFileFlags::kWrite, settings)) {
        return true;
    }
    return SaveFailed(result, GetPresetLoadFlag(settings));
}

bool EngineSaveSettingsBytes(EngineContext* context, std::string_view existing, std::string* saved,
                             std::int32_t* result) {
    SettingsContext* settings = SettingsOf(context);
    if (saved) {
        saved->clear();
    }
    // Bytes that no settings file holds are refused by the save itself; these are not even copied.
    if (!settings || !saved || existing.size() > kEngineSettingsFileMaxBytes) {
        return SaveFailed(result, kEngineFileUnreadable);
    }
    saved->assign(existing);
    if (SettingsFileSaveBytes(context->printer, saved, kSettingsFileWrite, settings)) {
        return true;
    }
    return SaveFailed(result, GetPresetLoadFlag(settings));
}
