// The merge of an incoming devmode into a settings context.
//
// The incoming devmode is untrusted: it is first copied into a block of the engine holding only
// what lies inside the caller's buffer, and its private part is taken only at checked places;
// the context's area bases never come from it.
#include "settings/engine/devmode_family.h"

#include "platform/store_reads.h"
#include "settings/core/context_internal.h"
#include "settings/engine/build_variants.h"
#include "settings/engine/field_defaults.h"
#include "settings/engine/validators.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/engine/public_devmode.h"
#include "settings/engine/ui.h"
#include "settings/core/hook_list.h"
#include "settings/core/registry_access.h"
#include "settings/core/setting_locks.h"
#include "settings/engine/devmode_upgrade.h"
#include "settings/model/change_propagation.h"
#include "settings/store/device/device_info.h"
#include "settings/store/persist/lock_data.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/user/user_code.h"
#include "settings/model/rule_eval.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// vdmOutPaperSize: the same paper as the input.
constexpr std::uint32_t kOutPaperSameAsInput = 1024;
// Feature events of the merge: the lock data of a remote printer, and the merge done.
// Companion tools.
constexpr int kCompanionJobBinder = 2;
constexpr int kCompanionPreview = 8;
// The job-credential items read in a merge of the user-interface build.
constexpr JobCredentialItems kMergeCredentialItems = JobCredentialItems::kJobItems;

// The context's work bytes that a merge keeps (they describe the environment, not the job).
constexpr FieldId kKeptWorkBytes[] = {
    FieldId::vdmCallSrc,  FieldId::vdmOSKind,       FieldId::vdmBatchInst,        FieldId::vdmPrintLog,
    FieldId::vdmBiDirect, FieldId::vdmNoPermission, FieldId::vdmServerClientMode, FieldId::vdmPropertyType,
    FieldId::vdmTSE,      FieldId::vdmAdmin,        FieldId::vdmBidiFunc};
constexpr std::size_t kKeptWorkByteCount = sizeof kKeptWorkBytes / sizeof kKeptWorkBytes[0];

// What the context keeps of its own private part across a merge, and which of its locked
// values the merge puts back.
struct KeptState {
    BYTE workBytes[kKeptWorkByteCount];
    BYTE lockPrnMethod;
    std::uint32_t frontFunc;
    std::uint32_t supportFunc2;
    bool keepLockPrnMethod;
    bool keepJobNotify;
};

// How an incoming devmode, converted, stands to the context: this model and version (its private
// part is taken), an older version of this model (upgraded, then taken), or another model or an
// unknown version (only its public part is used).
enum class Standing { Current, Older, Foreign };

std::uint16_t HeaderWord(const BYTE* devmode, std::size_t offset) {
    return static_cast<std::uint16_t>(devmode[offset] | (devmode[offset + 1] << 8));
}

void SetHeaderWord(BYTE* devmode, std::size_t offset, std::uint16_t value) {
    devmode[offset] = static_cast<BYTE>(value & 0xFF);
    devmode[offset + 1] = static_cast<BYTE>(value >> 8);
}

// A whole image block (an image copy of settings/engine/ui.h, given back with FreeSettingsImageCopy)
// holding a copy of the image's devmode and zeros after it; null when memory is short. It is one
// allocation step of the context (ContextStepFails), as every block of a merge.
SettingsImage* CopyDevmode(const SettingsImage* image) {
    if (ContextStepFails()) {
        return nullptr;
    }
    SettingsImage* copy = AllocSettingsImageCopy(nullptr);
    if (copy) {
        std::memcpy(copy->bytes, image->bytes, GetDevmodeSize());
    }
    return copy;
}

// The incoming devmode as far as it lies inside its buffer, in a new block of at least a whole
// DEVMODEW: null when its public part does not (nothing of it is taken); a private part that does
// not fit is left out (dmDriverExtra 0). *noMemory tells a failed allocation from a refusal.
BYTE* CopyIncoming(const DEVMODEW* incoming, std::size_t bufferBytes, bool* noMemory) {
    *noMemory = false;
    const auto* source = reinterpret_cast<const BYTE*>(incoming);
    if (!source || bufferBytes < kDevmodeHeaderBytes) {
        return nullptr;
    }
    const std::size_t size = HeaderWord(source, offsetof(DEVMODEW, dmSize));
    std::size_t extra = HeaderWord(source, offsetof(DEVMODEW, dmDriverExtra));
    if (size < kDevmodeHeaderBytes || size > bufferBytes) {
        return nullptr;
    }
    if (size + extra > bufferBytes) {
        extra = 0;
    }
    const std::size_t block = std::max(size + extra, sizeof(DEVMODEW));
    auto* copy = static_cast<BYTE*>(AllocForContext(static_cast<std::uint32_t>(block)));
    if (!copy) {
        *noMemory = true;
        return nullptr;
    }
    std::memcpy(copy, source, size + extra);
    SetHeaderWord(copy, offsetof(DEVMODEW, dmDriverExtra), static_cast<std::uint16_t>(extra));
    return copy;
}

