// The engine's face for the terminal-server settings synchronisation: the stored-settings load
// through the status service's connection.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/model/value_checks.h"
#include "settings/store/device/device_info.h"
#include "settings/store/named_lists/named_list_keys.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/persist/persistent_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// The key length is stated under two names; the build stops if the two drift apart.
static_assert(kEngineListKeyChars == kListKeyChars);

int LoadPersistentSettingsFromService(HANDLE printer, SettingsContext* context, PersistArea area,
                                      const EngineServiceConnection* connection) {
    if (!context || !connection || !connection->serverPrinter || !connection->getPrinterDataSize ||
        !connection->getPrinterData) {
        return 0;
    }
    // The scan is bounded, so a name without a terminator within kServiceNameBytes is refused
    // rather than cut.
    const std::size_t length = strnlen(connection->serverPrinter, kServiceNameBytes);
    if (length >= kServiceNameBytes) {
        return 0;
    }
    // Zero-filled at first, because the name is copied without its terminator. The block is a
    // local and lives only until this function returns.
    CommonDriverApi block{};
    block.connection = connection->handle;
    block.connectionByte = connection->kind;
    std::memcpy(block.printerName, connection->serverPrinter, length);
    block.VMGetPrinterDataSize = connection->getPrinterDataSize;
    block.VMGetPrinterData = connection->getPrinterData;
    return LoadPersistentSettings(printer, context, area, PersistFlags::kServiceBlock, &block);
}

int IsImportedFieldTextAccepted(SettingsContext* context, FieldId id, LPCWSTR text) {
    const FieldDescriptor* d = context ? FindField(context, id) : nullptr;
    if (!d || !text) {
        return 0;
    }
    const std::u16string value(text);
    // Empty text is accepted whatever the field's type, ahead of the number checks, which would
    // refuse it.
    if (value.empty()) {
        return 1;
    }
    const std::uint32_t code = FieldTypeCode(d);
    const std::uint32_t size = FieldSize(d);
    if (IsTextType(code)) {
        const std::size_t units = IsWideTextType(code) ? size / sizeof(WCHAR) : size;
        // The strict comparison leaves room for the terminator: a wide field of 64 bytes holds 32
        // units and takes up to 31.
        return value.size() < units ? 1 : 0;
    }
    if (IsBytesType(code)) {
        // Two characters are allowed for each byte, so a 4-byte field takes up to 8.
        return value.size() <= 2 * static_cast<std::size_t>(size) ? 1 : 0;
    }
    std::string digits;
    for (char16_t c : value) {
        if (c > 0x7F) {
            return 0;
        }
        digits.push_back(static_cast<char>(c));
    }
    char* end = nullptr;
    errno = 0;
    // The whole text must be one decimal number: 12x stops early, a text without digits leaves end
    // at the start, and an overflow sets errno, which is why errno is cleared first.
    const long long number = std::strtoll(digits.c_str(), &end, 10);
    if (errno != 0 || end == digits.c_str() || *end != 0) {
        return 0;
    }
    if (IsBitType(code)) {
        return number == 0 || number == 1 ? 1 : 0;
    }
    long long low = 0;
    long long high = 0xFFFFFFFFLL;
    switch (code) {
    case kTypeSigned8:
        low = -128;
        high = 127;
        break;
    case kTypeUnsigned8:
        high = 0xFF;
        break;
    case kTypeSigned16:
        low = -32768;
        high = 32767;
        break;
    case kTypeUnsigned16:
        high = 0xFFFF;
        break;
    default:
        // The remaining types accept the signed and the unsigned 32-bit range together: -1 and
        // 4294967295 both pass and reach the rules as the same 32 bits.
        low = INT32_MIN;
        break;
    }
    if (number < low || number > high) {
        return 0;
    }
    const int offered = IsFieldValueOffered(id, static_cast<std::uint32_t>(number), context);
    return offered == kFieldValueRefused ? 0 : 1;
}
