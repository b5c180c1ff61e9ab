// GRYNDrvSetStatus with hostile packets: the input gives the status id, the mode, a packet version
// and the packet's bytes. The records of the target's own read their words through the packet
// layouts, as the driver's records do; nothing may read or write outside the packet's layout.
#include "api_globals.h"
#include "api_handles.h"
#include "api_tables.h"
#include "fuzz_context.h"
#include "status_engine.h"

#include "settings/core/public/fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace gryn::api;

constexpr PacketVersionRow kRows[] = {{0, 0}, {8, 1}, {32, 9}};
std::int32_t SetCopies(const StatusCall& call) {
    SetItemValue(call.context, FieldId::dmCopies, PacketWord(*call.entry, call.packet, 4) & 0xFF);
    return PacketWord(*call.entry, call.packet, 28) == 7 ? 0 : 1;
}
std::int32_t Verify(const StatusCall& call) {
    return PacketWord(*call.entry, call.packet, 8) != 1;
}
std::int32_t GetCopies(const StatusCall& call) {
    return static_cast<std::int32_t>(PacketRowOf(*call.entry, call.version)->size);
}
const std::uint16_t kCopies = FieldNumber(FieldId::dmCopies);
const DrvStatusEntry kRowsOfTarget[] = {
    {2, 1, 2, 0, SetCopies, Verify, GetCopies, {kCopies}, kRows},
    {7, 1, 2, 0, SetCopies, nullptr, GetCopies, {kCopies, FieldNumber(FieldId::dmPaperSize)}, kRows},
    {19, 1, 2, FieldNumber(FieldId::vdmFuncSelectSort), SetCopies, Verify, GetCopies, {kCopies}, kRows},
    {262, 1, 2, 0, SetCopies, Verify, GetCopies, {kCopies}, kRows},
};

// The smallest packet a caller hands over: the largest layout of the records the target reaches
// (the user-id packet, 392 bytes).
constexpr std::size_t kPacketMinimum = 392;

struct Target {
    gryn::fuzz::FuzzContext fuzz;
    DrvHandle handle = 0;
    Target() {
        ResetStatusRows();
        ResetCapabilityRows();
        RegisterStatusRows(kRowsOfTarget);
        handle = EnableHandle("Fuzz Printer");
        InitApi(1, nullptr);
    }
    // The handle's context goes with the process's end, before the leak check.
    ~Target() {
        if (handle) {
            DisableHandle(handle);
        }
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Target target;
    if (!target.handle || size < 6) {
        return 0;
    }
    std::uint32_t id = 0;
    std::memcpy(&id, data, 4);
    const std::int32_t mode = data[4] % 4;
    const std::int32_t version = data[5] % 20;
    ApiGlobals().versionInForce = version;
    std::vector<std::uint8_t> packet(std::max(size - 6, kPacketMinimum), 0);
    std::memcpy(packet.data(), data + 6, size - 6);
    std::uint8_t changed[64];
    const bool withChanged = (data[4] & 0x80) != 0;
    SetStatus(target.handle, id % 300, packet.data(), withChanged ? changed : nullptr, mode);
    GetStatus(target.handle, id % 300, packet.data(), packet[0]);
    return 0;
}
