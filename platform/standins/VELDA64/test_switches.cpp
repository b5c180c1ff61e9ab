// The stand-in's switches read from the machine settings.
#include "test_switches.h"

#include "platform/machine.h"
#include "contracts/job_credential_api.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>

namespace velda {
namespace {

constexpr char kSection[] = "JobCredentials";
constexpr DWORD kDefaultFailCode = 31; // ERROR_GEN_FAILURE

// A whole number of the settings (decimal or "0x" hexadecimal) up to the limit; false when the
// key is absent or holds anything else.
bool ReadNumber(const char* key, unsigned long long limit, unsigned long long* value) {
    const std::string text = gryn::machine::GetSetting(kSection, key);
    if (text.empty() || text[0] == '-') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != 0 || number > limit) {
        return false;
    }
    *value = number;
    return true;
}

// The code a failing operation answers.
DWORD FailCode() {
    unsigned long long code = 0;
    return ReadNumber("FailCode", 0xFFFFFFFF, &code) && code != 0 ? static_cast<DWORD>(code)
                                                                  : kDefaultFailCode;
}

// True when the comma-separated list of the key holds the entry (spaces around entries ignored).
bool ListHolds(const char* key, const std::string& entry) {
    std::stringstream list(gryn::machine::GetSetting(kSection, key));
    std::string name;
    while (std::getline(list, name, ',')) {
        const auto first = name.find_first_not_of(' ');
        const auto last = name.find_last_not_of(' ');
        if (first != std::string::npos && name.substr(first, last - first + 1) == entry) {
            return true;
        }
    }
    return false;
}

} // namespace

std::uint16_t ServedVersion() {
    unsigned long long version = 0;
    return ReadNumber("Version", 0xFFFF, &version) ? static_cast<std::uint16_t>(version)
                                                   : kJobCredentialInterfaceVersion;
}

std::uint16_t ServedTransformVersion() {
    unsigned long long version = 0;
    return ReadNumber("TransformVersion", 0xFFFF, &version) ? static_cast<std::uint16_t>(version)
                                                            : kCredentialTransformInterfaceVersion;
}

DWORD FailureOf(const char* operation) {
    return ListHolds("Fail", operation) ? FailCode() : 0;
}

DWORD ItemFailureOf(DWORD item) {
    return ListHolds("FailItems", std::to_string(item)) ? FailCode() : 0;
}

} // namespace velda
