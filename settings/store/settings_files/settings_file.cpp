// Settings files restored into and saved from a context: the global mutex, the section of the
// printer's driver, the named-list entries written out in full and the settings derived again after
// a plain restore.
#include "settings/store/settings_files/settings_file.h"

#include "settings/core/context_policy.h"
#include "settings/store/settings_files/settings_file_internal.h"

#include "settings/core/devmode.h"
#include "settings/core/environment.h"
#include "settings/core/image.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/devmode_steps.h"
#include "settings/core/setting_predicates.h"
#include "settings/core/value_predicates.h"
#include "settings/model/change_propagation.h"
#include "settings/model/rule_eval.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/user/user_settings.h"
#include "settings/core/registry_access.h"
#include "names/field_dictionary.h"
#include "settings/core/public/fields.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

struct KeptSettings {
    SettingsImage image;
    std::uint32_t modified;
    std::uint32_t changeFlags;
    BYTE changeStates[kFieldCount];
};

namespace {

std::uint32_t ImageBytesOf() {
    return std::min<std::uint32_t>(GetSettingsImageSize(), sizeof(SettingsImage));
}

} // namespace

KeptSettings* KeepSettings(SettingsContext* context) {
    if (!context || !context->image || !context->work || !context->dictionary) {
        return nullptr;
    }
    auto* kept = static_cast<KeptSettings*>(AllocZeroed(sizeof(KeptSettings)));
    if (!kept) {
        return nullptr;
    }
    std::memcpy(kept->image.bytes, context->image->bytes, ImageBytesOf());
    kept->modified = context->work->modified;
    kept->changeFlags = context->work->changeFlags;
    const int rows = std::min<int>(context->dictionary->count, kFieldCount);
    for (int i = 0; i < rows; ++i) {
        kept->changeStates[i] = static_cast<BYTE>(context->dictionary->rows[i].flags & kFieldChangeMask);
    }
    return kept;
}

void PutBackSettings(SettingsContext* context, KeptSettings* kept) {
    if (!kept) {
        return;
    }
    std::memcpy(context->image->bytes, kept->image.bytes, ImageBytesOf());
    context->work->modified = kept->modified;
    context->work->changeFlags = kept->changeFlags;
    const int rows = std::min<int>(context->dictionary->count, kFieldCount);
    for (int i = 0; i < rows; ++i) {
        FieldDescriptor& row = context->dictionary->rows[i];
        SetRowFlags(context, &row, (row.flags & ~kFieldChangeMask) | kept->changeStates[i]);
    }
    ReleaseKeptSettings(kept);
}

void ReleaseKeptSettings(KeptSettings* kept) {
    FreeGlobal(kept);
}

