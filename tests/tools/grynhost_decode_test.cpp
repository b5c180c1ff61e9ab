// The job decoder on hostile jobs (lying lengths and counts, extreme coordinates, huge
// passthrough), on passthrough bytes of later pages, its page-size limit, and the dashes of a
// page printed in vector and in raster mode.
#include "decode_command.h"
#include "host_test_support.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace gryn::test::hosttest;

namespace {

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The decoder run on a job in memory: its answer, listing and error.
struct Decoded {
    int status = -1;
    std::string out;
    std::string err;
};

Decoded DecodeBytes(const std::string& job, const host::DecodeOptions& options) {
    std::ostringstream out;
    std::ostringstream err;
    Decoded d;
    d.status = host::DecodeJob(reinterpret_cast<const std::uint8_t*>(job.data()), job.size(), "job", options,
                               out, err);
    d.out = out.str();
    d.err = err.str();
    return d;
}

// Every option at once: frames, texts, records, the check and the pictures (drawn in memory).
host::DecodeOptions Everything() {
    host::DecodeOptions options;
    options.frames = options.text = options.records = options.check = options.draw = true;
    return options;
}

// A machine with the demo printer (a colour machine, as the model declares), and the devmodes of
// its jobs: a small page (60 x 130 mm at 600 dpi), in vector mode or printed as an image (raster
// mode).
class PrintMachine {
  public:
    PrintMachine() { ok_ = demo_.install.status == 0 && MakeDevmode(false) && MakeDevmode(true); }
    bool ok() const { return ok_; }
    const std::string& Root() const { return demo_.scratch.Root(); }
    // Prints the script with the devmode file into the job file; the host's output when it fails,
    // else empty.
    std::string Print(const std::string& script, const std::string& job, const std::string& devmode) {
        HostRun run =
            RunHost("print " + demo_.printer + " --devmode " + devmode + " --out " + job + " " + script,
                    {Errors::Joined});
        return run.status == 0 ? "" : run.out.empty() ? "print failed" : run.out;
    }
    // The devmode file of vector or raster mode.
    std::string Devmode(bool raster) const { return Root() + (raster ? "/raster.dm" : "/vector.dm"); }
    // The vector devmode with passthrough mode on (bit 0 of the private flags word at 224).
    std::string PassthroughDevmode() {
        std::string bytes = ReadFile(Devmode(false));
        bytes[224] = static_cast<char>(bytes[224] | 0x01);
        const std::string path = Root() + "/passthrough.dm";
        WriteFile(path, bytes);
        return path;
    }

  private:
    bool MakeDevmode(bool raster) {
        const std::string path = Devmode(raster);
        const std::string set = raster ? "--set VPD_IDC_USER_OTHERS_CHOICE_IMAGE=1 " : "";
        if (RunHost("settings " + demo_.printer + " " + set + "--devmode-out " + path, {Errors::Joined})
                .status != 0) {
            return false;
        }
        std::string bytes = ReadFile(path);
        // Whole: PassthroughDevmode sets a flag of the private part.
        if (bytes.size() <= 224 || !SetSmallUserPaper(bytes)) {
            return false;
        }
        WriteFile(path, bytes);
        return true;
    }

