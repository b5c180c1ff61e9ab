// The settings image written into a caller's output devmode.
#include "contexts/devmode_convert_ui.h"

#include "names/field_dictionary.h"
#include "settings/engine/ui.h"

#include <cstddef>
#include <cstring>

namespace gryn::ui {

namespace {

// The header words of a devmode, read from bytes that hold at least its first
// offsetof(DEVMODEW, dmFields) bytes.
struct DevmodeHeader {
    WORD specVersion;
    WORD driverVersion;
    WORD size;
    WORD driverExtra;
};

// Copies each word by memcpy at its DEVMODEW offset, so the bytes need no alignment and nothing
// from dmFields on is read.
DevmodeHeader HeaderOf(const BYTE* devmode) {
    DevmodeHeader h{};
    std::memcpy(&h.specVersion, devmode + offsetof(DEVMODEW, dmSpecVersion), 2);
    std::memcpy(&h.driverVersion, devmode + offsetof(DEVMODEW, dmDriverVersion), 2);
    std::memcpy(&h.size, devmode + offsetof(DEVMODEW, dmSize), 2);
    std::memcpy(&h.driverExtra, devmode + offsetof(DEVMODEW, dmDriverExtra), 2);
    return h;
}

void PutHeader(BYTE* devmode, const DevmodeHeader& h) {
    std::memcpy(devmode + offsetof(DEVMODEW, dmSpecVersion), &h.specVersion, 2);
    std::memcpy(devmode + offsetof(DEVMODEW, dmDriverVersion), &h.driverVersion, 2);
    std::memcpy(devmode + offsetof(DEVMODEW, dmSize), &h.size, 2);
    std::memcpy(devmode + offsetof(DEVMODEW, dmDriverExtra), &h.driverExtra, 2);
}

} // namespace

int ConvertDevmode(SettingsImage* image, const DEVMODEW* input, std::size_t inputBytes, DEVMODEW* output,
                   std::size_t outputBytes, SettingsContext* context) {
    if (!output) {
        return -1;
    }
    const BYTE* source = SettingsImageDevmodeBytes(image);
    if (!source || !context) {
        return 0;
    }
    const DevmodeHeader own = HeaderOf(source);
    const std::size_t ownBytes = static_cast<std::size_t>(own.size) + own.driverExtra;
    if (!input) {
        if (outputBytes < ownBytes) {
            return 0;
        }
        std::memcpy(output, source, ownBytes);
        return 1;
    }
    // The input is the caller's: its header and the parts it announces must lie in its buffer.
    if (inputBytes < offsetof(DEVMODEW, dmFields)) {
        return 0;
    }
    const DevmodeHeader in = HeaderOf(reinterpret_cast<const BYTE*>(input));
    // Input with dmSize 220 and dmDriverExtra 1000 needs inputBytes of at least 1220.
    if (static_cast<std::size_t>(in.size) + in.driverExtra > inputBytes) {
        return 0;
    }
    DevmodeHeader out = own;
    // Size and version move together: with 220 own bytes and 188 in the input, the output
    // announces 188 and the input's dmSpecVersion. An equal or larger input leaves the image's
    // pair.
    if (in.size < own.size) {
        out.specVersion = in.specVersion;
        out.size = in.size;
    }
    // With 1000 own private bytes, an input with 1200 keeps the image's private part and one with
    // 600 takes the input's; 0 is decided by the field.
    const bool ownPrivate =
        in.driverExtra >= own.driverExtra ||
        (in.driverExtra == 0 && GetItemValue(context, FieldId::vdmHidden3Func0, nullptr) != 0);
    if (!ownPrivate) {
        out.driverVersion = in.driverVersion;
        out.driverExtra = in.driverExtra;
    }
    // Tested before the first write, so a refusal leaves the output as it was. The lower bound
    // keeps the four header words inside the announced public part.
    if (out.size < offsetof(DEVMODEW, dmFields) ||
        static_cast<std::size_t>(out.size) + out.driverExtra > outputBytes) {
        return 0;
    }
    PutHeader(reinterpret_cast<BYTE*>(output), out);
    // The header must already stand in the output here, because the conversion takes the target
    // layout from it. A negative answer becomes 0.
    return ConvertDevmodeLegacy(reinterpret_cast<const DEVMODEW*>(source), output) >= 0 ? 1 : 0;
}

} // namespace gryn::ui
