// Installation of the named-list operations into the core's seams.
#include "settings/store/named_lists.h"

#include "settings/core/seams.h"

namespace {

void LoadQualitySetByIndex(SettingsContext* context, int index) {
    LoadQualityByIndex(context, index);
}

} // namespace

void InstallNamedListSeams() {
    CoreSeams& seams = GetCoreSeams();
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
    seams.loadQualityByIndex = LoadQualitySetByIndex;
    seams.selectStampIfValid = SelectStampIfValid;
}