namespace {

constexpr std::uint32_t kPlainRestoreBits = kSettingsFileRead | kSettingsFileNoPlainRules;
constexpr std::uint32_t kPlainSaveBits = kSettingsFileWrite | kSettingsFileNoPlainRules;
constexpr std::uint32_t kLayoutSaveBits = kPlainSaveBits | kSettingsFilePreset;
// The ranges of the authentication lines.
constexpr std::uint16_t kFirstVsdField = FieldNumber(FieldId::vdmServerLogCode);
constexpr std::uint16_t kLastVsdField = FieldNumber(FieldId::vdmLockDstResolutionBoth);
// The merge that derives the dependent settings after a plain restore.
constexpr DevmodeMergeFlags kRestoreMergeFlags =
    DevmodeMergeFlags::kNoStoredReload | DevmodeMergeFlags::kDevmode;
// Bits of dmFields: dmICMMethod, dmICMIntent, dmMediaType.
constexpr std::uint32_t kIcmMethodBit = 0x800000;
constexpr std::uint32_t kIcmIntentBit = 0x1000000;
constexpr std::uint32_t kMediaTypeBit = 0x2000000;
// The quality-set mode of the merge into the user's copy.
constexpr SettingsFileFlags kQualityMergeMode = SettingsFileFlags::kQuality;
// Characters of the "VstVersion" probe.
constexpr std::uint16_t kProbeChars = 261;
// The media-type fields and the custom media types.
constexpr FieldId kMediaTypeFields[kCustomMediaTypeFields] = {FieldId::dmMediaType,
                                                              FieldId::vdmMediaType,
                                                              FieldId::vdmCoverMediaType,
                                                              FieldId::vdmBackCoverMediaType,
                                                              FieldId::vdmMPInputMediaType,
                                                              FieldId::vdmChapterMediaType,
                                                              FieldId::vdmReverseCoverMediaType};
constexpr std::uint32_t kFirstCustomMediaType = 1025;
constexpr std::uint32_t kLastCustomMediaType = 1040;
constexpr int kSpecialWords = kSfFieldSpecialLast - kSfFieldSpecialFirst + 1;

bool HasOnly(std::uint32_t flags, std::uint32_t bits) {
    return (flags & ~bits) == 0;
}

// The global mutex held for the life of the object.
class GlobalMutexHeld {
  public:
    explicit GlobalMutexHeld(const SettingsContext* context) : context_(context) {
        EnterGlobalMutex(context);
    }
    ~GlobalMutexHeld() { LeaveGlobalMutex(context_); }
    GlobalMutexHeld(const GlobalMutexHeld&) = delete;
    GlobalMutexHeld& operator=(const GlobalMutexHeld&) = delete;

  private:
    const SettingsContext* context_;
};

bool IsUsable(const SettingsContext* context) {
    return context && context->work && context->dictionary && context->dictionary->rows && context->image;
}

// Whether the file's section named after the driver holds "VstVersion"; a damaged section counts
// as holding it, so that the read of that section refuses the file.
bool DriverSectionHoldsVersion(const SettingsFileText& file, const std::u16string& driverName) {
    std::u16string section(driverName);
    EscapeIniBrackets(section.data());
    bool damaged = false;
    const char* body = file.Section(section.c_str(), &damaged);
    if (!body) {
        return damaged;
    }
    WCHAR value[kProbeChars] = {};
    std::uint32_t cursor = 0;
    GetIniTextString(u"VstVersion", u"*", value, kProbeChars, body, &cursor);
    return std::u16string_view(value) != u"*";
}

// What a plain restore keeps of the context: the OS kind and the special words.
struct PlainKept {
    std::uint64_t osKind;
    std::uint64_t special[kSpecialWords];
};

PlainKept KeepPlain(const SettingsContext* context) {
    PlainKept kept{};
    kept.osKind = GetItemValue(context, FieldId::vdmOSKind);
    for (int i = 0; i < kSpecialWords; ++i) {
        kept.special[i] =
            GetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(kSfFieldSpecialFirst + i)));
    }
    return kept;
}

// The named-list entries that the restored settings select are stored into their lists.
void StoreSelectedListEntries(SettingsContext* context) {
    if (const int out = GetOutputPaperSizeIndex(context); out != -1) {
        SaveUserSize(context, out);
        ItemsToUserSize(context, out);
    }
    if (const int in = GetPaperSizeIndex(context); in != -1) {
        SrcItemsToUserSize(context, in);
        UserSizeToItems(context, in);
        SaveUserSize(context, in);
    }
    const int stamps = StampCount(context);
    if (int stamp = GetWatermarkIdIfSelected(context); stamp != -1 && stamps >= 0) {
        if (stamp >= stamps) {
            stamp = stamps;
            SetItemValue(context, FieldId::vdmWmID, static_cast<std::uint64_t>(stamp));
        }
        SaveStamp(context, stamp);
    }
}

