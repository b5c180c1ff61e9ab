// Fuzz entry point of the settings-file reader: an input is one byte that chooses the kind of read
// and the bytes of a settings file, restored into a settings context of a printer on the bundled
// model, with the tray locked when the byte's high bit is set. The context is made once per
// process and its image put back before each input; a file
// that is refused must leave the image as it was, and the image keeps its own area bases.
#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/setting_locks.h"
#include "settings/store/settings_file.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr char16_t kFile[] = u"C:\\_gryn\\fuzz.vst";

// The kinds of read, chosen by the input's first byte: plain restores, the named lists' kinds, the
// language and printer sections, and the item loop alone.
struct ReadKind {
    std::uint32_t flags;
    bool restore;
};
constexpr ReadKind kKinds[] = {
    {kSettingsFileRead, true},
    {kSettingsFileNoPlainRules, true},
    {kSettingsFilePreset | kSettingsFileNoPlainRules, true},
    {kSettingsFileQuality, true},
    {kSettingsFileStamp, true},
    {kSettingsFileUserSize, true},
    {kSettingsFileSrcUserSize, true},
    {kSettingsFileLanguage, true},
    {kSettingsFilePrinterSection, true},
    {kSettingsFileVsdSection, true},
    {kSettingsFileLanguageRead | kSettingsFileQuality, true},
    {kSettingsFileRead, false},
};
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

// A temporary machine with one printer on the bundled model and a context of it, for the process.
struct FuzzMachine {
    FuzzMachine() {
        std::string tmpl = (fs::temp_directory_path() / "gryn-fuzz-XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        gryn::machine::Create(root);
        ::setenv("GRYN_MACHINE", root.c_str(), 1);
        gryn::machine::Reload();
        std::string driver = gryn::machine::HostPath(gryn::machine::DriverFolder());
        fs::create_directories(driver);
        fs::copy_file(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD", driver + "/PRNDV171.GRD");
        fs::create_directories(gryn::machine::HostPath(u"C:\\_gryn"));
        file = gryn::machine::HostPath(kFile);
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
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    SettingsImage pristine{};
};

FuzzMachine& Machine() {
    static FuzzMachine machine;
    return machine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzMachine& machine = Machine();
    SettingsContext* context = machine.context;
    if (!context || !context->image || size < 1) {
        return 0;
    }
    *context->image = machine.pristine;
    // The high bit of the first byte locks the tray, so that the lock check runs.
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, data[0] >> 7);
    const SettingsImage before = *context->image;
    const ReadKind& kind = kKinds[(data[0] & 0x7F) % kKindCount];
    {
        std::ofstream out(machine.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    if (kind.restore) {
        SettingsFileRestore(machine.printer, kFile, kind.flags, context);
    } else {
        SettingsFileItems(machine.printer, kFile, kind.flags, context);
    }
    const std::int32_t result = GetPresetLoadFlag(context);
    const SettingsImage* image = context->image;
    const bool refused = result == kSettingsFileHeaderMismatch || result == kSettingsFileUnreadable ||
                         result == kSettingsFileLockedDiffer;
    if (refused && !(kind.flags & kSettingsFileQuality) &&
        std::memcmp(image->bytes, before.bytes, GetSettingsImageSize()) != 0) {
        __builtin_trap();
    }
    if (ImageAreaBase(image, 1) != 0 || ImageAreaBase(image, 2) != GetDevmodeSize() ||
        ImageAreaBase(image, 3) != GetDevmodeSize() + GetSettingsArea2Size()) {
        __builtin_trap();
    }
    return 0;
}
