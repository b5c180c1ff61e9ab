// Fuzz entry point of the settings-file reader: an input is one byte that chooses the kind of read
// and the bytes of a settings file, restored into a settings context of a printer on the bundled
// model (from the file, or from the bytes handed in with the record of what was read), with the
// tray locked when the byte's high bit is set. The context is made once per process and its image
// put back before each input; a file that is refused must leave the image as it was, and the image
// keeps its own area bases. The kind that restores the bytes then saves into them as well: the
// saved bytes, answer and result must be those of a save into a file that holds the same bytes.
#include "fuzz_context.h"

#include "platform/machine.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/setting_locks.h"
#include "settings/store/settings_files/settings_file.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr char16_t kFile[] = u"C:\\_gryn\\fuzz.vst";

// The kinds of read, chosen by the input's first byte: plain restores, the named lists' kinds, the
// language and printer sections, the item loop alone, and a plain restore of the bytes followed by
// a plain save into them.
struct ReadKind {
    std::uint32_t flags;
    bool restore;
    bool fromBytes = false;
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
    {kSettingsFileRead, true, true},
};
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

// The demo printer and a context of it, for the process; the host path of the fuzzed file.
struct SettingsFileFuzz {
    gryn::fuzz::FuzzContext fuzz{{.sharedDataFolder = true}};
    std::string file = gryn::machine::HostPath(kFile);
};

SettingsFileFuzz& Fuzz() {
    static SettingsFileFuzz fuzz;
    return fuzz;
}

// A plain save into the bytes, then into the file holding them: the same bytes, answer and result.
void SaveBothWays(SettingsFileFuzz& fuzz, std::string_view bytes) {
    SettingsContext* context = fuzz.fuzz.Context();
    std::string saved(bytes);
    const int answer = SettingsFileSaveBytes(fuzz.fuzz.Printer(), &saved, kSettingsFileWrite, context);
    const std::int32_t result = GetPresetLoadFlag(context);
    gryn::fuzz::WriteInputFile(fuzz.file, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const int fileAnswer = SettingsFileSave(fuzz.fuzz.Printer(), kFile, SettingsFileFlags::kWrite, context);
    std::ifstream in(fuzz.file, std::ios::binary);
    std::ostringstream written;
    written << in.rdbuf();
    if (answer != fileAnswer || result != GetPresetLoadFlag(context) || saved != written.str()) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SettingsFileFuzz& fuzz = Fuzz();
    if (!fuzz.fuzz.Ready() || size < 1) {
        return 0;
    }
    SettingsContext* context = fuzz.fuzz.Context();
    fuzz.fuzz.Reset();
    // The high bit of the first byte locks the tray, so that the lock check runs.
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, data[0] >> 7);
    const SettingsImage before = *context->image;
    const ReadKind& kind = kKinds[(data[0] & 0x7F) % kKindCount];
    SettingsFileReadRecord record;
    if (kind.fromBytes) {
        const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
        SettingsFileRestoreBytes(fuzz.fuzz.Printer(), bytes, kind.flags, context, &record);
        if (GetPresetLoadFlag(context) == kSettingsFileReadOk &&
            record.image.size() != GetSettingsImageSize()) {
            __builtin_trap();
        }
    } else if (kind.restore) {
        gryn::fuzz::WriteInputFile(fuzz.file, data + 1, size - 1);
        SettingsFileRestore(fuzz.fuzz.Printer(), kFile, kind.flags, context);
    } else {
        gryn::fuzz::WriteInputFile(fuzz.file, data + 1, size - 1);
        SettingsFileItems(fuzz.fuzz.Printer(), kFile, AsSettingsFileFlags(kind.flags), context);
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
    if (kind.fromBytes) {
        SaveBothWays(fuzz, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    return 0;
}
