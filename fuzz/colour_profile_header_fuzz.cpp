// Fuzz entry point of the colour-profile header check: an input is the first bytes of a profile
// file. The check reads no byte beyond the input, answers as it does for the input padded with
// zero bytes (a byte past the end reads as 0), and answers the same for the input written to a
// file of the machine and checked through its path.
#include "features/colour_quality/colour_profile_check.h"

#include "fuzz_context.h"

#include "platform/winbase.h"
#include "platform/winfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

gryn::fuzz::FuzzContext& Machine() {
    static gryn::fuzz::FuzzContext context;
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input in a block of its own size, so that a read beyond it is caught.
    const std::vector<std::uint8_t> exact(data, data + size);
    const int answer = gryn::ui::CheckColorProfileBytes(exact.data(), exact.size());
    if (answer != 0 && answer != 1) {
        __builtin_trap();
    }
    std::vector<std::uint8_t> padded(exact);
    if (padded.size() < gryn::ui::kProfileCheckedBytes) {
        padded.resize(gryn::ui::kProfileCheckedBytes, 0);
    }
    if (gryn::ui::CheckColorProfileBytes(padded.data(), padded.size()) != answer) {
        __builtin_trap();
    }

    if (!Machine().Ready()) {
        return 0;
    }
    const char16_t* path = u"C:\\profile.vcm";
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD written = 0;
    const BOOL ok = size == 0 || WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    if (ok && written == size && gryn::ui::CheckColorProfileHeader(path) != answer) {
        __builtin_trap();
    }
    return 0;
}
