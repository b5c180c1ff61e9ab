// The walks of the persistent settings over the field dictionary (load and save of an area), the
// grouped values and the store of one field.
#include "settings/store/persist/persist_internal.h"
#include "settings/store/persist/persistent_settings.h"

#include "platform/store_reads.h"
#include "settings/core/context_api.h"
#include "settings/core/environment.h"
#include "settings/core/feature_bits.h"
#include "settings/core/hook_list.h"
#include "settings/core/paths.h"
#include "settings/core/setting_locks.h"
#include "settings/core/static_tables.h"
#include "settings/store/device/custom_media.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/persist/lock_data.h"
#include "settings/store/user/user_information.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <string>

namespace {

// Dictionary positions the load walk passes over: the public devmode fields, and the private
// header and work bytes 697-722.
constexpr int kFirstLoadPosition = 34;
constexpr int kFirstSkippedPosition = 696;
constexpr int kLastSkippedPosition = 721;

constexpr std::uint16_t kFirstSpecialId = FieldNumber(FieldId::wdmSpecial1); // wdmSpecial1-16
constexpr std::uint16_t kLastSpecialId = FieldNumber(FieldId::wdmSpecial16);
constexpr std::uint16_t kFirstSpecialFuncId =
    FieldNumber(FieldId::wdmSpecial1Func0); // wdmSpecial1Func0 ... wdmSpecial2Func7
constexpr std::uint16_t kLastSpecialFuncId = FieldNumber(FieldId::wdmSpecial2Func7);
constexpr std::uint16_t kFirstLockInfoId = FieldNumber(FieldId::wdmLock000Info); // wdmLock000Info-015Info
constexpr std::uint16_t kLastLockInfoId = FieldNumber(FieldId::wdmLock015Info);
constexpr std::uint16_t kFirstCustomFuncId = FieldNumber(FieldId::wdmCustomFunc0); // wdmCustomFunc0-31
constexpr std::uint16_t kLastCustomFuncId = FieldNumber(FieldId::wdmCustomFunc31);
constexpr std::uint16_t kFirstChapterId =
    FieldNumber(FieldId::wdmChapterNum); // the chapter module's own stored fields
constexpr std::uint16_t kLastChapterId = FieldNumber(FieldId::wdmChapterUseTray8);
// The command that makes the setting-lock module fill the lock-information fields.
constexpr std::uint16_t kInitLockInfoCommand = 312;
// Field group of the font tables, which are stored by their own code.
constexpr int kFontTableGroup = 2;
// Storage class argument of LoadFieldRange that reads printer data.
constexpr int kGroupInPrinterData = 2;
constexpr int kGroupInIni = 1;

// The grouped values of printer data.
struct StoredGroup {
    std::uint16_t first;
    std::uint16_t last;
    std::uint32_t typeCode;
    const WCHAR* name;
};
constexpr StoredGroup kLockGroups[] = {
    {10386, 10417, kTypeUnsigned32B, u"vdmLockInfo"},
    {10418, 10425, kTypeUnsigned8, u"vdmLock000InfoBit"},
    {10426, 10433, kTypeUnsigned8, u"vdmLock001InfoBit"},
};

const StoredGroup* LockGroupOf(std::uint16_t id) {
    for (const StoredGroup& group : kLockGroups) {
        if (id >= group.first && id <= group.last) {
            return &group;
        }
    }
    return nullptr;
}

bool InRange(std::uint64_t id, std::uint16_t first, std::uint16_t last) {
    return id >= first && id <= last;
}

// The stored areas are the image's areas of the same numbers.
static_assert(static_cast<int>(PersistArea::kDevmode) == kAreaDevmode &&
              static_cast<int>(PersistArea::kDevice) == kArea2 &&
              static_cast<int>(PersistArea::kWork) == kArea3);

// Whether a row of the image's area (FieldAreaOf) lies in the stored area.
bool IsRowOfArea(std::uint32_t rowArea, PersistArea area) {
    return static_cast<std::int64_t>(rowArea) == static_cast<std::int64_t>(area);
}

// Whether the chapter module is plugged into the context's hook list (else the library's table).
bool ChapterModulePlugged(const SettingsContext* context) {
    const HookList* list = context->work->hookList;
    const FeatureModule* rows =
        list && list->rows && list->count > kModuleChapters ? list->rows : GetFeatureModules(nullptr);
    return rows[kModuleChapters].OnEvent && rows[kModuleChapters].OnEvent != IgnoreModuleEvent;
}

// Mode kModuleRows of the walks: a row that a feature module keeps is skipped (true); every other row is
// stored in the settings INI under its field name from then on. While the chapter module is not
// plugged in, the rows it would keep (all but its own 996-1009) are kept as it would keep them.
bool ModuleKeepsRow(SettingsContext* context, FeatureEvent event, PersistFlags mode, FieldDescriptor* row) {
    StoredFieldEvent record{mode, row, 0};
    SendFeatureEvent(context, event, &record);
    if (record.answer == 1 ||
        (!ChapterModulePlugged(context) && !InRange(row->id, kFirstChapterId, kLastChapterId))) {
        return true;
    }
    row->storageClass = kStoredIni;
    row->key = row->side ? row->side->name : nullptr;
    return false;
}

// Settings INI values are loaded unless the context is of creation mode
// CreateFlags::kModeWithoutStoredSettings or of a kind that keeps the defaults.
bool MayLoadIni(const SettingsContext* context) {
    constexpr ContextKind kKeepDefaultsKinds =
        ContextKind::kDeviceCaps | ContextKind::kDocumentProperties | ContextKind::kRenderingRequest;
    return context->work->mode != CreateFlags::kModeWithoutStoredSettings &&
           !HasAnyFlag(context->work->kind, kKeepDefaultsKinds);
}

struct LoadWalk {
    HANDLE printer;
    SettingsContext* context;
    PersistArea area;
    PersistFlags mode;
    CommonDriverApi* block;
    std::u16string iniPath;
    bool mayLoadIni;
    const IniSectionSnapshot* snapshot;
    FieldDescriptor* actionRow = nullptr;
    std::uint32_t specials = 0;
    bool readUserInformation = false;
};

// A row of area 0 or 2 stored in printer data: the lock groups, or the field's own value.
void LoadPrinterDataRow(LoadWalk& w, FieldDescriptor* row) {
    const auto id = static_cast<std::uint16_t>(row->id);
    if (const StoredGroup* group = LockGroupOf(id)) {
        if (id == group->first) {
            LoadFieldRange(w.printer, w.context, row, kGroupInPrinterData, group->typeCode, group->name,
                           group->first, group->last);
        }
        return;
    }
    ReadFieldFromPrinterData(w.printer, w.context, row, w.mode, w.block);
}

void LoadRow(LoadWalk& w, FieldDescriptor* row) {
    if (w.mode == PersistFlags::kModuleRows &&
        ModuleKeepsRow(w.context, FeatureEvent::kLoadStoredField, w.mode, row)) {
        return;
    }
    const std::uint32_t area = FieldAreaOf(row);
    if (w.area != PersistArea::kAll && !IsRowOfArea(area, w.area)) {
        return;
    }
    const auto id = static_cast<std::uint16_t>(row->id);
    if (InRange(id, kFirstSpecialId, kLastSpecialId)) {
        // The switches that the driver's feature mask turns on come from the user information file.
        if (area == kArea3 && FeatureBit(w.specials)) {
            w.readUserInformation = true;
        }
        ++w.specials;
        return;
    }
    if (InRange(id, kFirstLockInfoId, kLastLockInfoId)) {
        if (id == kFirstLockInfoId) {
            SendFeatureCommand(w.context, kInitLockInfoCommand);
        }
        return;
    }
    if (InRange(id, kFirstSpecialFuncId, kLastSpecialFuncId)) {
        SetFieldValue(w.context, row, static_cast<std::uint64_t>(FeatureBit(id - kFirstSpecialFuncId)));
        return;
    }
    if (area == kAreaDevmode || area == kArea3) {
        if (row->storageClass != kStoredIni || !w.mayLoadIni) {
            return;
        }
        if (InRange(id, kFieldActionFirst, kFieldActionLast)) {
            w.actionRow = id == kFieldActionFirst ? row : w.actionRow;
            return;
        }
        ReadFieldFromIniWith(w.context, row, w.iniPath.c_str(), nullptr, nullptr, w.snapshot);
        return;
    }
    // With custom media active its rows are read as one block in printer data at the first of
    // them; the rows themselves carry no key of their own.
    if (InRange(id, kFirstCustomMediaId, kLastCustomMediaId) && IsCustomMediaActive(w.context)) {
        if (id == kFirstCustomMediaId) {
            LoadCustomMedia(w.printer, w.context);
        }
        return;
    }
    if (row->storageClass == kStoredPrinterData) {
        LoadPrinterDataRow(w, row);
    } else if (row->storageClass == kStoredIni && w.mayLoadIni) {
        ReadFieldFromIniWith(w.context, row, w.iniPath.c_str(), nullptr, nullptr, w.snapshot);
    }
}

// The steps after the load walk: the action group, the chapter event, the locked defaults and the
// user information file.
void FinishLoad(LoadWalk& w) {
    if (w.actionRow) {
        // The group and its members are keys of the section the walk read once.
        LoadFieldRangeWith(w.printer, w.context, w.actionRow, kGroupInIni, kActionGroupType, kActionGroupName,
                           kFieldActionFirst, kFieldActionLast, w.snapshot);
    }
    StoredAreaEvent done{w.area, w.mode};
    SendFeatureEvent(w.context, FeatureEvent::kStoredSettingsLoaded, &done);
    if (IsDefaultLocked(w.context)) {
        LoadLockDefaultData(w.printer, w.context);
    }
    if (w.readUserInformation) {
        LoadUserInformationFile(w.context);
        LoadDriverSettingsFlag(w.context);
    }
}

struct SaveWalk {
    HANDLE printer;
    SettingsContext* context;
    PersistArea area;
    PersistFlags flags;
    PersistFlags mode;
    std::u16string iniPath;
    const IniSectionSnapshot* snapshot;
    FieldDescriptor* actionRow = nullptr;
    bool ok = true;
};

// The filters of the save mode (steps before the area test).
bool SaveModeSkips(SaveWalk& w, FieldDescriptor* row) {
    if (HasAnyFlag(w.mode, PersistFlags::kCustomFunctions) &&
        !InRange(row->id, kFirstCustomFuncId, kLastCustomFuncId)) {
        return true;
    }
    if (HasAnyFlag(w.mode, PersistFlags::kPrinterSection)) {
        if (!CheckPrinterSectionItem(row) && !IsCustomMediaItem(w.context, row)) {
            return true;
        }
        // With custom media active its printer data rows are stored as one block.
        if (IsCustomMediaItem(w.context, row) && row->storageClass != kStoredIni) {
            return true;
        }
    }
    return w.mode == PersistFlags::kModuleRows &&
           ModuleKeepsRow(w.context, FeatureEvent::kSaveStoredField, w.mode, row);
}

void SaveRow(SaveWalk& w, FieldDescriptor* row) {
    if (SaveModeSkips(w, row)) {
        return;
    }
    const auto id = static_cast<std::uint16_t>(row->id);
    if (!IsRowOfArea(FieldAreaOf(row), w.area) || IsFieldInGroup(kFontTableGroup, id)) {
        return;
    }
    if (const StoredGroup* group = LockGroupOf(id)) {
        if (id == group->first && !SaveFieldRange(w.printer, w.context, row, group->typeCode, group->name)) {
            w.ok = false;
        }
        return;
    }
    // The user-code switches of a printer on a print server that keeps no log code stay as they are.
    if ((id == FieldNumber(FieldId::vdmLogCodeUse) || id == FieldNumber(FieldId::vdmLogCode)) &&
        IsRemotePrinter(w.context) && GetItemValue(w.context, FieldId::vdmServerLogCode) == 0) {
        return;
    }
    // Only what changed since the image was saved goes to printer data.
    if (w.context->work->mode == CreateFlags::kModeFull && w.area == PersistArea::kDevice &&
        w.context->work->savedImage && !HasAnyFlag(w.flags, PersistFlags::kNoCompare) &&
        FieldEqualsSaved(w.context, row)) {
        return;
    }
    if (InRange(id, kFieldActionFirst, kFieldActionLast)) {
        w.actionRow = id == kFieldActionFirst ? row : w.actionRow;
        return;
    }
    // Printer data and the settings INI are readable by every user of the printer: passwords,
    // authentication secrets and user codes are never stored there in the clear.
    if (!IsNotSecretItem(id)) {
        return;
    }
    if (!StoreField(w.printer, w.context, row, w.iniPath.c_str(), w.snapshot)) {
        w.ok = false;
    }
}

// Whether the id lies in the ranges of the printer-section items or the custom media rows: rows
// outside them are never saved with the printer section (SaveModeSkips).
bool MayBePrinterSectionRow(std::uint64_t id) {
    return (id >= kFirstPrinterSectionId && id <= kLastPrinterSectionId) ||
           (id >= kFirstCustomMediaId && id <= kLastCustomMediaId);
}

bool HasDictionaryAndImage(const SettingsContext* context) {
    return context && context->work && context->dictionary && context->dictionary->rows && context->image;
}

} // namespace

