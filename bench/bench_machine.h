// A temporary machine with one printer on the bundled model and the settings engine attached,
// made once for the process on first use, for the benchmarks that open contexts on it.
#pragma once

#include "demo_machine.h"

#include "platform/winspool.h"
#include "settings/engine/engine_start.h"

#include <chrono>
#include <thread>

namespace gryn::bench {

class SettledDemoMachine {
  public:
    // The printer handle of the process's machine.
    static HANDLE Printer() {
        static SettledDemoMachine machine;
        return machine.printer_;
    }

  private:
    SettledDemoMachine() : demo_(gryn::demo::DemoPrinter{.name = u"Bench Printer"}) {
        printer_ = demo_.Open();
        EngineProcessAttach();
        // The registry store compares a hive written within the last two seconds byte by byte on
        // every read; let the freshly installed machine settle first, as a real one has.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ~SettledDemoMachine() {
        EngineProcessDetach();
        ClosePrinter(printer_);
    }
    gryn::demo::DemoMachine demo_;
    HANDLE printer_ = nullptr;
};

} // namespace gryn::bench
