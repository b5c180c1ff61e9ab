// The demo machine: a machine root with one printer on the bundled example model, as the host's
// install, the tests, the benchmarks and the fuzz targets set it up. It works over the platform
// only (machine, spooler and file functions), never the engine.
#pragma once

#include "platform/wintypes.h"

#include <filesystem>
#include <string>

namespace gryn::demo {

// The files of the bundled example that a demo machine takes from its data folder.
inline constexpr char kModelFile[] = "PRNDV171.GRD";    // the model description
inline constexpr char kModelIniFile[] = "PRNDV172.ini"; // the model INI beside it
inline constexpr char kDeviceFile[] = "pv4man64.txt";   // the device the bidirectional stand-in plays
// The driver the bundled model describes.
inline constexpr char16_t kDriverName[] = u"KESMO tallix Pro Q710 GRYN";

// The folder of the running program (the folder of /proc/self/exe); empty when unknown.
std::filesystem::path ProgramFolder();
// Copies the source over the target as an installer replaces a file: into a temporary file beside
// the target, then renamed over it, so a process that has the old file loaded (a library) keeps
// its image whole. False (the target as it was, no temporary left) when the copy fails.
bool ReplaceWithCopy(const std::filesystem::path& source, const std::filesystem::path& target);
// The folder of the built shared libraries: <program folder>/../lib.
std::filesystem::path LibraryFolder();
// The data folder: the folder that holds the bundled model, its INI and the demo device. With
// `given` not empty, answers `given` when it holds the model and empty otherwise (no other place is
// tried). Without it, looks beside the program, then in <program folder>/../share/gryn (the build
// stages the files there, as an installation keeps them); empty when neither holds the model.
std::filesystem::path FindDataFolder(const std::filesystem::path& given = {});

// The host's font files a machine gets in its Fonts folder ("Fonts" in the Windows folder), where
// the graphics engine finds the faces it draws text with: the Latin faces of fonts-dejavu-core and
// the Japanese faces of fonts-vlgothic.
inline constexpr const char* kHostFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
    "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf",
};
// Links the host's font files into the Fonts folder of the machine in use (GRYN_MACHINE); a file
// the host lacks is skipped and one already there stays. Answers an empty text on success, else
// what failed.
std::string InstallFonts();

// What a demo printer gets.
struct DemoPrinter {
    std::u16string name = u"GRYN Test Printer";
    std::u16string driverName = kDriverName;
    // The data file's name in the driver folder (a copy of the bundled model).
    std::u16string dataFile = u"PRNDV171.GRD";
    // Model text appended to the copy of the bundled model (extra items or rules of a test).
    std::string modelAppendix;
    // The stand-in libraries the engine loads (see InstallDemoPrinter). Without them the engine
    // finds none and goes on without what they give (as the fuzz targets want it: a library that
    // the engine loads and unloads would take its coverage counters with it).
    bool standInLibraries = true;
    // The driver's own libraries (PRNDV100, PRNDV130, PRNDV140) and the spool library's stand-in
    // (PRNSL124) and the help companion library's (PRNDV1us, named by the printer data
    // "HelpFileName" as the help file "PRNDV1us.chm") in the driver folder, listed with
    // the model INI as dependent files; the bidirectional library's stand-in with its device in the
    // machine root (a device file already there stays); the printer local and bidirectional; the
    // driver's shared data folder C:\_gryn. What `grynhost install` puts on a machine.
    bool wholeDriver = false;
};

// Installs a demo printer into the machine in use (GRYN_MACHINE): the fonts (InstallFonts), the bundled model
// from `dataFolder` as its data file with the model INI beside it, the stand-in libraries the engine loads
// from `libraryFolder` (PRNCM150, PRNUI1us and PRNUI1gm in the driver folder, UserEnv and VAVOVad in the
// system folder; unless the printer does without them) and the printer in the spooler, as the machine's
// installer. A printer the machine already has under the name (in any case) is not replaced: the install
// fails. Answers an empty text on success, else what failed (the machine may then hold part of it).
std::string InstallDemoPrinter(const DemoPrinter& printer, const std::filesystem::path& dataFolder,
                               const std::filesystem::path& libraryFolder);

// A fresh machine in a new temporary folder (in `parent`, by default the system's temporary
// folder) with the fonts (InstallFonts), named by GRYN_MACHINE while the object lives; the folder is removed
// afterwards unless GRYN_KEEP_MACHINE is set. Error() tells what failed.
class TempMachine {
  public:
    explicit TempMachine(const std::filesystem::path& parent = {});
    ~TempMachine();
    TempMachine(const TempMachine&) = delete;
    TempMachine& operator=(const TempMachine&) = delete;

    const std::string& Root() const { return root_; }
    // Empty while everything succeeded, else what failed first.
    const std::string& Error() const { return error_; }

  protected:
    void Fail(const std::string& what) {
        if (error_.empty()) {
            error_ = what;
        }
    }

  private:
    std::string root_;
    std::string error_;
};

// A temporary machine (in `parent`, as TempMachine) with one demo printer, its files found by
// FindDataFolder() and LibraryFolder().
class DemoMachine : public TempMachine {
  public:
    explicit DemoMachine(DemoPrinter printer = {}, const std::filesystem::path& parent = {});

    const DemoPrinter& Printer() const { return printer_; }
    // Opens the demo printer; null when it cannot. The handle is the caller's to close.
    HANDLE Open() const;

  private:
    DemoPrinter printer_;
};

} // namespace gryn::demo
