// Test helper: a fresh machine root per test, optionally with one printer installed.
#pragma once

#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/wintypes.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace gryn::test {

// A fresh machine in a new temporary folder, named by GRYN_MACHINE while the object lives.
// The folder is removed afterwards.
class TempMachine : public gryn::demo::TempMachine {
  public:
    TempMachine();

    // The host path of a Windows path of this machine.
    std::string Host(const std::u16string& windowsPath) const;
    // Changes a machine setting (and reloads).
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Copies a built shared library (e.g. "PRNCM150.so") into a Windows folder of the machine.
    bool CopyLibrary(const std::string& soName, const std::u16string& windowsFolder);
    // Writes a host file (parents made) from bytes.
    bool WriteHostFile(const std::string& hostPath, const std::string& bytes);
};

// The printer every test machine gets by default.
using TestPrinter = gryn::demo::DemoPrinter;

// A fresh machine with one demo printer installed (gryn::demo::InstallDemoPrinter): driver folder
// "C:\Windows\system32\spool\drivers\x64\3\" holding the bundled example model as the data
// file, its model INI and the stand-in libraries (the UI resource libraries PRNUI1us and
// PRNUI1gm among them); "UserEnv", "VAVOVad" and "compstui" in the system folder. The test runs as a plain
// user unless it changes it.
class PrinterMachine : public TempMachine {
  public:
    explicit PrinterMachine(TestPrinter printer = {});
    const TestPrinter& Printer() const { return printer_; }
    std::u16string DriverFolder() const { return gryn::machine::DriverFolder(); }
    // Opens the test printer (the handle is the caller's to close).
    HANDLE Open() const;
    // Installs a printer "<printerStem> <number>" of a driver of its own whose data file
    // "<fileStem><number>.GRD" in the driver folder holds the description (as the benchmarks install
    // generated models); answers the printer's name.
    std::u16string InstallModelPrinter(const std::string& description, const std::string& fileStem,
                                       const std::u16string& printerStem, int number) const;

  private:
    TestPrinter printer_;
};

// Every file of the machine in the root folder with its bytes, by its path below the root: its
// drives, registry hives, printers and settings. The named kernel objects ("objects") are the
// platform's, not files of the machine, and are left out.
std::map<std::string, std::string> MachineFileBytes(const std::string& root);

// UTF-8 of a UTF-16 text, for test messages.
std::string Utf8(std::u16string_view text);

// The folder of the built shared libraries.
std::string BuiltLibraryDir();

// The bytes of a model add-on in the fixtures' models folder, for TestPrinter::modelAppendix
// (empty when the file cannot be read).
std::string ReadModelFixture(const std::string& name);

} // namespace gryn::test
