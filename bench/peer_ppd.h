// The peer side of the PJL command-block bench: the common Unix print system's PPD library
// marking the options of a PPD description and checking its constraints. Kept apart from the
// driver's headers, whose Windows types the print system's headers do not share.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gryn::bench {

class PeerPpd {
  public:
    // Opens the PPD file; ok() is false when the library cannot read it.
    explicit PeerPpd(const char* path);
    ~PeerPpd();
    PeerPpd(const PeerPpd&) = delete;
    PeerPpd& operator=(const PeerPpd&) = delete;

    bool ok() const { return ppd_ != nullptr; }
    // The number of options the description offers.
    int OptionCount() const;
    // Marks the defaults, then each {option, choice}, and answers the number of options whose
    // marked choices break a constraint.
    int MarkAndCheck(const std::vector<std::pair<std::string, std::string>>& choices);

  private:
    void* ppd_;
};

} // namespace gryn::bench