    DemoMachine demo_;
    bool ok_ = false;
};

// The length of the display-list record at `at` of a frame's payload, as the writer lays it out;
// 0 for an opcode of no known length.
std::size_t RecordLength(const std::string& job, std::size_t at, std::size_t end) {
    const auto op = static_cast<unsigned char>(job[at]);
    const auto need = [&](std::size_t bytes) { return end - at >= bytes; };
    switch (op) {
    case 0x31:
    case 0x32:
    case 0x34:
    case 0x35:
    case 0x37:
    case 0x61:
        return 4;
    case 0x33:
    case 0x36:
        return 8;
    case 0x60:
        return 16;
    case 0x30:
        return need(2) ? static_cast<unsigned char>(job[at + 1]) : 0;
    case 0x40:
        return need(6) ? ((Le32(job, at + 2) >> 16) + 9) & ~std::size_t{3} : 0;
    case 0x50:
    case 0x56:
        return need(16) ? Le32(job, at + 12) >> 16 : 0;
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x13:
    case 0x20:
    case 0x51:
    case 0x52:
    case 0x53:
    case 0x54:
    case 0x55:
    case 0x57:
        return need(8) ? Le32(job, at + 4) : 0;
    default:
        return 0;
    }
}

// Where a record keeps its length: the offset in the record and its width in bytes.
std::pair<std::size_t, std::size_t> LengthField(unsigned char op) {
    switch (op) {
    case 0x30:
        return {1, 1};
    case 0x40:
        return {4, 2};
    case 0x50:
    case 0x56:
        return {14, 2};
    default:
        return {4, 4};
    }
}

// Hostile variants of a well-formed job without passthrough bytes: each frame's length lying (past
// the file's end, into the next frame, 4 GiB); each kind of record (its first three records) with a
// lying length; each kind's first record with every 32-bit field from byte 8 on (and the 16-bit
// count at 32) at extremes, and the page size at extremes.
std::vector<std::pair<std::string, std::string>> HostileVariants(const std::string& name,
                                                                 const std::string& job) {
    std::vector<std::pair<std::string, std::string>> cases;
    auto add = [&](const std::string& what, std::string bytes) {
        cases.emplace_back(name + ": " + what, std::move(bytes));
    };
    std::map<unsigned char, int> seen;
    for (std::size_t frame = 0; frame + 8 <= job.size();) {
        const auto type = static_cast<unsigned char>(job[frame]);
        const std::size_t length = Le32(job, frame + 4);
        const std::size_t end = frame + 8 + length;
        if (type < 0xF0 || end > job.size()) {
            break;
        }
        const std::string at = "frame at " + std::to_string(frame);
        for (std::uint32_t lie : {0xFFFFFFFFu, static_cast<std::uint32_t>(job.size() - frame - 7),
                                  static_cast<std::uint32_t>(length + 4)}) {
            std::string bytes = job;
            PutLe(bytes, frame + 4, lie, 4);
            add(at + " length " + std::to_string(lie), bytes);
        }
        for (std::size_t r = frame + 8; type == 0xF5 && r < end;) {
            const auto op = static_cast<unsigned char>(job[r]);
            const std::size_t size = RecordLength(job, r, end);
            if (size == 0 || size % 4 != 0 || size > end - r) {
                break;
            }
            char opcode[8];
            std::snprintf(opcode, sizeof opcode, "%02X", op);
            const std::string record = at + " record 0x" + opcode + " at " + std::to_string(r);
            const int count = seen[op]++;
            const auto [field, width] = LengthField(op);
            if (count < 3 && size >= field + width && op != 0x31 && op != 0x33 && op != 0x60 && op != 0x61 &&
                (op < 0x34 || op > 0x37)) {
                for (std::uint32_t lie :
                     {0xFFFFFFFCu, 0x7FFFFFFCu, static_cast<std::uint32_t>(job.size() + 4),
                      static_cast<std::uint32_t>(size + 4)}) {
                    std::string bytes = job;
                    PutLe(bytes, r + field, lie, width);
                    // A 32-bit length past the file's end can never be the record's.
                    const bool past = width == 4 && lie >= job.size();
                    add(record + (past ? " length past the end " : " length ") + std::to_string(lie), bytes);
                }
            }
            if (count == 0) {
                for (std::size_t f = 8; f + 4 <= std::min<std::size_t>(size, 64); f += 4) {
                    for (std::uint32_t extreme : {0x7FFFFFFFu, 0x80000000u, 0x7FFFFFF0u}) {
                        std::string bytes = job;
                        PutLe(bytes, r + f, extreme, 4);
                        add(record + " field " + std::to_string(f) + " " + std::to_string(extreme), bytes);
                    }
                }
                if (size >= 36) {
                    std::string bytes = job;
                    PutLe(bytes, r + 32, 0xFFFF, 2);
                    add(record + " count 65535", bytes);
                }
                if (op == 0x60) {
                    for (std::uint32_t side : {0x7FFFFFFFu, 0xFFFFFFFFu, 30001u, 0u}) {
                        std::string bytes = job;
                        PutLe(bytes, r + 4, side, 4);
                        add(record + " width " + std::to_string(side), bytes);
                        PutLe(bytes, r + 8, side, 4);
                        add(record + " width and length " + std::to_string(side), bytes);
                    }
                }
            }
            r += size;
        }
        frame = end;
    }
    return cases;
}

} // namespace

