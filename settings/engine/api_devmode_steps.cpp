// The settings engine's steps for the driver API's devmode calls and enable: the chapter data of a
// handle, the font buffers and the device query, a newly built default image, quality entries,
// and the default rules of an item's node.
#include "settings/core/context.h"
#include "settings/core/devmode.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/name_tables.h"
#include "settings/core/public/environment.h"
#include "settings/core/public/files.h"
#include "settings/core/setting_predicates.h"
#include "settings/engine/api.h"
#include "settings/engine/devmode_family.h"
#include "settings/model/change_propagation.h"
#include "settings/model/public/rules.h"
#include "settings/model/resolution_limit.h"
#include "settings/model/rule_eval.h"
#include "settings/store/device/device_info.h"
#include "settings/store/device/device_query.h"
#include "settings/store/named_lists/named_lists.h"

#include <cstring>

// Carries out the driver API's devmode work on one SettingsContext, whose image, work area and
// field dictionary the steps share. Control usually passes a check of the input, then goes to a
// core, model or store routine, and 0 or -1 reports that something needed was absent. The larger
// steps replace the whole image, put a saved image's quality fields back, or recompute resolution
// and paper before testing the limits. For chapter data the loaded flag must be cleared before the
// feature event is sent, or the event would find the old data still marked as loaded.
int StartApiChapterData(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    // The chapter module makes its table (wdmChapterMax + 1 rows) when it is first used and loads
    // the stored chapter data again once the flag is clear.
    context->work->chapterLimitsLoaded = 0;
    SendFeatureEvent12(context);
    return 1;
}

void ClearChapterDataLoaded(SettingsContext* context) {
    if (context && context->work) {
        context->work->chapterLimitsLoaded = 0;
    }
}

int FreeContextFontBuffers(SettingsContext* context) {
    return context ? FreeFontBuffers(context) : 0;
}

int RefreshContextAfterDeviceQuery(SettingsContext* context) {
    return RefreshAfterDeviceQuery(context);
}

int QueryDeviceQuietly(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const int answered = ObtainDeviceInfoQuiet(context);
    // The default trays are copied only after an answered query. Without an answer that copy is
    // skipped and the caller gets 0.
    if (answered) {
        CopyDeviceDefaultTrays(context);
    }
    return answered;
}

// Nothing is copied until the build has succeeded, so a failed build returns 0 without overwriting
// the image here. The built image belongs to this method, which frees it once its bytes have been
// copied.
int ReplaceWithNewDefaultImage(SettingsContext* context) {
    SettingsImage* current = GetSettingsImage(context);
    if (!current) {
        return 0;
    }
    SettingsImage* built = DevmodeBuildDefault(context, CreateFlags::kModeFull);
    if (!built) {
        return 0;
    }
    // The new bytes go into the context's own image block, which the undo copies and the work
    // area's places keep pointing at.
    std::memcpy(current, built, GetSettingsImageSize());
    FreeGlobal(built);
    return 1;
}

int LoadQualityEntry(SettingsContext* context, int n) {
    return context ? LoadQualityByIndex(context, n) : 0;
}

// A result of 0 can mean no context, no node for the field, or a rule run that itself gave 0, so
// callers cannot tell these cases apart.
std::int32_t EvalNodeDefaultOf(SettingsContext* context, FieldId id) {
    const UiEntry* node = context ? GetFieldNode(id, context) : nullptr;
    return node ? RunNodeTransacts(node, context) : 0;
}

// Sorts the resolution item by its node: -1 means nothing usable, 0 a node with values to choose
// from, and 1 a number list node without listed values whose item still has a nonzero value. For
// example, type 8 with a count of 0 and a current value of 600 gives 1, while the same node with a
// current value of 0 gives -1.
std::int32_t ResolutionKindOf(SettingsContext* context) {
    constexpr int kListNode = 1;
    constexpr int kNumberListNode = 8;
    if (!context || !GetFieldNode(FieldId::vdmDstResolutionW, context)) {
        return -1;
    }
    const int type = GetNodeType(FieldId::vdmDstResolutionW, context);
    const int count = GetNodeValueCount(FieldId::vdmDstResolutionW, context);
    if (type == kListNode) {
        // A plain list needs both a positive count and a value array; the current value plays no
        // part here, unlike in the number list case below.
        return count > 0 && GetNodeValues(FieldId::vdmDstResolutionW, context, nullptr) ? 0 : -1;
    }
    if (type == kNumberListNode) {
        if (GetItemValue(context, FieldId::vdmDstResolutionW) == 0) {
            return -1;
        }
        return count > 0 ? 0 : 1;
    }
    return -1;
}

