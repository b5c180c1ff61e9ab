// Fuzz entry point of the default section: an input is a switch byte and the bytes of the printer's
// settings INI, which is read into a settings context of a printer on the bundled model
// (LoadDefaultSection); with bit 0 of the switch byte the context's settings are then written back
// into that file (SaveDefaultSection), which merges the ranges into the hostile section. The
// context is made once per process and its image put back before each input; afterwards it must
// still have its own area bases, version key, font-table handle and printer name.
#include "fuzz_context.h"

#include "platform/machine.h"
#include "settings/engine/devmode_upgrade.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::uint64_t kHandle = 0x0101;

// The demo printer and a context of it with a font table, for the process; the Windows and host
// paths of the context's settings INI.
struct DefaultSectionFuzz {
    DefaultSectionFuzz() {
        if (fuzz.Ready()) {
            SetItemValue(fuzz.Context(), FieldId::vdmFontTable, kHandle);
            fuzz.KeepImage();
            iniPath = IniPathOf(fuzz.Context());
            iniHost = gryn::machine::HostPath(iniPath);
        }
    }
    gryn::fuzz::FuzzContext fuzz{{.sharedDataFolder = true}};
    std::u16string iniPath;
    std::string iniHost;
};

DefaultSectionFuzz& Fuzz() {
    static DefaultSectionFuzz fuzz;
    return fuzz;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DefaultSectionFuzz& fuzz = Fuzz();
    if (!fuzz.fuzz.Ready() || size < 1) {
        return 0;
    }
    SettingsContext* context = fuzz.fuzz.Context();
    fuzz.fuzz.Reset();
    gryn::fuzz::WriteInputFile(fuzz.iniHost, data + 1, size - 1);
    LoadDefaultSection(context);
    if (data[0] & 1) {
        SaveDefaultSection(context);
    }
    const SettingsImage* image = context->image;
    if (ImageAreaBase(image, 1) != 0 || ImageAreaBase(image, 2) != GetDevmodeSize() ||
        ImageAreaBase(image, 3) != GetDevmodeSize() + GetSettingsArea2Size() ||
        GetDevmodeVersionKey(image) != GetDevmodeVersionKey(&fuzz.fuzz.Pristine()) ||
        GetItemValue(context, FieldId::vdmFontTable) != kHandle ||
        std::u16string(PrinterNameOf(context)) != u"Fuzz Printer") {
        __builtin_trap();
    }
    // The profile functions keep the input's text parsed; it goes with the input, so the next one
    // starts from the same allocations (libFuzzer re-runs an input that ends with more blocks than
    // it began with, to look for a leak).
    gryn::machine::ForgetParsedProfile(fuzz.iniPath);
    return 0;
}
