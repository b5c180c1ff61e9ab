// The host's decode command: walks a job file frame by frame (8-byte header: type, three reserved
// bytes, little-endian payload length), prints the frames, the job and page texts with their
// control bytes shown, the records of the display list, and checks every header.
#include "decode_command.h"

#include "decode_bytes.h"
#include "decode_check.h"
#include "decode_frames.h"
#include "job_grammar.h"
#include "job_reader.h"
#include "page_png.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace host::decode;

// A failure's reason on err, as the host prints its errors; the exit status 1.
int Refuse(std::ostream& err, const std::string& message) {
    err << "grynhost: " << message << "\n";
    return 1;
}

int Decode(JobReader& job, const std::string& path, const host::DecodeOptions& options, std::ostream& out,
           std::ostream& err) {
    if (job.Size() == 0) {
        return Refuse(err, "decode: " + path + " is empty: no frames");
    }
    const std::string where = "decode: " + path + ": frame at offset ";
    std::uint64_t frames = 0;
    std::uint64_t offset = 0;
    JobGrammar grammar;
    std::uint64_t carry = 0; // bytes of the last listed record that lie in the next records frame
    // The display list of the page being read (its records frames back to back), for the check
    // and the pictures; pages counted from 1.
    const bool draw = options.draw || !options.png.empty();
    const bool wholePages = options.check || draw;
    std::vector<std::uint8_t> pageList;
    bool pageOpen = false;
    int pageNumber = 0;
    auto endPage = [&]() {
        if (!pageOpen) {
            return true;
        }
        pageOpen = false;
        ++pageNumber;
        if (options.check) {
            const std::string problem = CheckPageList(pageList);
            if (!problem.empty()) {
                Refuse(err, "decode: " + path + ": page " + std::to_string(pageNumber) + ": " + problem);
                return false;
            }
        }
        if (draw) {
            const std::string png =
                options.png.empty()
                    ? std::string()
                    : (fs::path(options.png) / ("page-" + std::to_string(pageNumber) + ".png")).string();
            std::string error;
            if (!host::PaintPage(pageList, png, &error, options.limits)) {
                Refuse(err, "decode: " + path + ": page " + std::to_string(pageNumber) + ": " + error);
                return false;
            }
        }
        pageList.clear();
        return true;
    };
    while (offset < job.Size()) {
        // Passthrough bytes: where the grammar allows them, a byte that starts no frame (frame
        // types are 0xF0 and up) starts the application's own bytes.
        const PassthroughPlace place = grammar.Place();
        if (place != PassthroughPlace::None) {
            std::uint8_t first = 0;
            if (!job.Read(offset, &first, 1)) {
                return Refuse(err, "decode: cannot read " + path);
            }
            if (first < kPageDataFrame) {
                const std::uint64_t end = FramesAfterPassthrough(job, offset, place);
                if (options.frames) {
                    out << "passthrough offset " << offset << " length " << end - offset << "\n";
                }
                // Passthrough bytes in place of the first page's frames are that page.
                const int pages = grammar.Pages();
                grammar.Passthrough();
                pageNumber += grammar.Pages() - pages;
                carry = 0;
                offset = end;
                continue;
            }
        }
        // The header, whole, and a payload that ends inside the file.
        Frame frame;
        frame.offset = offset;
        std::array<std::uint8_t, kHeaderBytes> header{};
        const std::uint64_t left = job.Size() - offset;
        if (left < kHeaderBytes) {
            return Refuse(err, where + std::to_string(offset) + ": header cut short (" +
                                   std::to_string(left) + " of 8 bytes)");
        }
        if (!job.Read(offset, header.data(), kHeaderBytes)) {
            return Refuse(err, "decode: cannot read " + path);
        }
        frame.type = header[0];
        frame.reserved = {header[1], header[2], header[3]};
        frame.length = Le32(header.data() + 4);
        if (frame.length > left - kHeaderBytes) {
            return Refuse(err, where + std::to_string(offset) + ": length " + std::to_string(frame.length) +
                                   " passes the end of the file (" + std::to_string(left - kHeaderBytes) +
                                   " bytes follow the header)");
        }
        // The order is followed in every mode (passthrough bytes are found by it) and checked with
        // --check only.
        const std::string problem = HeaderProblem(frame);
        const std::string order = problem.empty() ? grammar.Next(frame.type) : std::string();
        if (options.check && (!problem.empty() || !order.empty())) {
            return Refuse(err, where + std::to_string(offset) + ": " + (problem.empty() ? order : problem));
        }

        // The frame's line, its text or its records.
        const FrameKind* kind = FindFrameKind(frame.type);
        const bool text = options.text && kind && kind->text;
        const bool records = options.records && frame.type == kRecordsFrame;
        if (options.frames || text || records) {
            out << "frame " << frames << " offset " << offset << " type 0x" << Hex(frame.type) << " "
                << (kind ? kind->name : "unknown") << " length " << frame.length;
            if (!problem.empty()) {
                out << " (" << problem << ")";
            }
            out << "\n";
        }
        const std::uint64_t skip = frame.type == kRecordsFrame ? carry : 0;
        if (frame.type == kRecordsFrame) {
            carry = carry > frame.length ? carry - frame.length : 0;
        }
        if ((text && !PrintText(job, frame, out)) ||
            (records && !PrintRecords(job, frame, skip, &carry, out))) {
            return Refuse(err, "decode: cannot read " + path);
        }
        if (wholePages) {
            if (frame.type == kPageDataFrame || frame.type == kPageEnd) {
                if (!endPage()) {
                    return 1;
                }
                pageOpen = frame.type == kPageDataFrame;
            } else if (frame.type == kRecordsFrame) {
                // The page's frames lie in the file one after the other: the list is never larger
                // than the file.
                pageOpen = true;
                const std::size_t before = pageList.size();
                pageList.resize(before + frame.length);
                if (!job.Read(frame.offset + kHeaderBytes, pageList.data() + before, frame.length)) {
                    return Refuse(err, "decode: cannot read " + path);
                }
            }
        }
        offset += kHeaderBytes + frame.length;
        ++frames;
    }
    if (wholePages && !endPage()) {
        return 1;
    }
    if (options.check) {
        const std::string end = grammar.End();
        if (!end.empty()) {
            return Refuse(err, "decode: " + path + ": " + end);
        }
        out << "check: " << frames << " frames in " << job.Size() << " bytes, every header good; "
            << grammar.Pages() << (grammar.Pages() == 1 ? " page, " : " pages, ") << grammar.JobTexts()
            << (grammar.JobTexts() == 1 ? " job start\n" : " job starts\n");
    }
    return 0;
}

} // namespace

