// The host's decode command: the frames of a job file, their texts and page records, and a check
// of every frame header.
#pragma once

#include "page_png.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// grynhost decode JOB [--frames] [--text] [--records] [--check]: reads the job file JOB (a path of
// this computer) frame by frame, without loading more than a small piece of it at a time, and
// prints what the options ask (no option: all of them). Answers the exit status: 0, or 1 with the
// reason on stderr for bad arguments, a file that cannot be read or is empty, a frame header cut
// short or a length past the end of the file, and, with --check, the first frame whose header is
// bad (reserved bytes not zero, unknown type, a page-data frame with a length).
int DecodeCommand(std::vector<std::string> args);
// The command's lines of the usage text, the largest page drawn from host::PageLimits.
std::string DecodeUsage();

namespace host {

// What a decode prints, checks and draws.
struct DecodeOptions {
    bool frames = false;
    bool text = false;
    bool records = false;
    bool check = false;
    std::string png;   // the folder of the pages' pictures; empty: none
    bool draw = false; // draw each page even without png (into memory only)
    PageLimits limits; // the largest page drawn
};

// Decodes the job of size bytes in memory as DecodeCommand decodes a file (name stands for it in
// the messages): the listing on out, the reason of a failure on err. Answers 0, or 1 for a failure
// (as DecodeCommand); reads nothing outside the bytes and keeps no pointer to them.
int DecodeJob(const std::uint8_t* bytes, std::size_t size, const std::string& name,
              const DecodeOptions& options, std::ostream& out, std::ostream& err);

} // namespace host