int LoadPersistentSettings(HANDLE printer, SettingsContext* context, PersistArea area, PersistFlags mode,
                           CommonDriverApi* block) {
    if (!HasDictionaryAndImage(context)) {
        return 0;
    }
    EnterGlobalMutex(context);
    // The walk reads every printer-data row from one look at the hive and makes its INI paths
    // from one look-up of the shared data folder.
    const gryn::StoreReads reads;
    const SharedDataDirOnce sharedDir;
    const std::u16string iniPath = IniPathCopy(context);
    const bool mayLoadIni = MayLoadIni(context);
    // The settings INI is read once for the walk.
    const IniSectionSnapshot snapshot(mayLoadIni ? PrinterNameOf(context) : nullptr, iniPath.c_str());
    LoadWalk w{printer, context, area, mode, block, iniPath, mayLoadIni, &snapshot};
    const int count = context->dictionary->count;
    for (int position = kFirstLoadPosition; position < count; ++position) {
        if (position >= kFirstSkippedPosition && position <= kLastSkippedPosition) {
            continue;
        }
        LoadRow(w, &context->dictionary->rows[position]);
    }
    FinishLoad(w);
    LeaveGlobalMutex(context);
    return 1;
}

int SavePersistentSettings(HANDLE printer, SettingsContext* context, PersistArea area, PersistFlags flags) {
    if (!HasDictionaryAndImage(context)) {
        return 0;
    }
    // The walk, and the chapter fields' walk after it, reach the stores as one unit. Its reads of
    // printer data look at the hive once (until the walk's first write), and its INI paths (the
    // walk's and those of the grouped rows) are made from one look-up of the shared data folder.
    StoredSettingsUnit unit(context);
    const gryn::StoreReads reads;
    const SharedDataDirOnce sharedDir;
    const std::u16string iniPath = IniPathCopy(context);
    const IniSectionSnapshot snapshot(PrinterNameOf(context), iniPath.c_str());
    SaveWalk w{printer, context, area, flags, flags & ~PersistFlags::kNoCompare, iniPath, &snapshot};
    // A save of the printer-section items passes over every row outside their id ranges before it
    // looks at anything else: most of the dictionary.
    const bool printerSectionOnly = HasAnyFlag(w.mode, PersistFlags::kPrinterSection);
    const int count = context->dictionary->count;
    for (int position = 0; position < count; ++position) {
        FieldDescriptor* row = &context->dictionary->rows[position];
        if (printerSectionOnly && !MayBePrinterSectionRow(row->id)) {
            continue;
        }
        SaveRow(w, row);
    }
    if (w.actionRow) {
        RowKeyScope group(w.actionRow, kActionGroupName, kActionGroupType);
        w.ok = StoreField(printer, context, w.actionRow, iniPath.c_str(), &snapshot) && w.ok;
    }
    if (IsCustomMediaActive(context) && HasAnyFlag(w.mode, PersistFlags::kPrinterSection) &&
        !SaveCustomMedia(printer, context)) {
        w.ok = false;
    }
    StoredAreaEvent done{area, w.mode};
    SendFeatureEvent(context, FeatureEvent::kStoredSettingsSaved, &done);
    // The chapter fields, stored under their own names.
    if (area == PersistArea::kWork && w.mode == PersistFlags::kNone &&
        !SavePersistentSettings(printer, context, PersistArea::kWork, PersistFlags::kModuleRows)) {
        w.ok = false;
    }
    return unit.End(true) && w.ok ? 1 : 0;
}

