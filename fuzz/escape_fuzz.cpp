// Fuzz entry point of the rendering library's escapes: an input is an escape call handed to
// DrvEscape on a device state with a settings context of a printer on the bundled model, a memory
// pool and an output stream whose output library checks what it is handed. Its first byte picks
// the code (one of the codes the library answers, or any code from the next four bytes), the next
// two bytes the output size, the next byte whether input and output are given, whether the device
// state is in passthrough mode and has a page open, and whether the output library refuses its
// writes; the rest is the input, in a block of exactly its size, as the output is. Nothing may be
// read or written beyond either, an input too small for the code changes nothing, passthrough
// hands the library exactly the bytes the input counts (or fails when the library refuses them),
// and the table of localized texts keeps its rows and terminated texts. The settings image and
// the context's settings INI path are put back before each input. The seeds (fuzz/corpus/escape)
// hold a well-formed call of each code, so that inputs reach past the codes' first checks (an
// accepted INI path, a full table of texts).
#include "gr64/escapes/escapes.h"
#include "fuzz_context.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/device/render_pdev.h"

#include "gr64/entry_points.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace gryn::render;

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

// What the output library of the stream is to be handed during one call: the passthrough bytes of
// the input, in order; and whether it refuses them.
struct ExpectedWrites {
    const std::uint8_t* bytes = nullptr;
    std::size_t left = 0;
    bool refuse = false;
};
ExpectedWrites g_expected;

BOOL CheckedWrite(void*, const void* bytes, DWORD count, DWORD* written) {
    if (count > g_expected.left || std::memcmp(bytes, g_expected.bytes, count) != 0) {
        __builtin_trap();
    }
    if (g_expected.refuse) {
        *written = 0;
        return FALSE;
    }
    g_expected.bytes += count;
    g_expected.left -= count;
    *written = count;
    return TRUE;
}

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
        // The stream writes through a library's write function only when it holds the library;
        // nothing else of the library is used on the escape paths.
        static char library;
        p->stream.library = reinterpret_cast<HMODULE>(&library);
        p->stream.write = CheckedWrite;
        GrStreamReset(&p->stream);
        return p;
    }();
    return *pdev;
}

// The context's settings INI path as it was made (an escape puts another in place).
const std::u16string& FirstIniPath() {
    static const std::u16string path = Fuzz().Context()->work->iniPath;
    return path;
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
    const std::u16string& iniPath = FirstIniPath();
    std::memcpy(fuzz.Context()->work->iniPath, iniPath.c_str(), (iniPath.size() + 1) * sizeof(WCHAR));
    GrResetEscapeStrings();
    RenderPdev& pdev = Pdev();
    const std::uint8_t flags = data[3];
    pdev.passthrough = flags & 4 ? 1 : 0;
    pdev.stateFlags = flags & 8 ? kPdevPageOpen : 0;
    g_expected = {};
    g_expected.refuse = (flags & 16) != 0;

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

    // Passthrough input: a 16-bit count, then the bytes the library is to get.
    if (code == kEscPassthrough && !(flags & 1) && input.size() >= 2) {
        g_expected.bytes = input.data() + 2;
        g_expected.left = input.size() - 2;
    }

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
    // An accepted passthrough handed over all it counted; a refused one failed the job.
    if (code == kEscPassthrough && pdev.passthrough && answer != 0) {
        const std::size_t count = input[0] | input[1] << 8;
        const bool failed = (pdev.stateFlags & kPdevJobFailed) != 0;
        if (g_expected.refuse ? answer != kGrEscapeError || (count != 0 && !failed)
                              : answer != count || g_expected.left != input.size() - 2 - count || failed) {
            __builtin_trap();
        }
    }
    return 0;
}