// Where the build finds the private part of a devmode image: at its dmSize (0 when that leaves no
// room for it inside the devmode), or at the fixed public size.
std::uint32_t PrivatePartAt(const SettingsContext* context, const SettingsImage* image) {
    if (!BuildVariantsOf(context).privatePartAtDmSize) {
        return kPublicDevmodeSize;
    }
    return DevmodePrivateOffset(image->bytes, GetDevmodeSize());
}

// Copies the private part of one devmode over that of another, each where the context's build finds it;
// nothing when either has no room for it inside the devmode. The destination keeps its area
// bases when it is the context's image (restamp).
void CopyPrivatePart(const SettingsContext* context, SettingsImage* destination, const SettingsImage* source,
                     bool restamp) {
    const std::uint32_t from = PrivatePartAt(context, source);
    const std::uint32_t to = PrivatePartAt(context, destination);
    if (from == 0 || to == 0) {
        return;
    }
    std::memmove(destination->bytes + to, source->bytes + from, GetPrivateDevmodeSize());
    if (restamp) {
        DevmodeStampSizes(destination);
    }
}

Standing Classify(const SettingsImage* t) {
    if (!DevmodeHasSignature(t)) {
        return Standing::Foreign;
    }
    if (DevmodeMatchesTemplate(t)) {
        return Standing::Current;
    }
    if (!DevmodeIsSameModel(t)) {
        return Standing::Foreign;
    }
    switch (CompareDevmodeVersions(t)) {
    case 0:
        return Standing::Current;
    case 1:
        return Standing::Older;
    default:
        return Standing::Foreign;
    }
}

// Runs the upgrade of an older devmode T in the context's image and takes the result back into
// T; the image is as before afterwards. When the upgraded T is not this model's current devmode,
// T takes the context's private part instead. False when memory for the image's copy is short.
bool UpgradeIntoT(SettingsContext* context, SettingsImage* t) {
    SettingsImage* image = context->image;
    SettingsImage* aside = CopyDevmode(image);
    if (!aside) {
        return false;
    }
    std::memcpy(image->bytes, t->bytes, GetDevmodeSize());
    DevmodeStampSizes(image);
    UpgradeDevmode(t, context);
    std::memcpy(t->bytes, image->bytes, GetDevmodeSize());
    std::memcpy(image->bytes, aside->bytes, GetDevmodeSize());
    FreeSettingsImageCopy(aside);
    // A devmode that the upgrade did not make this model's current one gives only its public part.
    if (!DevmodeMatchesTemplate(t)) {
        CopyPrivatePart(context, t, image, false);
    }
    return true;
}

// Step 4: T becomes the incoming devmode in the current layout, with the private part that the
// merge may take. False when memory is short (the image is unchanged).
bool ConvertIncoming(SettingsContext* context, const DEVMODEW* incoming, std::size_t incomingBytes,
                     SettingsImage* t) {
    SettingsImage* image = context->image;
    // An image whose own header words do not describe a devmode inside the devmode area takes
    // nothing (a conversion copies up to them).
    const std::size_t extra = HeaderWord(image->bytes, offsetof(DEVMODEW, dmDriverExtra));
    const std::uint32_t own = PrivatePartAt(context, image);
    if (own == 0 || own + extra > GetDevmodeSize()) {
        return true;
    }
    // The conversion places the private part at T's dmSize: where the build finds the image's
    // private part at the fixed public size, T says so whatever the image's dmSize.
    SetHeaderWord(t->bytes, offsetof(DEVMODEW, dmSize), static_cast<std::uint16_t>(own));
    bool noMemory = false;
    BYTE* copy = CopyIncoming(incoming, incomingBytes, &noMemory);
    if (!copy) {
        return !noMemory;
    }
    ConvertDevmodeVersion(reinterpret_cast<const DEVMODEW*>(copy), reinterpret_cast<DEVMODEW*>(t->bytes));
    FreeGlobal(copy);
    switch (Classify(t)) {
    case Standing::Current:
        return true;
    case Standing::Older:
        return UpgradeIntoT(context, t);
    case Standing::Foreign:
        CopyPrivatePart(context, t, image, false);
        return true;
    }
    return true;
}