// The colour-matching and media-type members follow the OS kind the context had.
void ApplyOsKind(SettingsContext* context, std::uint64_t osKind) {
    std::uint64_t fields = GetItemValue(context, FieldId::dmFields);
    if (osKind == 0 || osKind == 1) {
        SetItemValue(context, FieldId::dmICMMethod, 1);
        SetItemValue(context, FieldId::dmICMIntent, 1);
        fields &= ~std::uint64_t{kIcmMethodBit | kIcmIntentBit};
        SetItemValue(context, FieldId::vdmColorMatching, 0);
        SetItemOption(context, FieldId::vdmICMType,
                      static_cast<std::uint32_t>(GetNodeDefaultValue(FieldId::vdmICMType, context)));
        SetItemOption(context, FieldId::vdmICMIntent,
                      static_cast<std::uint32_t>(GetNodeDefaultValue(FieldId::vdmICMIntent, context)));
    }
    fields =
        (osKind == 0 || osKind == 3) ? (fields | kMediaTypeBit) : (fields & ~std::uint64_t{kMediaTypeBit});
    SetItemValue(context, FieldId::dmFields, fields);
    SetItemValue(context, FieldId::vdmOSKind, osKind);
}

// The settings derived again after a plain restore that read the file.
void DeriveAfterPlainRestore(SettingsContext* context, const PlainKept& kept) {
    for (int i = 0; i < kSpecialWords; ++i) {
        SetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(kSfFieldSpecialFirst + i)),
                     kept.special[i]);
    }
    StoreSelectedListEntries(context);
    ApplyOsKind(context, kept.osKind);
    if (const int macro = GetUserMacroIndex(context); macro != -1) {
        SaveQualityByIndex(context, macro);
    }
    SetItemValue(context, FieldId::vdmPresetNo, kPresetNoneValue);
    // The UI mode and the adjust mode stay out of the locale defaults and the merge.
    const bool uiModeChange = GetItemValue(context, FieldId::vdmUIModeChange) == 1;
    if (uiModeChange) {
        SetItemValue(context, FieldId::vdmUIModeChange, 0);
    }
    ApplyLocaleDefaults(context);
    const bool adjustMode = ContextPolicyOf(context).restoreClearsAdjustMode &&
                            GetItemValue(context, FieldId::vdmAdjustMode) == 1;
    if (adjustMode) {
        SetItemValue(context, FieldId::vdmAdjustMode, 0);
    }
    GetDevmodeSteps().merge(context, nullptr, 0, kRestoreMergeFlags);
    if (adjustMode) {
        SetItemValue(context, FieldId::vdmAdjustMode, 1);
    }
    SendFeatureEvent11(context);
    if (uiModeChange) {
        SetItemValue(context, FieldId::vdmUIModeChange, 1);
    }
}

// A quality set of another file kind is merged into the user's copy of the set.
void MergeIntoUserCopy(LPCWSTR path, SettingsContext* context) {
    WCHAR copy[kPathChars] = {};
    if (UserSettingsPath(copy, path, kPathChars, context) && copy[0] != 0) {
        MergeUserSettingsFile(copy, path, kQualityMergeMode, context);
    }
}

// Loads the named-list entries that the settings point to, so that the file holds their values.
void LoadSelectedListEntries(SettingsContext* context) {
    if (const int in = GetPaperSizeIndex(context); in != -1) {
        LoadSrcUserSize(context, in);
    }
    if (const int out = GetOutputPaperSizeIndex(context); out != -1) {
        LoadUserSize(context, out);
    }
    if (const int stamp = GetWatermarkIdIfSelected(context); stamp != -1) {
        LoadStamp(context, stamp);
    }
    if (const int macro = GetUserMacroIndex(context); macro != -1) {
        LoadQualityByIndex(context, macro);
    }
    SendFeatureEvent12(context);
    GetDevmodeSteps().afterMerge(GetSettingsImage(context), context, MergeRecalcKind::kSettingsFile);
}

// Whether the file that a plain save would write (the bytes of one held in memory when given) is
// there and no settings file's text: larger than a settings file, with a zero byte, or unreadable.
// Such a file is not written: the lock and authentication lines go into the section that the item
// loop wrote, found in the file read back as a settings file, and would take its place. A path
// without a drive is left to the loop, which refuses it.
bool IsNoSettingsFileText(LPCWSTR path, const std::string* bytes) {
    if (bytes) {
        return !SettingsFileText(std::string_view(*bytes)).ok();
    }
    return path && path[0] != 0 && path[1] == u':' && !SettingsFileText(path).ok();
}

