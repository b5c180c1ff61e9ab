// The printer's default section of the settings INI and its reconciliation with the locked default
// data and the context's default image.
#include "settings/engine/devmode_upgrade.h"

#include "platform/folder_security.h"
#include "settings/core/devmode.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/engine/public_devmode.h"
#include "settings/engine/validators.h"
#include "settings/store/persist/lock_data.h"
#include "settings/store/settings_files/settings_file_items.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The field whose key tells that the section is there.
// The ranges of the section beyond a settings file's fields, and the private fields revalidated
// with them.
struct FieldRange {
    std::uint16_t first;
    std::uint16_t last;
};
constexpr SettingsFileFieldRange kSectionRanges[] = {{10001, 10434}, {1453, 1543}};
constexpr FieldRange kRevalidatedRanges[] = {{35, 696}, {10001, 10434}, {1453, 1543}};
// Characters of the presence test's value.
constexpr DWORD kValueChars = 261;

// Bytes of a settings image in this build.
std::uint32_t ImageSize() {
    return std::min<std::uint32_t>(GetSettingsImageSize(), sizeof(SettingsImage));
}

// The section's name, the printer name followed by ".DefaultSection"; empty when it does not fit
// the printer-name slot (which holds it while the settings are read or written).
std::u16string DefaultSectionName(SettingsContext* context) {
    std::u16string name(PrinterNameOf(context));
    if (name.empty()) {
        return {};
    }
    name += kDefaultSectionSuffix;
    return name.size() < kNameChars ? name : std::u16string();
}

// Puts the section's name into the printer-name slot for the time of a settings-file loop, and
// the printer's name back afterwards.
class PrinterNameSlotHolds {
  public:
    PrinterNameSlotHolds(SettingsContext* context, const std::u16string& name)
        : slot_(context->work->printerName) {
        std::copy_n(slot_, kNameChars, kept_);
        std::fill_n(slot_, kNameChars, u'\0');
        name.copy(slot_, kNameChars - 1);
    }
    ~PrinterNameSlotHolds() { std::copy_n(kept_, kNameChars, slot_); }
    PrinterNameSlotHolds(const PrinterNameSlotHolds&) = delete;
    PrinterNameSlotHolds& operator=(const PrinterNameSlotHolds&) = delete;

  private:
    WCHAR* slot_;
    WCHAR kept_[kNameChars];
};

// The ranges of the section read through the profile functions.
void ReadSectionRanges(SettingsContext* context, LPCWSTR path, const std::u16string& section) {
    SettingsFileItemRanges(path, kSettingsFileLanguage | kSettingsFileRead, context, section.c_str(),
                           kSectionRanges);
}

// What the current image is around a refresh: its bytes, each field's change state and the
// context's modified word. One block; null when memory is short.
struct KeptCurrent {
    SettingsImage image;
    std::uint32_t modified;
    BYTE changeStates[kFieldCount];
};

KeptCurrent* KeepCurrent(SettingsContext* context) {
    auto* kept = static_cast<KeptCurrent*>(AllocZeroed(sizeof(KeptCurrent)));
    if (!kept) {
        return nullptr;
    }
    std::memcpy(kept->image.bytes, context->image->bytes, ImageSize());
    kept->modified = context->work->modified;
    const int rows = std::min<int>(context->dictionary->count, kFieldCount);
    for (int i = 0; i < rows; ++i) {
        kept->changeStates[i] = static_cast<BYTE>(context->dictionary->rows[i].flags & kFieldChangeMask);
    }
    return kept;
}

void RestoreCurrent(SettingsContext* context, KeptCurrent* kept) {
    std::memcpy(context->image->bytes, kept->image.bytes, ImageSize());
    context->work->modified = kept->modified;
    const int rows = std::min<int>(context->dictionary->count, kFieldCount);
    for (int i = 0; i < rows; ++i) {
        FieldDescriptor& row = context->dictionary->rows[i];
        SetRowFlags(context, &row, (row.flags & ~kFieldChangeMask) | kept->changeStates[i]);
    }
    FreeGlobal(kept);
}

bool HasDictionary(const SettingsContext* context) {
    return context && context->work && context->dictionary && context->dictionary->rows;
}

} // namespace

void RevalidateRange(SettingsContext* context, std::uint16_t first, std::uint16_t last) {
    if (!context) {
        return;
    }
    for (std::uint32_t id = first; id <= last; ++id) {
        const FieldDescriptor* d = FindField(context, FieldIdOf(static_cast<std::uint16_t>(id)));
        if (d) {
            CheckFieldValueEx(FieldIdOf(static_cast<std::uint16_t>(id)),
                              static_cast<std::uint32_t>(GetFieldValue(context, d)), context);
        }
    }
}

int LoadDefaultSection(SettingsContext* context) {
    if (!HasDictionary(context)) {
        return 0;
    }
    // The paths of the load all lie in the shared data folder, read from the registry once, and
    // the security of its folders is read once.
    const SharedDataDirOnce sharedDir;
    const gryn::FolderSecurityOnce folders;
    const std::u16string section = DefaultSectionName(context);
    const LPCWSTR key = FieldKeyName(context, FieldId::vdmMachineID);
    if (section.empty() || !key) {
        return 0;
    }
    const std::u16string path(IniPathOf(context));
    WCHAR value[kValueChars] = {};
    if (IniReadString(section.c_str(), key, u"", value, kValueChars, path.c_str()) == 0 || value[0] == 0) {
        return 0;
    }
    {
        PrinterNameSlotHolds holds(context, section);
        SettingsFileItems(context->printer, path.c_str(), SettingsFileFlags::kRead, context);
    }
    ReadSectionRanges(context, path.c_str(), section);
    return 1;
}

int SaveDefaultSection(SettingsContext* context) {
    if (!HasDictionary(context)) {
        return 0;
    }
    const std::u16string section = DefaultSectionName(context);
    if (section.empty()) {
        return 0;
    }
    // The settings INI and the transfer file lie in the shared data folder, read from the registry
    // once for the save, and the security of its folders is read once.
    const SharedDataDirOnce sharedDir;
    const gryn::FolderSecurityOnce folders;
    const std::u16string path(IniPathOf(context));
    // The item loop writes the printer-section ranges into the transfer file, and the section takes
    // the same ranges: their lines are built once when the settings did not change in between.
    SettingsFileRangeLinesShared shared;
    PrinterNameSlotHolds holds(context, section);
    SettingsFileItemsWithRanges(context->printer, path.c_str(), context, kSectionRanges);
    return 1;
}

int RefreshDefaultDevmode(SettingsContext* context) {
    if (!HasDictionary(context) || !context->image || !context->work->defaultImage) {
        return 0;
    }
    KeptCurrent* kept = KeepCurrent(context);
    if (!kept) {
        return 0;
    }
    SettingsImage* image = context->image;
    SettingsImage* defaults = context->work->defaultImage;
    // Without a default section the locked default data, revalidated, are the defaults. The
    // image keeps its own area bases, whatever the default image holds.
    if (!LoadDefaultSection(context)) {
        LoadLockDefaultData(context->printer, context);
        std::memcpy(image->bytes, defaults->bytes, ImageSize());
        DevmodeStampSizes(image);
        for (const FieldRange& range : kRevalidatedRanges) {
            RevalidateRange(context, range.first, range.last);
        }
    }
    // The public members of either source are stored text and blocks that anyone may have edited.
    RepairPublicMembers(image, context);
    std::memcpy(defaults->bytes, image->bytes, ImageSize());
    SaveLockDefaultData(context->printer, context);
    SaveDefaultSection(context);
    RestoreCurrent(context, kept);
    return 1;
}
