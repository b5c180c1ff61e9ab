// The print system's PPD calls have been marked deprecated in favour of its destination calls for
// years; they are still the calls that mark options and check constraints, so their warnings are
// quietened here.
#include "peer_ppd.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace gryn::bench {

namespace {

ppd_file_t* File(void* ppd) {
    return static_cast<ppd_file_t*>(ppd);
}

} // namespace

PeerPpd::PeerPpd(const char* path) : ppd_(ppdOpenFile(path)) {}

PeerPpd::~PeerPpd() {
    if (ppd_) {
        ppdClose(File(ppd_));
    }
}

int PeerPpd::OptionCount() const {
    int count = 0;
    for (ppd_option_t* option = ppdFirstOption(File(ppd_)); option; option = ppdNextOption(File(ppd_))) {
        ++count;
    }
    return count;
}

int PeerPpd::MarkAndCheck(const std::vector<std::pair<std::string, std::string>>& choices) {
    ppdMarkDefaults(File(ppd_));
    for (const auto& [option, choice] : choices) {
        ppdMarkOption(File(ppd_), option.c_str(), choice.c_str());
    }
    return ppdConflicts(File(ppd_));
}

} // namespace gryn::bench