// The save of SettingsFileWrite into the section of the given name (null: the one the printer-name
// slot names), of the file at path or, when given, of the bytes of a file held in memory. The
// named-list entries are loaded while the slot still names the printer, whose lists they are; the
// slot holds the section's name only while the section is written.
int WriteSection(HANDLE printer, LPCWSTR path, std::string* bytes, std::uint32_t flags,
                 SettingsContext* context, const std::u16string* section) {
    const GlobalMutexHeld mutex(context);
    const std::uint32_t writeFlags = (flags & ~kSettingsFileRead) | kSettingsFileWrite;
    if (writeFlags == kSettingsFileWrite && IsNoSettingsFileText(path, bytes)) {
        SetPresetLoadFlag(context, kSettingsFileUnreadable);
        return 0;
    }
    KeptSettings* kept = nullptr;
    if (HasOnly(flags, kLayoutSaveBits)) {
        kept = KeepSettings(context);
        if (!kept) {
            return 0;
        }
        LoadSelectedListEntries(context);
    }
    int answer = 0;
    std::int32_t result = kSettingsFileReadOk;
    {
        PrinterNameOf(context);
        std::optional<PrinterNameSlotHolds> slot;
        if (section) {
            slot.emplace(context, *section);
        }
        answer = bytes ? SettingsFileItemsIntoBytes(printer, writeFlags, context, bytes)
                       : SettingsFileItems(printer, path, AsSettingsFileFlags(writeFlags), context);
        result = GetPresetLoadFlag(context);
        answer &= SettingsFileVsdItemsWithText(path, writeFlags, context, kFirstVsdField, kLastVsdField,
                                               nullptr, bytes);
    }
    if (kept) {
        PutBackSettings(context, kept);
    }
    SetPresetLoadFlag(context, result);
    return answer;
}

} // namespace

int SettingsFileRestore(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context,
                        SettingsFileReadRecord* record) {
    return SettingsFileRestoreWithText(printer, path, flags, context, nullptr, record);
}

int SettingsFileRestoreBytes(HANDLE printer, std::string_view bytes, std::uint32_t flags,
                             SettingsContext* context, SettingsFileReadRecord* record) {
    const SettingsFileText text(bytes);
    return SettingsFileRestoreWithText(printer, nullptr, flags, context, &text, record);
}

int SettingsFileRestoreWithText(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context,
                                const SettingsFileText* loaded, SettingsFileReadRecord* record) {
    if (record) {
        record->fields.clear();
        record->image.clear();
    }
    if (!IsUsable(context) || (!path && !loaded)) {
        return 0;
    }
    const GlobalMutexHeld mutex(context);
    const bool plain = HasOnly(flags, kPlainRestoreBits);
    const std::u16string driverName(DriverNameOf(context));
    PrinterNameOf(context);
    // A plain restore reads the section of the printer's driver when the file has one. The file's
    // text, read for that look, serves the item loop too.
    std::optional<SettingsFileText> own;
    const SettingsFileText* text = loaded;
    std::optional<PrinterNameSlotHolds> slot;
    if (plain || (flags & kSettingsFileDriverSection)) {
        if (!text) {
            text = &own.emplace(path);
        }
        if (DriverSectionHoldsVersion(*text, driverName)) {
            slot.emplace(context, driverName);
        }
    }
    const PlainKept kept = KeepPlain(context);
    const std::uint32_t readFlags = (flags & ~kSettingsFileWrite) | kSettingsFileRead;
    int answer = SettingsFileItemsWithText(printer, path, readFlags, context, text,
                                           record ? &record->fields : nullptr);
    const std::int32_t result = GetPresetLoadFlag(context);
    const bool fieldsRead = result == kSettingsFileReadOk;
    if (record && fieldsRead) {
        record->image.assign(context->image->bytes, context->image->bytes + ImageBytesOf());
    } else if (record) {
        record->fields.clear();
    }
    // A file's public members are text anyone may have written: those the driver does not offer
    // fall back before anything is derived from them.
    if (fieldsRead) {
        GetDevmodeSteps().repairPublicMembers(context->image, context);
    }
    const int vsd = fieldsRead ? SettingsFileVsdItemsWithText(path, readFlags, context, kFirstVsdField,
                                                              kLastVsdField, text)
                               : 1;
    if (answer == 1 && !vsd) {
        answer = 0;
    }
    // The file's section is read: the named lists, the locale and the merge work for the printer.
    slot.reset();
    if (answer == 1 && result == kSettingsFileHeaderMismatch && (flags & kSettingsFileQuality) && path) {
        MergeIntoUserCopy(path, context);
    }
    // A file that was refused leaves the settings as they were; one that was read is carried to
    // the settings that depend on it.
    if (plain && fieldsRead) {
        DeriveAfterPlainRestore(context, kept);
    }
    SetPresetLoadFlag(context, result);
    return answer;
}

