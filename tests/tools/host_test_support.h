// What the host program's tests share: running the host (or another program) and taking what it
// printed, files read and written whole, a page picture read back, little-endian bytes, and a
// folder with a machine on which the host installed the demo printer.
#pragma once

#include "machine_fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gryn::test::hosttest {

// A finished run: its wait status (as pclose answers it; -1 when it could not start) and what it
// printed.
struct HostRun {
    int status = -1;
    std::string out;
};

// What becomes of a run's error output: dropped, or joined to its output.
enum class Errors { Dropped, Joined };

// How the host is run. Every call names what becomes of the error output (the tests differ in it,
// and a listing compared whole must not take in a warning).
struct HostOptions {
    Errors errors;
    // Assignments ("NAME=value ...") put before the program, for its process only.
    std::string environment;
    // The program run: the built host, or another (a copy of it elsewhere).
    std::string program = GRYN_HOST;
};

// Runs the shell command and reads all it writes on its output until it ends. The caller quotes
// the command's words.
HostRun RunCommand(const std::string& command);

// Runs the program of the options with the arguments (shell words, quoted by the caller).
HostRun RunHost(const std::string& arguments, const HostOptions& options);

// Runs a host for each of the arguments at once, each in a thread of its own; the runs in the
// order of the arguments.
std::vector<HostRun> RunHostsAtOnce(const std::vector<std::string>& arguments, const HostOptions& options);

// Whether a run ended by the signal (the shell may end with 128 + the signal instead).
bool EndedBy(int status, int signal);

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Writes the bytes as the whole file (made or emptied first); nothing when it cannot be opened.
void WriteFile(const std::string& path, const std::string& bytes);

// The names of the files of a folder, sorted; none when it is missing.
std::vector<std::string> FilesIn(const std::string& folder);

// A PNG's pixels as 0x00RRGGBB, rows from the top; empty (width and height 0) when it cannot be
// read.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture ReadPng(const std::string& path);

// Writes the low `width` bytes of the value (1 to 4), least significant first, over the bytes at
// the offset, which must hold them.
void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t width);

// A job frame's header: the type, three reserved zero bytes and the length.
std::string FrameHeader(unsigned char type, std::uint32_t length);

// A user paper size in tenths of a millimetre, and the orientation the page takes on it.
struct UserPaper {
    std::uint16_t length;
    std::uint16_t width;
    bool landscape = false;
};

// Makes the paper of a devmode's bytes the user paper, and marks the orientation, paper size,
// length and width as set in dmFields. False, with the bytes as they were, when they are too short
// for those members.
bool SetUserPaper(std::string& devmode, const UserPaper& paper);

// SetUserPaper with a portrait user paper of 60 x 130 mm, so that the pages printed and drawn stay
// small.
bool SetSmallUserPaper(std::string& devmode);

// A folder of the test's own (a fresh machine's, removed afterwards) and in it, in the folder
// "demo", a machine of the host's on which the host installed the printer "GRYN Demo". The install
// runs at construction; `install` holds its run (error output joined) for the test to check.
struct DemoMachine {
    DemoMachine();

    gryn::test::TempMachine scratch;
    const std::string dir = scratch.Root() + "/demo";
    // The options that name the printer to a command.
    const std::string printer = "--machine " + dir + " --printer \"GRYN Demo\"";
    HostRun install;
};

} // namespace gryn::test::hosttest
