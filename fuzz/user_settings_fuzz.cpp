// Fuzz entry point of the user-settings and default-preset readers: an input is one byte that
// chooses the use and the bytes of a file: a user's or package settings file whose tests run
// (condition rules, "disable" section, watermark test, version, names) and which is merged into a
// user's copy, or a default preset list installed into the preset list. The printer is on the
// bundled model with the condition item of users' files appended; the context is made once per
// process and its image put back before each input. A merge must leave the settings as they were,
// and the preset list never grows beyond 16 entries.
#include "fuzz_context.h"

#include "platform/machine.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/store/user/default_presets.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/user/user_settings.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char16_t kFile[] = u"C:\\_gryn\\fuzz.vsd";
constexpr char16_t kCopy[] = u"C:\\_gryn\\fuzz.vsr";
constexpr char16_t kList[] = u"C:\\_gryn\\fuzzlist.ini";
constexpr FieldId kFontTables[] = {FieldId::vdmFontTable, FieldId::vdmDeviceFont, FieldId::vdmOptionFont,
                                   FieldId::vdmInstOptionFont};

// The item whose options the "condition" rules of users' settings files name (as the tests'
// fixture models/condition_option.grd appends it): each option is disabled while an option of the
// printer is missing.
constexpr char kConditionItem[] = R"(
*OpenUI *VPD_ConditionOption: PickOne
*DefaultVPD_ConditionOption: IDS_PAPERSIZE_A3
*VPD_ConditionOption IDS_PAPERSIZE_A3: ""
*VPD_ConditionOption IDS_PAPERSIZE_A4: ""
*VPD_ConditionOption IDS_PAPERSIZE_A5: ""
*CloseUI: *VPD_ConditionOption
*Item 30=ConditionChoices: {
    {IDS_PAPERSIZE_A3 HddMissing NULL NULL}
    {IDS_PAPERSIZE_A4 DuplexUnitMissing NULL NULL}
    {IDS_PAPERSIZE_A5 FinisherMissing NULL NULL}
}
*Exclusive: {VPD_ConditionOption NULL NULL ConditionChoices NULL NULL NULL NULL}
)";

// The demo printer with the condition item and a context of it, for the process; two package
// files the fuzzed lists may name, and the host paths of the fuzzed files.
struct UserSettingsFuzz {
    UserSettingsFuzz() {
        if (fuzz.Ready()) {
            IniWriteString(u"Fuzz Printer", u"DefaultVst", kList, IniPathOf(fuzz.Context()));
        }
    }
    gryn::fuzz::FuzzContext fuzz{
        {.printer = {.name = u"Fuzz Printer", .modelAppendix = kConditionItem},
         .sharedDataFolder = true,
         .driverFiles = {{"user0001.vsd", "[us]\r\nsetname=One\r\ndmCopies=2\r\n"},
                         {"user0002.vsd",
                          "[us]\r\nsetname=Two\r\n[condition]\r\nConditionOption0_0=IDS_PAPERSIZE_A3\r\n"}}}};
    std::string file = gryn::machine::HostPath(kFile);
    std::string list = gryn::machine::HostPath(kList);
};

UserSettingsFuzz& Fuzz() {
    static UserSettingsFuzz fuzz;
    return fuzz;
}

// The image without the font-table places, which an undo frame hands back as other handles.
void ImageWithoutFontTables(SettingsContext* context, std::vector<BYTE>& bytes) {
    bytes.assign(context->image->bytes, context->image->bytes + GetSettingsImageSize());
    for (const FieldId id : kFontTables) {
        const BYTE* place = FieldAddress(context, FindField(context, id));
        if (place) {
            const auto at = static_cast<std::size_t>(place - context->image->bytes);
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, 0);
        }
    }
}

void FuzzSettingsFile(SettingsContext* context, std::uint8_t use) {
    WCHAR name[kPresetSetNameChars] = {};
    WCHAR comment[kPresetSetNameChars] = {};
    SetItemValue(context, FieldId::vdmFunc2SelectTintBlockUI, use & 1);
    IsUserSettingsEnabled(kFile, context);
    EvalConditionOptions(kFile, context);
    IsUserSettingsKindOk(kFile, context);
    IsUserSettingsKindOk(kCopy, context);
    HasSettingsFileVersion(kFile, context);
    ReadPresetSetNames(kFile, u"us", name, comment);
    std::vector<BYTE> before;
    std::vector<BYTE> after;
    ImageWithoutFontTables(context, before);
    MergeUserSettingsFile(kCopy, kFile, (use & 2) ? SettingsFileFlags::kQuality : SettingsFileFlags::kPreset,
                          context);
    ImageWithoutFontTables(context, after);
    if (after != before) {
        __builtin_trap();
    }
}

void FuzzDefaultList(SettingsContext* context, std::uint8_t use) {
    ResetIniListCount(context);
    if (use & 1) {
        PresetRefreshDefaults(context);
    } else {
        InstallDefaultPresets(kList, u"us",
                              PresetInstallFlags::kAddToList | PresetInstallFlags::kCopyFiles |
                                  PresetInstallFlags::kMerge | PresetInstallFlags::kChecked |
                                  PresetInstallFlags::kBatch,
                              context, 0, nullptr);
    }
    if (PresetCount(context) > kMaxPresetEntries) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    UserSettingsFuzz& fuzz = Fuzz();
    if (!fuzz.fuzz.Ready() || size < 1) {
        return 0;
    }
    SettingsContext* context = fuzz.fuzz.Context();
    fuzz.fuzz.Reset();
    const bool listInput = (data[0] & 0x80) != 0;
    gryn::fuzz::WriteInputFile(listInput ? fuzz.list : fuzz.file, data + 1, size - 1);
    // Condition lines on their own, as the evaluator reads them.
    char token[64] = {};
    int negate = 0;
    int andFlag = 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t at = 0; at < text.size();) {
        const int used = ParseConditionToken(text.c_str() + at, token, sizeof token, &negate, &andFlag);
        if (used <= 0 || token[0] == 0) {
            break;
        }
        at += static_cast<std::size_t>(used);
    }
    if (listInput) {
        FuzzDefaultList(context, data[0]);
    } else {
        FuzzSettingsFile(context, data[0]);
    }
    return 0;
}
