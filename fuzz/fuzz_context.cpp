// What the fuzz targets share: the machine's folder; the demo machine, the engine and one context.
#include "fuzz_context.h"

#include "platform/machine.h"
#include "platform/store_batch.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace gryn::fuzz {

namespace {

// The demo printer without the stand-in libraries: a library the engine loads and unloads would
// take the coverage counters the fuzzer keeps of it.
gryn::demo::DemoPrinter WithoutLibraries(gryn::demo::DemoPrinter printer) {
    printer.standInLibraries = false;
    return printer;
}

} // namespace

std::filesystem::path MachineParent() {
    // The error_code overload does not throw: a failed lookup counts as no directory and yields
    // the empty path.
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::path();
}

FuzzContext::FuzzContext(const FuzzContextSetup& setup)
    : machine_(WithoutLibraries(setup.printer), MachineParent()) {
    // Returning here leaves the printer and context null, so Ready() answers false and targets can
    // skip their input.
    if (!machine_.Error().empty()) {
        std::fprintf(stderr, "fuzz: %s\n", machine_.Error().c_str());
        return;
    }
    if (setup.administrator) {
        gryn::machine::SetProcessIdentity(u"fuzz", true);
    }
    const std::string driverFolder = gryn::machine::HostPath(gryn::machine::DriverFolder());
    for (const auto& [name, bytes] : setup.driverFiles) {
        // The temporary stream closes at the end of the statement, so each file is complete before
        // the engine starts.
        std::ofstream(driverFolder + "/" + name, std::ios::binary) << bytes;
    }
    if (setup.sharedDataFolder) {
        CreateDirectoryW(u"C:\\_gryn", nullptr);
    }
    printer_ = machine_.Open();
    EngineProcessAttach();
    context_ = CreateContextEx(printer_, printer_, nullptr, setup.createFlags, ContextKind::kDuz, 0, nullptr);
    // KeepImage dereferences the context's image, so it may run only once Ready() has found both.
    if (Ready()) {
        KeepImage();
    } else {
        std::fprintf(stderr, "fuzz: no settings context of the demo printer\n");
    }
}

FuzzContext::~FuzzContext() {
    // Teardown reverses the constructor: context, engine, printer. The machine is a member, so it
    // outlives this body.
    DestroyContextEx(context_, ReleaseType::kDestroy);
    EngineProcessDetach();
    if (printer_) {
        ClosePrinter(printer_);
    }
    gryn::machine::ClearProcessIdentity();
}

bool WriteInputFile(const std::string& hostPath, const std::uint8_t* data, std::size_t size) {
    // O_TRUNC keeps the tail of a longer earlier input out of a shorter one.
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool whole = true;
    // A write may take only part: if 6 of 10 bytes go, the next pass offers the remaining 4. Size
    // 0 skips the loop and leaves an empty file.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            whole = false;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    return ::close(fd) == 0 && whole;
}

DroppedStoreWrites::DroppedStoreWrites() {
    GrynBeginStoreBatch();
}

DroppedStoreWrites::~DroppedStoreWrites() {
    GrynEndStoreBatch(FALSE);
}

} // namespace gryn::fuzz
