// Stand-in of the print-notification library: reports from the machine settings whether printers
// can notify the user of finished and failed jobs, and the user's notification settings.
#include "platform/machine.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// A flag word of the [PrintNotification] section: a number (decimal, or hexadecimal with "0x")
// that fits 32 bits. False for a key that is absent or does not hold such a number.
bool ReadFlagWord(const char* key, DWORD* flags) {
    const std::string text = gryn::machine::GetSetting("PrintNotification", key);
    if (text.empty() || text[0] == '-') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != 0 || value > 0xFFFFFFFFull) {
        return false;
    }
    *flags = static_cast<DWORD>(value);
    return true;
}

} // namespace

// Answers 0 with the capabilities of the named printer in the flag word (bit 0 job completion,
// bit 1 job errors can be notified): the machine's Capability setting, which holds for every
// printer. ERROR_INVALID_PARAMETER for a null or empty name or a null flag word,
// ERROR_NOT_SUPPORTED when the machine has no (valid) Capability setting; the word is then left
// alone.
extern "C" __attribute__((visibility("default"))) DWORD VMGetPrintNotificationCapability(LPCSTR printerName,
                                                                                         DWORD* flags) {
    if (!printerName || printerName[0] == 0 || !flags) {
        return ERROR_INVALID_PARAMETER;
    }
    return ReadFlagWord("Capability", flags) ? 0 : ERROR_NOT_SUPPORTED;
}

// Answers 0 with the user's notification settings in the flag word (the same two bits): the
// machine's Value setting. ERROR_INVALID_PARAMETER for a null flag word, ERROR_NOT_SUPPORTED when
// the machine has no (valid) Value setting; the word is then left alone.
extern "C" __attribute__((visibility("default"))) DWORD VMGetPrintNotificationValue(DWORD* flags) {
    if (!flags) {
        return ERROR_INVALID_PARAMETER;
    }
    return ReadFlagWord("Value", flags) ? 0 : ERROR_NOT_SUPPORTED;
}