// Jobs printed by the library, mutated into hostile ones (lying frame and record lengths and
// counts, coordinates near 2^31, extreme page sizes), are decoded with every option and drawn:
// each ends with an answer, 0 or a failure with its reason, never a crash, a sanitizer's report
// or an allocation of the size a field claims; a record length past the file's end fails the check.
TEST(HostDecodeHostileTest, MutatedJobsEndWithAnAnswer) {
    PrintMachine machine;
    ASSERT_TRUE(machine.ok());
    const std::string fixtures = std::string(GRYN_FIXTURE_DIR) + "/host";
    std::vector<std::pair<std::string, std::string>> jobs = {
        {"one page", ReadFile(fixtures + "/job_one_page.prn")}};
    for (const char* script : {"shapes/shapes.txt", "transfers/transfers.txt", "text/text.txt"}) {
        const std::string job = machine.Root() + "/printed.prn";
        ASSERT_EQ(machine.Print(fixtures + "/" + script, job, machine.Devmode(false)), "") << script;
        jobs.emplace_back(script, ReadFile(job));
    }
    std::size_t count = 0;
    for (const auto& [name, job] : jobs) {
        ASSERT_FALSE(job.empty()) << name;
        ASSERT_EQ(DecodeBytes(job, Everything()).status, 0) << name;
        for (const auto& [what, bytes] : HostileVariants(name, job)) {
            SCOPED_TRACE(what);
            ++count;
            const Decoded d = DecodeBytes(bytes, Everything());
            EXPECT_TRUE(d.status == 0 || d.status == 1) << d.status;
            EXPECT_EQ(d.status == 0, d.err.empty()) << d.err;
            if (d.status == 1) {
                EXPECT_EQ(d.err.rfind("grynhost: decode: job", 0), 0u) << d.err;
            }
            if (what.find(" length past the end ") != std::string::npos) {
                EXPECT_EQ(d.status, 1) << "a length past the file's end passed the check";
            }
        }
    }
    EXPECT_GT(count, 500u);
}

// A record whose length lies past the file's end is listed as such and fails the check, without
// the decoder allocating what the length claims (the host runs with allocations above 256 MiB
// refused by the sanitizer, where the build has it).
TEST(HostDecodeHostileTest, LyingRecordLengthIsRefusedBeforeAllocating) {
    PrintMachine machine;
    ASSERT_TRUE(machine.ok());
    const std::string job = machine.Root() + "/shapes.prn";
    ASSERT_EQ(
        machine.Print(std::string(GRYN_FIXTURE_DIR) + "/host/shapes/shapes.txt", job, machine.Devmode(false)),
        "");
    std::string bytes = ReadFile(job);
    // The first path record of the first records frame.
    std::size_t frame = 0;
    while (frame + 8 <= bytes.size() && static_cast<unsigned char>(bytes[frame]) != 0xF5) {
        frame += 8 + Le32(bytes, frame + 4);
    }
    ASSERT_LT(frame + 8, bytes.size());
    const std::size_t end = frame + 8 + Le32(bytes, frame + 4);
    std::size_t path = frame + 8;
    while (path < end && static_cast<unsigned char>(bytes[path]) != 0x12) {
        const std::size_t size = RecordLength(bytes, path, end);
        ASSERT_GT(size, 0u);
        path += size;
    }
    ASSERT_LT(path, end);
    PutLe(bytes, path + 4, 0xFFFFFFFC, 4);
    WriteFile(job, bytes);
    const std::string limited = "ASAN_OPTIONS=max_allocation_size_mb=256";
    HostRun listed = RunHost("decode --records " + job, {.errors = Errors::Joined, .environment = limited});
    EXPECT_EQ(listed.status, 0) << listed.out;
    EXPECT_NE(
        listed.out.find(": 0x12 path of length 4294967292 passes the end of the file; the rest of the frame"),
        std::string::npos)
        << listed.out;
    HostRun checked = RunHost("decode --check --png " + machine.Root() + "/pages " + job,
                              {.errors = Errors::Joined, .environment = limited});
    EXPECT_NE(checked.out.find("(0x12): length 4294967292 passes the end of the page's display list"),
              std::string::npos)
        << checked.out;
}