KeptState RememberKept(const SettingsImage* image) {
    KeptState kept{};
    for (std::size_t i = 0; i < kKeptWorkByteCount; ++i) {
        kept.workBytes[i] = GetWorkByte(image, FieldNumber(kKeptWorkBytes[i]));
    }
    kept.lockPrnMethod = GetDevmodeLockPrnMethod(image);
    kept.frontFunc = GetDevmodeFrontFunc(image);
    kept.supportFunc2 = GetDevmodeSupportFunc2(image);
    return kept;
}

// The print type under its setting lock and the printer's job notifications, as the merge decided
// to keep them.
void PutBackLockedValues(SettingsImage* image, const KeptState& kept) {
    if (kept.keepLockPrnMethod) {
        SetDevmodeLockPrnMethod(image, kept.lockPrnMethod);
    }
    if (kept.keepJobNotify) {
        SetDevmodeJobCompleteSelect(image, kept.supportFunc2);
        SetDevmodeJobErrSelect(image, kept.supportFunc2);
    }
}

void PutBackKept(SettingsContext* context, SettingsImage* image, KeptState& kept, DevmodeMergeFlags flags) {
    for (std::size_t i = 0; i < kKeptWorkByteCount; ++i) {
        SetWorkByte(image, FieldNumber(kKeptWorkBytes[i]), kept.workBytes[i]);
    }
    SetDevmodeFrontFunc(image, kept.frontFunc);
    kept.keepLockPrnMethod = IsLockBitOn(context, FieldId::vdmLock000InfoBitPrintType) &&
                             GetItemValue(context, FieldId::vdmFunc2SelectPreviewFlag) == 0 &&
                             !HasAnyFlag(flags, DevmodeMergeFlags::kKeepPrintTypeLock);
    kept.keepJobNotify = HasAnyFlag(flags, DevmodeMergeFlags::kKeepJobNotify);
    PutBackLockedValues(image, kept);
}

// Steps 8 and 9: model switches and the image-form job.
void ApplyModelSwitches(SettingsContext* context, DevmodeMergeFlags flags) {
    SetItemValue(context, FieldId::vdmQualityFuncTextBitmapSupport,
                 GetNodeDefaultValue(FieldId::vdmQualityFuncTextBitmapSupport, context) != 0 ? 1 : 0);
    if (GetNodeDefaultValue(FieldId::wdmCustomFunc1, context) != 0) {
        SetItemValue(context, FieldId::vdmHidden2Func7, 1);
    }
    if (HasAnyFlag(flags, DevmodeMergeFlags::kImageFormJob) &&
        GetItemValue(context, FieldId::wdmImageFormJob) != 0) {
        SetItemValue(context, FieldId::vdmFuncSelectScale, 0);
        SetItemValue(context, FieldId::vdmOutPaperSize, kOutPaperSameAsInput);
        SetItemValue(context, FieldId::vdmExtOutput2A4Fit, 0);
    }
}

