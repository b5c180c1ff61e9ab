// Fuzz entry point of the user-settings and default-preset readers: an input is one byte that
// chooses the use and the bytes of a file: a user's or package settings file whose tests run
// (condition rules, "disable" section, watermark test, version, names) and which is merged into a
// user's copy, or a default preset list installed into the preset list. The printer is on the
// bundled model with the condition item of users' files appended; the context is made once per
// process and its image put back before each input. A merge must leave the settings as they were,
// and the preset list never grows beyond 16 entries.
#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/store/default_presets.h"
#include "settings/store/named_lists.h"
#include "settings/store/user_settings.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char16_t kFile[] = u"C:\\_gryn\\fuzz.vsd";
constexpr char16_t kCopy[] = u"C:\\_gryn\\fuzz.vsr";
constexpr char16_t kList[] = u"C:\\_gryn\\fuzzlist.ini";
constexpr std::uint16_t kFontTables[] = {10005, 10007, 10009, 10011};

std::string HostText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A temporary machine with one printer on the bundled model (with the condition item) and a
// context of it, for the process; two package files the fuzzed lists may name.
struct FuzzMachine {
    FuzzMachine() {
        std::string tmpl = (fs::temp_directory_path() / "gryn-fuzz-XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        gryn::machine::Create(root);
        ::setenv("GRYN_MACHINE", root.c_str(), 1);
        gryn::machine::Reload();
        const std::string driver = gryn::machine::HostPath(gryn::machine::DriverFolder());
        fs::create_directories(driver);
        std::ofstream(driver + "/PRNDV171.GRD", std::ios::binary)
            << HostText(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD")
            << HostText(std::string(GRYN_FIXTURE_DIR) + "/models/condition_option.grd");
        std::ofstream(driver + "/user0001.vsd", std::ios::binary) << "[us]\r\nsetname=One\r\ndmCopies=2\r\n";
        std::ofstream(driver + "/user0002.vsd", std::ios::binary)
            << "[us]\r\nsetname=Two\r\n[condition]\r\nConditionOption0_0=IDS_PAPERSIZE_A3\r\n";
        fs::create_directories(gryn::machine::HostPath(u"C:\\_gryn"));
        file = gryn::machine::HostPath(kFile);
        list = gryn::machine::HostPath(kList);
        gryn::machine::PrinterSetup setup;
        setup.printerName = u"Fuzz Printer";
        setup.driverName = u"KESMO tallix Pro Q710 GRYN";
        setup.driverFile = u"PRNDV100.DLL";
        setup.dataFile = u"PRNDV171.GRD";
        gryn::machine::InstallPrinter(setup);
        OpenPrinterW(u"Fuzz Printer", &printer, nullptr);
        EngineProcessAttach();
        context = CreateContextEx(printer, printer, nullptr, 1, kKindDuz, 0, nullptr);
        if (context && context->image) {
            pristine = *context->image;
            IniWriteString(u"Fuzz Printer", u"DefaultVst", kList, IniPathOf(context));
        }
    }
    ~FuzzMachine() {
        DestroyContextEx(context, kReleaseDestroy);
        EngineProcessDetach();
        ClosePrinter(printer);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string root;
    std::string file;
    std::string list;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    SettingsImage pristine{};
};

FuzzMachine& Machine() {
    static FuzzMachine machine;
    return machine;
}

// The image without the font-table places, which an undo frame hands back as other handles.
std::vector<BYTE> ImageWithoutFontTables(SettingsContext* context) {
    std::vector<BYTE> bytes(context->image->bytes, context->image->bytes + GetSettingsImageSize());
    for (const std::uint16_t id : kFontTables) {
        const BYTE* place = FieldAddress(context, FindField(context, id));
        if (place) {
            const auto at = static_cast<std::size_t>(place - context->image->bytes);
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, 0);
        }
    }
    return bytes;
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
    const std::vector<BYTE> before = ImageWithoutFontTables(context);
    MergeUserSettingsFile(kCopy, kFile, (use & 2) ? 0x10 : 0x4, context);
    if (ImageWithoutFontTables(context) != before) {
        __builtin_trap();
    }
}

void FuzzDefaultList(SettingsContext* context, std::uint8_t use) {
    ResetIniListCount(context);
    if (use & 1) {
        PresetRefreshDefaults(context);
    } else {
        InstallDefaultPresets(kList, u"us", 0x153, context, 0, nullptr);
    }
    if (PresetCount(context) > kMaxPresetEntries) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzMachine& machine = Machine();
    SettingsContext* context = machine.context;
    if (!context || !context->image || size < 1) {
        return 0;
    }
    *context->image = machine.pristine;
    const bool listInput = (data[0] & 0x80) != 0;
    {
        std::ofstream out(listInput ? machine.list : machine.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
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
