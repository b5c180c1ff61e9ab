// The user paper sizes in the settings INI: ten sections "FreeSize%d%s", read into and written
// from the free-size fields and the work area's records (settings/core/user_size_records.h).
#include "settings/store/named_lists/named_lists.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/undo_stack.h"
#include "settings/core/user_size_records.h"
#include "settings/store/named_lists/named_lists_internal.h"
#include "names/field_dictionary.h"

#include <cstring>

namespace {

// The width of a text read out of a field on its way into another.
constexpr std::size_t kTextUnits = 260;

bool IsUserSizeIndex(const SettingsContext* context, int n) {
    return context && context->work && n >= 0 && n < kUserSizeCount;
}

// The five free-size fields from base (915 or 920): name, width, length, tray, orientation.
void ClearFreeSizeFields(SettingsContext* context, FieldId base) {
    for (unsigned k = 0; k < 5; ++k) {
        SetItemValue(context, FieldIdAfter(base, k), 0);
    }
}

// The places and change states of the five edited-size fields.
constexpr std::uint16_t kFreeSizeFields = 5;
constexpr std::size_t kFreeSizePlaceBytes = 64;
struct KeptFields {
    BYTE places[kFreeSizeFields][kFreeSizePlaceBytes];
    std::uint64_t changeStates[kFreeSizeFields];
};

void KeepFreeSizeFields(SettingsContext* context, KeptFields* kept) {
    for (std::uint16_t k = 0; k < kFreeSizeFields; ++k) {
        const FieldDescriptor* d = FindField(context, FieldIdAfter(FieldId::wdmFreeSizeName, k));
        const BYTE* place = d ? FieldAddress(context, d) : nullptr;
        if (place && FieldSize(d) <= kFreeSizePlaceBytes) {
            std::memcpy(kept->places[k], place, FieldSize(d));
            kept->changeStates[k] = d->flags & kFieldChangeMask;
        }
    }
}

void PutBackFreeSizeFields(SettingsContext* context, const KeptFields& kept) {
    for (std::uint16_t k = 0; k < kFreeSizeFields; ++k) {
        FieldDescriptor* d = FindField(context, FieldIdAfter(FieldId::wdmFreeSizeName, k));
        BYTE* place = d ? FieldAddress(context, d) : nullptr;
        if (place && FieldSize(d) <= kFreeSizePlaceBytes) {
            std::memcpy(place, kept.places[k], FieldSize(d));
            SetRowFlags(context, d, (d->flags & ~kFieldChangeMask) | kept.changeStates[k]);
        }
    }
}

// The edited size's width, length, tray and orientation into the fields of user size n + 1.
void CopyUserSizeToListFields(SettingsContext* context, int n) {
    for (int k = 0; k < 4; ++k) {
        SetItemValue(
            context, UserSizeFieldTable()[n][k],
            GetItemValue(context, FieldIdAfter(FieldId::wdmFreeSizeName, 1 + static_cast<unsigned>(k))));
    }
}

} // namespace

int LoadUserSize(SettingsContext* context, int n) {
    if (!IsUserSizeIndex(context, n)) {
        return 0;
    }
    ClearFreeSizeFields(context, FieldId::wdmFreeSizeName);
    WCHAR section[kListKeyChars] = {};
    const int answer = RestoreListSection(context, UserSizeKey(section, n, context), kListModeUserSize);
    CopyUserSizeToListFields(context, n);
    return answer;
}

int SaveUserSize(SettingsContext* context, int n) {
    if (!IsUserSizeIndex(context, n)) {
        return 0;
    }
    WCHAR section[kListKeyChars] = {};
    const int answer = SaveListSection(context, UserSizeKey(section, n, context), kListModeUserSize);
    CopyUserSizeToListFields(context, n);
    return answer;
}

int LoadSrcUserSize(SettingsContext* context, int n) {
    if (!IsUserSizeIndex(context, n)) {
        return 0;
    }
    ClearFreeSizeFields(context, FieldId::wdmSrcFreeSizeName);
    // The section holds the keys of the edited size's fields (it is written from them): it is read
    // through those fields, which get their values and change states back afterwards.
    KeptFields kept{};
    KeepFreeSizeFields(context, &kept);
    ClearFreeSizeFields(context, FieldId::wdmFreeSizeName);
    WCHAR section[kListKeyChars] = {};
    const int answer = RestoreListSection(context, UserSizeKey(section, n, context), kListModeUserSize);
    WCHAR name[kTextUnits] = {};
    GetFieldText(context, FieldId::wdmFreeSizeName, name, kTextUnits);
    if (FieldDescriptor* d = FindField(context, FieldId::wdmSrcFreeSizeName)) {
        SetFieldText(context, d, name);
    }
    for (std::uint16_t k = 1; k < kFreeSizeFields; ++k) {
        SetItemValue(context, FieldIdAfter(FieldId::wdmSrcFreeSizeName, k),
                     GetItemValue(context, FieldIdAfter(FieldId::wdmFreeSizeName, k)));
    }
    PutBackFreeSizeFields(context, kept);
    return answer;
}

int LoadAllUserSizes(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    if (ChangeFlags(context) & kChangeUserSizesLoaded) {
        return 1;
    }
    // The sizes pass through the free-size fields, which get their values back afterwards.
    PushUndo(context);
    for (int n = 0; n < kUserSizeCount; ++n) {
        LoadUserSize(context, n);
        ItemsToUserSize(context, n);
    }
    PopUndo(context, 1);
    for (int n = 0; n < kUserSizeCount; ++n) {
        ApplyUserSize(context, n);
    }
    RaiseChangeFlags(context, kChangeUserSizesLoaded);
    return 1;
}