// 64 MiB of passthrough zeros, in place of the first page and inside a later page, and 64 MiB of
// frame-type bytes that start no frame: each decode ends (the scan for the frames after them looks
// at the bytes of frame types only), and the check passes the jobs whose frames resume.
TEST(HostDecodeHostileTest, HugePassthroughEnds) {
    const std::string zeros(64u << 20, '\0');
    const std::string job = FrameHeader(0xF3, 1) + "J";
    const std::string list("\x60\0\0\0\x40\0\0\0\x30\0\0\0\x58\x02\x58\x02", 16);
    const std::string end("\x61\0\0\0", 4);
    const std::string pageStart = FrameHeader(0xF4, 1) + "P" + FrameHeader(0xF0, 0);
    const std::string page = pageStart + FrameHeader(0xF5, 20) + list + end + FrameHeader(0xF1, 1) + "E";
    std::string headers;
    for (std::size_t i = 0; i < (8u << 20); ++i) {
        headers += FrameHeader(i % 2 ? 0xF5 : 0xF4, 0);
    }
    const struct {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"first page", job + zeros + page, 0},
        {"inside a later page",
         job + page + pageStart + FrameHeader(0xF5, 16) + list + zeros + FrameHeader(0xF5, 4) + end +
             FrameHeader(0xF1, 1) + "E",
         0},
        {"never ending",
         job + page + pageStart + FrameHeader(0xF5, 16) + list + std::string(1, '\x1b') + headers, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::DecodeOptions options;
        options.frames = options.check = options.draw = true;
        const Decoded d = DecodeBytes(c.bytes, options);
        EXPECT_EQ(d.status, c.status) << d.err;
    }
}

// A job in passthrough mode with the application's bytes on its first page and on its second page
// (between its display-list frames, after the records written so far) decodes and checks: the
// frames list the bytes where they stand and the second page is drawn with both of its fills.
TEST(HostDecodeTest, PassthroughBytesOfALaterPage) {
    PrintMachine machine;
    ASSERT_TRUE(machine.ok());
    const std::string script = machine.Root() + "/passthrough.txt";
    WriteFile(script, "document Pass\npage\nescape 19 hex 05 00 1B 45 41 42 43\nendpage\n"
                      "page\nbrush solid FF0000\nmove 10 10\nline 100 10\nline 100 100\nclose\nfill\n"
                      "escape 19 hex 04 00 1B 45 0D 0A\nescape 19 hex 02 00 58 59\n"
                      "move 110 10\nline 200 10\nline 200 100\nclose\nfill\nendpage\n"
                      "page\nescape 19 hex 02 00 5A 5A\nendpage\nenddocument\n");
    const std::string job = machine.Root() + "/passthrough.prn";
    ASSERT_EQ(machine.Print(script, job, machine.PassthroughDevmode()), "");
    const std::string pages = machine.Root() + "/pages";
    HostRun decoded = RunHost("decode --frames --check --png " + pages + " " + job, {Errors::Joined});
    ASSERT_EQ(decoded.status, 0) << decoded.out;
    // The first page's bytes after the job text; the second page's two writes together behind its
    // first records frame, then the rest of its records; the third page's likewise.
    std::istringstream lines(decoded.out);
    std::string kinds;
    for (std::string line; std::getline(lines, line);) {
        kinds += line.rfind("passthrough", 0) == 0 ? "raw(" + line.substr(line.rfind(' ') + 1) + ") "
                 : line.find("type 0x") != std::string::npos ? line.substr(line.find("type 0x") + 7, 2) + " "
                                                             : "";
    }
    EXPECT_EQ(kinds, "F3 F3 raw(5) F4 F0 F5 raw(6) F5 F1 F4 F0 F5 raw(2) F5 F1 ") << decoded.out;
    EXPECT_NE(decoded.out.find("3 pages, 1 job start"), std::string::npos) << decoded.out;
    // The second page is drawn as page 2, both squares red.
    const Picture page = ReadPng(pages + "/page-2.png");
    ASSERT_TRUE(page.width > 150 && page.height > 50) << page.width << " x " << page.height;
    for (int x : {50, 150}) {
        EXPECT_EQ(page.At(x, 50), 0xFF0000u) << x;
    }
}

