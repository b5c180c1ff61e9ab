// What the fuzz targets share: the folder their machine is made in; and for the targets on a
// printer, a demo machine with one printer on the bundled model, the engine started and one settings
// context, made once per process and put back before each input.
#pragma once

#include "demo_machine.h"

#include "settings/core/context.h"
#include "settings/core/image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace gryn::fuzz {

// The folder to make the process's machine in: /dev/shm where the system has it (so that what an
// input writes stays in memory), else an empty path (the system's temporary folder).
std::filesystem::path MachineParent();

// How the process's context is made.
struct FuzzContextSetup {
    gryn::demo::DemoPrinter printer{.name = u"Fuzz Printer"};
    // The process runs as an administrator of the machine (who may write printer data).
    bool administrator = false;
    // The driver's shared data folder C:\_gryn (of settings INIs and files) exists.
    bool sharedDataFolder = false;
    // The flags word of CreateContextEx.
    CreateFlags createFlags = CreateFlags::kModeWithoutStoredSettings;
    // Files (name and bytes) put into the driver folder before the context is made.
    std::vector<std::pair<std::string, std::string>> driverFiles;
};

// The demo machine (in /dev/shm where there is one, so that the files the engine writes for an
// input stay in memory), the open printer, the engine attached and a context with a copy of its
// first image. Everything is released when the object goes (at the end of the process).
class FuzzContext {
  public:
    explicit FuzzContext(const FuzzContextSetup& setup = {});
    ~FuzzContext();
    FuzzContext(const FuzzContext&) = delete;
    FuzzContext& operator=(const FuzzContext&) = delete;

    // False when the machine, the printer or the context could not be made.
    bool Ready() const { return context_ && context_->image; }
    HANDLE Printer() const { return printer_; }
    SettingsContext* Context() const { return context_; }
    // The image as it was made (or as KeepImage last took it).
    const SettingsImage& Pristine() const { return pristine_; }
    // Takes the context's image as the one Reset puts back.
    void KeepImage() { pristine_ = *context_->image; }
    // Puts the kept image back into the context.
    void Reset() { *context_->image = pristine_; }

  private:
    gryn::demo::DemoMachine machine_;
    HANDLE printer_ = nullptr;
    SettingsContext* context_ = nullptr;
    SettingsImage pristine_{};
};

// Puts an input's bytes into the file at a host path (created or emptied first) with plain system
// calls, without a stream's buffer; false when the file cannot be written whole.
bool WriteInputFile(const std::string& hostPath, const std::uint8_t* data, std::size_t size);

// For the life of the object, the stored settings the calling thread writes (registry, printer
// data, profile files) stay in memory, where the thread reads them back; they are dropped when it
// goes, so each input starts from the same stores and none of its writes reaches a file.
class DroppedStoreWrites {
  public:
    DroppedStoreWrites();
    ~DroppedStoreWrites();
    DroppedStoreWrites(const DroppedStoreWrites&) = delete;
    DroppedStoreWrites& operator=(const DroppedStoreWrites&) = delete;
};

} // namespace gryn::fuzz
