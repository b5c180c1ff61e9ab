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

} // namespace

std::uint16_t ServedVersion() {
    unsigned long long version = 0;
    return ReadNumber("Version", 0xFFFF, &version) ? static_cast<std::uint16_t>(version)
                                                   : kJobCredentialInterfaceVersion;
}

DWORD FailureOf(const char* operation) {
    std::stringstream list(gryn::machine::GetSetting(kSection, "Fail"));
    std::string name;
    while (std::getline(list, name, ',')) {
        const auto first = name.find_first_not_of(' ');
        const auto last = name.find_last_not_of(' ');
        if (first != std::string::npos && name.substr(first, last - first + 1) == operation) {
            unsigned long long code = 0;
            return ReadNumber("FailCode", 0xFFFFFFFF, &code) && code != 0 ? static_cast<DWORD>(code)
                                                                          : kDefaultFailCode;
        }
    }
    return 0;
}

} // namespace velda
