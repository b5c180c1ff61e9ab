// Listing a job's frames: their texts and display-list records, and finding where framed data
// start again after passthrough bytes.
#pragma once

#include "job_grammar.h"
#include "job_reader.h"

#include <cstdint>
#include <ostream>

namespace host::decode {

// Prints the text payload of a frame, read in pieces.
bool PrintText(JobReader& job, const Frame& frame, std::ostream& out);

// Lists the records of a display-list frame, one line each, with its offset in the payload,
// from skip on (the bytes before belong to a record of an earlier frame); a record that goes on
// in the next records frame is read from there, and *carry tells how many of its bytes lie past
// this frame. Stops at a record it does not know, whose length is not a positive multiple of 4,
// or that the frames cut short.
bool PrintRecords(JobReader& job, const Frame& frame, std::uint64_t skip, std::uint64_t* carry,
                  std::ostream& out);

// Where framed data start again after passthrough bytes from offset on, at the place they stand
// (a byte of a frame type starts each candidate, so the scan looks at candidates only); the job's
// end when they do not.
std::uint64_t FramesAfterPassthrough(JobReader& job, std::uint64_t offset, PassthroughPlace place);

} // namespace host::decode
