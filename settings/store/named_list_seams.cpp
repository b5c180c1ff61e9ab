// Installation of the named-list operations into the core's seams and the settings-file seams,
// and of the settings-file save behind the core's seam the lists call it through.
#include "settings/store/named_lists.h"

#include "settings/core/seams.h"
#include "settings/store/settings_file.h"

void InstallNamedListSeams() {
    CoreSeams& seams = GetCoreSeams();
    seams.settingsFileSave = SettingsFileSave;
    seams.presetSlots = PresetSlots;
    seams.loadUserSize = LoadUserSize;
    seams.loadAllUserSizes = LoadAllUserSizes;
    seams.mapPaperIdBack = [](std::int32_t paper, SettingsContext* context) {
        return MapPaperIdBack(paper, context);
    };
    seams.userSizeFromCustom = UserSizeFromCustom;
    seams.srcUserSizeToItems = SrcUserSizeToItems;
    seams.userSizeToItems = UserSizeToItems;
    seams.userSizeExtent = UserSizeExtent;
    seams.getUserSizeRecord = GetUserSizeRecord;
    seams.loadQualityName = LoadQualityName;
    seams.loadQualityByIndex = [](SettingsContext* context, int index) {
        LoadQualityByIndex(context, index);
    };
    seams.selectStampIfValid = SelectStampIfValid;

    // What a restore or a save of a settings file stores into the lists, or loads from them.
    SettingsFileSeams& files = GetSettingsFileSeams();
    files.stampCount = StampCount;
    files.loadStamp = [](SettingsContext* context, int index) { LoadStamp(context, index); };
    files.saveStamp = [](SettingsContext* context, int index) { SaveStamp(context, index); };
    files.loadSrcUserSize = [](SettingsContext* context, int index) { LoadSrcUserSize(context, index); };
    files.saveUserSize = [](SettingsContext* context, int index) { SaveUserSize(context, index); };
    files.itemsToUserSize = [](SettingsContext* context, int index) { ItemsToUserSize(context, index); };
    files.srcItemsToUserSize = [](SettingsContext* context, int index) {
        SrcItemsToUserSize(context, index);
    };
    files.saveQualityByIndex = [](SettingsContext* context, int index) {
        SaveQualityByIndex(context, index);
    };
}
