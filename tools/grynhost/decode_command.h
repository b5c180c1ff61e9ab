// The host's decode command: the frames of a job file, their texts and page records, and a check
// of every frame header.
#pragma once

#include <string>
#include <vector>

// grynhost decode JOB [--frames] [--text] [--records] [--check]: reads the job file JOB (a path of
// this computer) frame by frame, without loading more than a small piece of it at a time, and
// prints what the options ask (no option: all of them). Answers the exit status: 0, or 1 with the
// reason on stderr for bad arguments, a file that cannot be read or is empty, a frame header cut
// short or a length past the end of the file, and, with --check, the first frame whose header is
// bad (reserved bytes not zero, unknown type, a page-data frame with a length).
int DecodeCommand(std::vector<std::string> args);
// The command's lines of the usage text.
const char* DecodeUsage();