namespace {

// SettingsFileSave into the file at path, or into the bytes of a file held in memory when given.
int SaveInto(HANDLE printer, LPCWSTR path, std::string* bytes, std::uint32_t flags,
             SettingsContext* context) {
    if (!IsUsable(context)) {
        return 0;
    }
    const bool customMedia = IsCustomMediaActive(context) &&
                             (flags == 0 || (flags & kSettingsFileLanguageSave)) &&
                             GetItemValue(context, FieldId::vdmHidden2Func21) == 0;
    CustomMediaTypesKept media{};
    if (customMedia && !SubstituteCustomMediaTypes(context, &media)) {
        return 0;
    }
    int answer = 0;
    if (flags & kSettingsFileLanguageSave) {
        const std::u16string language(LanguageCodeOf(context));
        answer = WriteSection(printer, path, bytes, flags & ~kSettingsFileLanguageSave, context, &language);
    } else if (HasOnly(flags, kPlainSaveBits)) {
        const std::u16string driverName(DriverNameOf(context));
        answer = WriteSection(printer, path, bytes, flags, context, &driverName);
    } else {
        answer = WriteSection(printer, path, bytes, flags, context, nullptr);
    }
    if (customMedia) {
        RestoreCustomMediaTypes(context, &media);
    }
    return answer;
}

} // namespace

int SettingsFileSave(HANDLE printer, LPCWSTR path, SettingsFileFlags flags, SettingsContext* context) {
    return SaveInto(printer, path, nullptr, SettingsFileBits(flags), context);
}

int SettingsFileSaveBytes(HANDLE printer, std::string* bytes, std::uint32_t flags, SettingsContext* context) {
    return bytes ? SaveInto(printer, nullptr, bytes, flags, context) : 0;
}

int SettingsFileWrite(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context) {
    return IsUsable(context) ? WriteSection(printer, path, nullptr, flags, context, nullptr) : 0;
}

int SubstituteCustomMediaTypes(SettingsContext* context, CustomMediaTypesKept* kept) {
    if (!context || !kept) {
        return 0;
    }
    for (int i = 0; i < kCustomMediaTypeFields; ++i) {
        const auto value = static_cast<std::uint32_t>(GetItemValue(context, kMediaTypeFields[i]));
        kept->values[i] = value;
        kept->substituted[i] = value >= kFirstCustomMediaType && value <= kLastCustomMediaType;
        if (kept->substituted[i]) {
            SetItemOption(context, kMediaTypeFields[i], 1);
        }
    }
    return 1;
}

void RestoreCustomMediaTypes(SettingsContext* context, const CustomMediaTypesKept* kept) {
    if (!context || !kept) {
        return;
    }
    for (int i = 0; i < kCustomMediaTypeFields; ++i) {
        if (kept->substituted[i]) {
            SetItemValue(context, kMediaTypeFields[i], kept->values[i]);
        }
    }
}
