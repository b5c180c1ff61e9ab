// Fuzz entry point of the rendering library's escapes: an input is an escape call handed to
// DrvEscape on a device state with a settings context of a printer on the bundled model, a memory
// pool and an output stream. Its first byte picks the code (one of the codes the library answers,
// or any code from the next four bytes), the next two bytes the output size, the next byte whether
// input and output are given and whether the device state is in passthrough mode; the rest is the
// input, in a block of exactly its size, as the output is. Nothing may be read or written beyond
// either, an input too small for the code changes nothing, and the table of localized texts keeps
// its rows and terminated texts.
#include "escapes.h"
#include "fuzz_context.h"
#include "output_stream.h"
#include "pdev_pool.h"
#include "render_pdev.h"

#include "entry_points.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr ULONG kCodes[] = {
    kEscQuerySupport,    kEscSetCopyCount, kEscPassthrough,     kEscGetTechnology,    kEscGetDeviceUnits,
    kEscUserCode,        kEscOwnerName,    kEscJobPassword,     kEscUserId,           kEscDocumentName,
    kEscTelNo,           kEscTelLine,      kEscStoredPassword,  kEscGetDefaultSource, kEscGetPrintMethod,
    kEscSettingsIniPath, kEscStringTable,  kEscAuthUserName,    kEscAuthNetworkKey,   kEscAuthPassword,
    kEscGetApiUseFlag,   kEscCoreVersion,  kEscSpoolLibraryName};
constexpr std::size_t kCodeCount = sizeof kCodes / sizeof kCodes[0];
// The header of an input: code, output size, flags.
constexpr std::size_t kHeaderBytes = 4;

gryn::fuzz::FuzzContext& Fuzz() {
    static gryn::fuzz::FuzzContext fuzz({.sharedDataFolder = true});
    return fuzz;
}

// The device state of the process, on the fuzz context.
RenderPdev& Pdev() {
    static RenderPdev* pdev = [] {
        auto* p = new RenderPdev();
        std::memset(p, 0, sizeof *p);
        p->headMagic = p->tailMagic = kRenderPdevMagic;
        p->pool = GrCreatePool();
        p->context = Fuzz().Context();
        p->printer = Fuzz().Printer();
        p->printableWidth = 4760;
        p->printableLength = 6814;
        p->spoolLibraryName = u"PRNSL124.DLL";
        p->stream.owner = p;
        GrStreamReset(&p->stream);
        return p;
    }();
    return *pdev;
}

void CheckTable() {
    const EscapeStringTable table = GrEscapeStringSnapshot();
    const std::uint16_t keys[] = {731, 733, 735, 0};
    for (std::size_t i = 0; i < kEscapeTextRows + 1; ++i) {
        if (table.rows[i].key != keys[i] || table.rows[i].text[kEscapeTextChars - 1] != 0) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gryn::fuzz::FuzzContext& fuzz = Fuzz();
    if (!fuzz.Ready() || size < kHeaderBytes) {
        return 0;
    }
    gryn::fuzz::DroppedStoreWrites dropped;
    fuzz.Reset();
    GrResetEscapeStrings();
    RenderPdev& pdev = Pdev();
    const std::uint8_t flags = data[3];
    pdev.passthrough = flags & 4 ? 1 : 0;
    pdev.stateFlags = flags & 8 ? kPdevPageOpen : 0;

    ULONG code = kCodes[data[0] % kCodeCount];
    std::size_t at = kHeaderBytes;
    if (data[0] >= 0xF0 && size >= at + 4) {
        std::memcpy(&code, data + at, 4);
        at += 4;
    }
    const std::size_t outputBytes = data[1] | (data[2] & 0x0F) << 8;
    std::vector<std::uint8_t> input(data + at, data + size);
    auto output = std::make_unique<std::uint8_t[]>(outputBytes ? outputBytes : 1);
    std::memset(output.get(), 0xA5, outputBytes ? outputBytes : 1);

    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
    const ULONG answer =
        DrvEscape(&surface, code, static_cast<ULONG>(input.size()), flags & 1 ? nullptr : input.data(),
                  static_cast<ULONG>(outputBytes), flags & 2 ? nullptr : output.get());
    // A table shorter than its three rows is refused and leaves the texts as they were.
    if (code == kEscStringTable && input.size() < kEscapeStringInputBytes && answer != 0) {
        __builtin_trap();
    }
    CheckTable();
    if (code == kEscSetCopyCount && answer == 1 && (pdev.copies < 1 || pdev.copies > 999)) {
        __builtin_trap();
    }
    return 0;
}