int SavePersistentSettingsAll(HANDLE printer, SettingsContext* context) {
    if (!HasDictionaryAndImage(context)) {
        return 0;
    }
    StoredSettingsUnit unit(context);
    const int work = SavePersistentSettings(printer, context, PersistArea::kWork, PersistFlags::kNone);
    const int devmode = SavePersistentSettings(printer, context, PersistArea::kDevmode, PersistFlags::kNone);
    return unit.End(true) && work && devmode ? 1 : 0;
}

int LoadFieldRange(HANDLE printer, SettingsContext* context, FieldDescriptor* row, int storeClass,
                   std::uint32_t typeCode, LPCWSTR groupName, std::uint16_t firstId, std::uint16_t lastId) {
    return LoadFieldRangeWith(printer, context, row, storeClass, typeCode, groupName, firstId, lastId,
                              nullptr);
}

int LoadFieldRangeWith(HANDLE printer, SettingsContext* context, FieldDescriptor* row, int storeClass,
                       std::uint32_t typeCode, LPCWSTR groupName, std::uint16_t firstId, std::uint16_t lastId,
                       const IniSectionSnapshot* snapshot) {
    if (!context || !row) {
        return 0;
    }
    const std::u16string iniPath = IniPathCopy(context);
    const bool inIni = storeClass == 1 || storeClass == 3;
    auto read = [&](FieldDescriptor* r) {
        return inIni ? ReadFieldFromIniWith(context, r, iniPath.c_str(), nullptr, nullptr, snapshot)
                     : ReadFieldFromPrinterData(printer, context, r, PersistFlags::kNone, nullptr);
    };
    int found = 0;
    {
        RowKeyScope group(row, groupName, typeCode);
        found = read(row);
    }
    if (found) {
        return 1;
    }
    // The group value is missing: take the single values that exist and store the group at once.
    // A group whose members have keys of their own but none stored has nothing to carry over: it
    // is not written (a load that finds nothing stores nothing; the next save writes the group).
    // The members of the lock groups have no keys: their group is made from the current values.
    bool memberKeys = false;
    bool carried = false;
    for (std::uint32_t id = firstId; id <= lastId; ++id) {
        FieldDescriptor* member = FindField(context, FieldIdOf(static_cast<std::uint16_t>(id)));
        LPCWSTR own = OwnMemberKey(member, groupName);
        if (own) {
            RowKeyScope single(member, own);
            memberKeys = true;
            carried = read(member) != 0 || carried;
        }
    }
    if (memberKeys && !carried) {
        return 1;
    }
    RowKeyScope group(row, groupName, typeCode);
    LoadField(printer, context, row, iniPath.c_str());
    return 1;
}