// Returns the total length of a devmode handed in from outside, or 0 if it is not one of this
// driver's. The sizes come from the block itself, so the caller must make sure that the header
// fields and the signature behind the public part are readable.
std::size_t CheckedOutsideDevmodeBytes(const void* devmode) {
    if (!devmode) {
        return 0;
    }
    const auto* bytes = static_cast<const BYTE*>(devmode);
    WORD size = 0;
    WORD extra = 0;
    // The two sizes are copied out bytewise because the outside pointer need not be aligned for a
    // DEVMODEW.
    std::memcpy(&size, bytes + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, bytes + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    if (size != 188 && size != 212 && size != sizeof(DEVMODEW)) {
        return 0;
    }
    // The lower bound guarantees that the private part is long enough to hold the signature
    // compared next.
    if (extra < sizeof kDevmodeSignature || extra > kPrivateDevmodeSize) {
        return 0;
    }
    // The private part starts right after dmSize bytes, not after sizeof(DEVMODEW): with a dmSize
    // of 212 the signature is expected at offset 212.
    if (std::memcmp(bytes + size, kDevmodeSignature, sizeof kDevmodeSignature) != 0) {
        return 0;
    }
    return std::size_t{size} + extra;
}

void ApplyDefaultPathByOs(SettingsContext* context) {
    SetWorkField707(context, IsNtFamily5OrLater() ? 2 : 1);
}

// Field 720 depends on the context's printer, field 721 does not. IsTerminalServerRun reads field
// 720 later, so this step has to come first for its answer to be meaningful.
void SetTerminalServerAnswers(SettingsContext* context) {
    if (!context) {
        return;
    }
    SetWorkField720(context, DetectTerminalServer(context->printer) ? 1 : 0);
    SetWorkField721(context, IsAdministrator() ? 1 : 0);
}

// Returns 0 both for a field that has no place in the image and for a stored zero. Callers that
// must tell them apart check FieldAddressIn first, as RestoreQualityFields does.
std::uint64_t ReadFieldFromImage(const FieldDescriptor* d, SettingsImage* image) {
    if (!d || !image) {
        return 0;
    }
    const BYTE* place = FieldAddressIn(image, d);
    return place ? FieldValueAt(place, d) : 0;
}

// Copies the quality fields from a saved image into the context through SetFieldValue. Either of
// the two flag bits selects a field, so flags of 0x20 qualify and flags of 0x40 do not. The saved
// image stays the caller's.
int RestoreQualityFields(SettingsContext* context, SettingsImage* saved) {
    constexpr std::uint16_t kQualitySets = 0x10 | 0x20;
    if (!context || !saved || !context->dictionary || !context->dictionary->rows) {
        return 0;
    }
    auto restore = [&](FieldDescriptor* d) {
        // Without this test a field absent from the saved image would be read as 0 and overwrite
        // the current value.
        if (FieldAddressIn(saved, d)) {
            SetFieldValue(context, d, ReadFieldFromImage(d, saved));
        }
    };
    for (int i = 0; i < context->dictionary->count; ++i) {
        FieldDescriptor* d = &context->dictionary->rows[i];
        if (d->flags & kQualitySets) {
            restore(d);
        }
    }
    // These three fields are restored whatever their flags say, after the flagged ones; one that
    // the dictionary lacks is skipped.
    for (const FieldId id : {FieldId::vdmPrintMacro, FieldId::vdmBalanceMacro, FieldId::vdmUseUserMacro}) {
        if (FieldDescriptor* d = FindField(context, id)) {
            restore(d);
        }
    }
    return 1;
}

void RecalcPaperAndScale(SettingsContext* context) {
    if (context) {
        RecalcAfterPaperChange(context, 1);
    }
}

int RecalcAndCheckPaperLimits(SettingsContext* context) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image) {
        return 0;
    }
    // The resolution is recomputed first, then the paper, then the output paper; the limit tests
    // at the end judge the results of all three.
    RecalcDstResolution(image, context);
    const BYTE* devmode = reinterpret_cast<const BYTE*>(image);
    DWORD fields = 0;
    std::memcpy(&fields, devmode + offsetof(DEVMODEW, dmFields), sizeof fields);
    // Both bits must be set for the custom size to count. With only DM_PAPERLENGTH set, the else
    // branch applies the size that belongs to dmPaperSize.
    if ((fields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH)) {
        RecalcPaperGeometry(image, context);
    } else {
        ApplyPaperSize(static_cast<std::int16_t>(GetItemValue(context, FieldId::dmPaperSize)),
                       FieldId::dmPaperSize, context, image);
    }
    ApplyOutputPaperSize(static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmOutPaperSize)),
                         FieldId::vdmOutPaperSize, context, image);
    // At a print quality of 600 the recalculation above still takes effect, but the two limit
    // tests are skipped and the result is 1.
    if (GetItemValue(context, FieldId::dmPrintQuality) == 600) {
        return 1;
    }
    return IsDstPaperWithinLimit(context) && IsScaledPaperWithinLimit(context) ? 1 : 0;
}

int EvalOptionRuleOf(SettingsContext* context, FieldId id, std::uint16_t option) {
    return context ? EvalOptionRule(id, option, context) : -1;
}

// A symbol whose flags are 0 counts as absent. The value is written only on success, and the
// caller may pass null to ask merely whether the symbol exists.
int OptionSymbolValue(const SettingsContext* context, FieldId id, std::uint16_t option,
                      std::uint32_t* value) {
    const SymbolRow* symbol = FindSymbolByValue(context, id, option);
    if (!symbol || symbol->flags == 0) {
        return 0;
    }
    if (value) {
        *value = static_cast<std::uint32_t>(symbol->storedValue);
    }
    return 1;
}