// A page larger than decode --png draws is refused naming the limits.
TEST(HostDecodeTest, PageTooLargeNamesTheLimit) {
    std::string list("\x60\0\0\0\0\0\0\0\0\0\0\0\xB0\x04\xB0\x04\x61\0\0\0", 20);
    PutLe(list, 4, 14031, 4); // A3 at 1200 dpi
    PutLe(list, 8, 19842, 4);
    const std::string job = FrameHeader(0xF3, 1) + "J" + FrameHeader(0xF4, 1) + "P" + FrameHeader(0xF0, 0) +
                            FrameHeader(0xF5, static_cast<std::uint32_t>(list.size())) + list +
                            FrameHeader(0xF1, 1) + "E";
    host::DecodeOptions options;
    options.draw = true;
    const Decoded d = DecodeBytes(job, options);
    EXPECT_EQ(d.status, 1);
    EXPECT_NE(d.err.find("page 1: the page size 14031 x 19842 is not drawn: pages of at most 30000 pixels a "
                         "side and 150000000 pixels in all are"),
              std::string::npos)
        << d.err;
}

namespace {

// The runs along a row of a PNG from the first dark pixel on: the lengths of dark and light runs
// alternately, the last (cut by the line's end) left out; none when the picture cannot be read or
// does not hold the row's pixels from `from` to `to`.
std::vector<int> DarkRuns(const std::string& path, int y, int from, int to) {
    std::vector<int> runs;
    const Picture png = ReadPng(path);
    if (y < 0 || y >= png.height || from < 0 || to > png.width) {
        return runs;
    }
    bool dark = true;
    int run = 0;
    for (int x = from; x < to; ++x) {
        const bool isDark = (png.At(x, y) & 0xFF) < 128;
        if (isDark != dark) {
            runs.push_back(run);
            dark = isDark;
            run = 0;
        }
        ++run;
    }
    return runs;
}

} // namespace

// Dashed horizontal lines printed in vector mode (the library writes the dash mask and scale,
// decode --png draws them) and in raster mode (the engine draws them) have the same dashes: a
// cosmetic pen of 72 and 24 pixels (6 and 2 of the driver's style units of 1/50 inch, held by the
// device's mask at scale 3), and one-pixel geometric pens of 24 and 8 and of 48 and 16 pixels.
TEST(HostDecodeTest, DashesOfVectorAndRasterPagesAgree) {
    PrintMachine machine;
    ASSERT_TRUE(machine.ok());
    const std::string script = machine.Root() + "/dashes.txt";
    WriteFile(script, "document Dashes\npage\n"
                      "pen cosmetic 000000 72 24\nmove 20 20\nline 1000 20\nstroke\n"
                      "pen geometric 1 round butt 10 000000 24 8\nmove 20 60\nline 1000 60\nstroke\n"
                      "pen geometric 1 round butt 10 000000 48 16\nmove 20 100\nline 1000 100\nstroke\n"
                      "endpage\nenddocument\n");
    for (const bool raster : {false, true}) {
        const std::string name = raster ? "raster" : "vector";
        const std::string job = machine.Root() + "/" + name + ".prn";
        ASSERT_EQ(machine.Print(script, job, machine.Devmode(raster)), "") << name;
        HostRun drawn = RunHost("decode --png " + machine.Root() + "/" + name + " " + job, {Errors::Joined});
        ASSERT_EQ(drawn.status, 0) << drawn.out;
    }
    const struct {
        int y;
        int on;
        int off;
    } lines[] = {{20, 72, 24}, {60, 24, 8}, {100, 48, 16}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.y);
        const std::vector<int> vector = DarkRuns(machine.Root() + "/vector/page-1.png", line.y, 20, 1000);
        const std::vector<int> raster = DarkRuns(machine.Root() + "/raster/page-1.png", line.y, 20, 1000);
        ASSERT_GE(raster.size(), 6u);
        EXPECT_EQ(raster[0], line.on);
        EXPECT_EQ(raster[1], line.off);
        EXPECT_EQ(vector, raster);
    }
}