namespace host {

int DecodeJob(const std::uint8_t* bytes, std::size_t size, const std::string& name,
              const DecodeOptions& options, std::ostream& out, std::ostream& err) {
    JobReader job;
    job.OpenMemory(bytes, size);
    return Decode(job, name, options, out, err);
}

} // namespace host

int DecodeCommand(std::vector<std::string> args) {
    const auto Fail = [](const std::string& message) { return Refuse(std::cerr, message); };
    host::DecodeOptions options;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--frames") {
            options.frames = true;
        } else if (a == "--text") {
            options.text = true;
        } else if (a == "--records") {
            options.records = true;
        } else if (a == "--check") {
            options.check = true;
        } else if (a == "--png") {
            if (++i == args.size()) {
                return Fail("decode: --png needs a folder");
            }
            options.png = args[i];
        } else if (!a.empty() && a[0] == '-') {
            return Fail("decode: unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            return Fail("decode: more than one job file");
        }
    }
    if (file.empty()) {
        return Fail("decode: no job file given");
    }
    if (!options.frames && !options.text && !options.records && !options.check) {
        options.frames = options.text = options.records = options.png.empty();
        options.check = options.png.empty();
    }
    if (!options.png.empty()) {
        std::error_code ec;
        fs::create_directories(options.png, ec);
        if (!fs::is_directory(options.png, ec)) {
            return Fail("decode: cannot make the folder " + options.png);
        }
    }
    JobReader job;
    std::string error;
    if (!job.Open(file, error)) {
        return Fail("decode: " + error);
    }
    return Decode(job, file, options, std::cout, std::cerr);
}