int SaveFieldRange(HANDLE printer, SettingsContext* context, FieldDescriptor* row, std::uint32_t typeCode,
                   LPCWSTR groupName) {
    if (!context || !row) {
        return 0;
    }
    const std::u16string iniPath = IniPathCopy(context);
    RowKeyScope group(row, groupName, typeCode);
    return LoadField(printer, context, row, iniPath.c_str());
}

int StoreField(HANDLE printer, SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
               const IniSectionSnapshot* snapshot) {
    if (!context || !row) {
        return 0;
    }
    const std::u16string own = iniPath ? std::u16string() : IniPathCopy(context);
    // A path the caller gives is copied for a write into the INI only, which may rewrite the
    // buffer it points into.
    auto writeIni = [&] {
        const std::u16string given = iniPath ? std::u16string(iniPath) : std::u16string();
        return WriteFieldToIniWith(printer, context, row, iniPath ? given.c_str() : own.c_str(), nullptr,
                                   snapshot);
    };
    const std::uint32_t area = FieldAreaOf(row);
    if (area == kAreaDevmode || area == kArea3) {
        return row->storageClass == kStoredIni ? writeIni() : 1;
    }
    if (row->storageClass == kStoredPrinterData) {
        return WriteFieldToPrinterData(printer, context, row);
    }
    if (row->storageClass == kStoredIni) {
        return writeIni();
    }
    return 1;
}

int LoadField(HANDLE printer, SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath) {
    return StoreField(printer, context, row, iniPath, nullptr);
}

int CheckPrinterSectionItem(const FieldDescriptor* row) {
    return IsPrinterSectionItem(row);
}

int SaveClass3Settings(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    return SavePersistentSettings(context->printer, context, PersistArea::kWork, PersistFlags::kModuleRows);
}