// Steps 10 to 18: locks, the public members, companions, stored settings, user code, the second
// public pass, the locks again, the merge event and the node refresh.
void RunMergePasses(SettingsContext* context, SettingsImage* image, SettingsImage* t, const KeptState& kept,
                    DevmodeMergeFlags flags, bool ownImage) {
    const BuildVariants& build = BuildVariantsOf(context);
    const bool loadLocks = HasAnyFlag(flags, DevmodeMergeFlags::kReloadGroup) &&
                           !(build.lockDataOffWin9xOnly && IsWin9xPlatform());
    if (loadLocks) {
        LoadLockData(context->printer, context);
        if (IsRemotePrinter(context)) {
            std::uint64_t answer = 0;
            SendFeatureEvent(context, FeatureEvent::kRemoteLockData, &answer);
            answer = 0;
            SendFeatureEvent(context, FeatureEvent::kRemoteLockDataDone, &answer);
        }
    }
    MergePublicDevmode(image, t, context, ownImage);
    // The members that dmFields did not name came with the context's own settings, which a
    // settings file just read may have given any value.
    RepairPublicMembers(image, context);
    if (build.companionBytesFromRegistry) {
        SetWorkField717(context, IsCompanionFunctionInstalled(kCompanionJobBinder, context) ? 1 : 0);
        SetWorkField705(context, IsCompanionFunctionInstalled(kCompanionPreview, context) ? 1 : 0);
    }
    // The user-interface build reads the job credentials of a job that prompts for them (the
    // user-code controls change nothing in this driver).
    if (build.credentialReadInMerge && HasAnyFlag(flags, DevmodeMergeFlags::kWorkPrompt)) {
        JobCredentialExchangeIfEnabled(context, kMergeCredentialItems);
    }
    if (!HasAnyFlag(flags, DevmodeMergeFlags::kNoStoredReload) &&
        HasAnyFlag(flags, DevmodeMergeFlags::kReloadGroup)) {
        LoadPersistentSettingsClass(context->printer, context, PersistArea::kDevmode, PersistFlags::kNone);
    }
    UserCodeLoad(context);
    MergePublicDevmodeExtra(image, t, context);
    // The second pass ends in the field default table, which gives the print type and the job
    // notification fields (not described by the model) their built-in defaults; the values the
    // merge kept stay.
    PutBackLockedValues(image, kept);
    // The public members (tray, colour, duplex, media, quality) and the reloaded stored settings
    // came over the administrator's locked values: they are applied once more, so that they win.
    if (loadLocks) {
        LoadLockData(context->printer, context);
    }
    std::uint64_t argument = static_cast<std::uint32_t>(flags);
    SendFeatureEvent(context, FeatureEvent::kDevmodeMerged, &argument);
    SetItemValue(context, FieldId::vdmExtOutputEMFSpool, 1);
    SetItemValue(context, FieldId::wdmUIStart, 0);
    if (HasAnyFlag(flags, DevmodeMergeFlags::kRefreshGroup)) {
        RefreshAllFieldNodes(context);
    }
}

// Step 19: the recalculation after the merge, or the user size of the paper and the output paper.
void FinishMerge(SettingsContext* context, SettingsImage* image) {
    if (HasAnyFlag(context->work->mergeFlags,
                   DevmodeMergeFlags::kAfterMerge | DevmodeMergeFlags::kWorkPrompt)) {
        AfterDevmodeMerge(image, context, MergeRecalcKind::kMerge);
        return;
    }
    const auto paper = static_cast<std::int16_t>(GetItemValue(context, FieldId::dmPaperSize));
    if (IsFormIndexKnown(paper, context)) {
        LoadAllUserSizes(context);
        const int index = MapPaperIdBack(paper, context);
        UserSizeFromCustom(context, paper, index);
        SrcUserSizeToItems(context, index);
    }
    ApplyOutputPaperSize(static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmOutPaperSize)),
                         FieldId::vdmOutPaperSize, context, image);
}

} // namespace

int DevmodeMerge(SettingsContext* context, const DEVMODEW* incoming, std::size_t incomingBytes,
                 DevmodeMergeFlags flags) {
    if (!context || !context->work || !context->image) {
        return 0;
    }
    if (!HasAnyFlag(flags, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kDevmodeAlso)) {
        return 1;
    }
    // The merge's reads of printer data and the registry look at each hive once (until it writes).
    const gryn::StoreReads reads;
    context->work->mergeFlags = flags;
    if (!HasAnyFlag(flags, DevmodeMergeFlags::kNoStoredReload)) {
        SetItemValue(context, FieldId::wdmCtrlWorkPrompt,
                     HasAnyFlag(flags, DevmodeMergeFlags::kWorkPrompt) ? 1 : 0);
    }
    SettingsImage* image = context->image;
    SettingsImage* t = CopyDevmode(image);
    if (!t) {
        return 0;
    }
    if (incoming && !ConvertIncoming(context, incoming, incomingBytes, t)) {
        FreeSettingsImageCopy(t);
        return 0;
    }
    // The library's step over T (the user-interface library applies the compact settings block
    // that T carries); when it asks for the recalculation after the merge, the merge goes on as if
    // the caller had.
    if (const auto applyCompactBlock = LibraryPolicyOf(context).policy.applyCompactBlock) {
        applyCompactBlock(context, t);
        flags |= context->work->mergeFlags & DevmodeMergeFlags::kAfterMerge;
    }
    // The private part of T, around what the context keeps of its own.
    KeptState kept = RememberKept(image);
    CopyPrivatePart(context, image, t, true);
    PutBackKept(context, image, kept, flags);
    ApplyModelSwitches(context, flags);
    RunMergePasses(context, image, t, kept, flags, incoming == nullptr);
    FinishMerge(context, image);
    FreeSettingsImageCopy(t);
    return 1;
}
