// Fuzz entry point of the model description reader and the rule and command compilers: any
// bytes are parsed as a description; a parse that succeeds is dumped, compiled and relocated, and
// the model is given to a printer (made once per process) whose context is then created and has
// every item of the model set through the rules, as a user would set them one after the other.
#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/engine/public_devmode.h"
#include "settings/model/change_propagation.h"
#include "settings/model/desc_internal.h"
#include "settings/model/desc_reader.h"
#include "settings/model/image_internal.h"
#include "settings/model/model_dump.h"
#include "settings/model/rule_eval.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Work bounds of one input: the entries set, and the options of each.
constexpr int kMostEntries = 512;
constexpr int kMostOptions = 64;

// The folder of the machine: memory where the system has it, so that the files a context reads
// for each input (registry hives, printer data, INI and settings files) are read from memory.
fs::path MachineParent() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path();
}

// A temporary machine with one printer on the bundled model, for the process. Each input's model
// takes the place of the printer's in the process's list of loaded models, so that contexts are
// made of it without its being written as a file.
struct FuzzMachine {
    FuzzMachine() : machine(DemoPrinterWithoutLibraries(), MachineParent()) {
        std::string driver = gryn::machine::HostPath(gryn::machine::DriverFolder());
        // The UI resource libraries: a context loads its library once; a missing one would be
        // looked for again at every text the defaults take from it. They stay loaded for the
        // process, so that a context's freeing them does not unload them (and their coverage
        // counters, which the fuzzer goes on clearing, with them).
        for (const char* library : {"PRNUI1us", "PRNUI1gm", "PRNCM150"}) {
            std::error_code ec;
            fs::copy_file(gryn::demo::LibraryFolder() / (std::string(library) + ".so"),
                          driver + "/" + library + ".so", ec);
            std::u16string path = gryn::machine::DriverFolder();
            for (const char* c = library; *c; ++c) {
                path += static_cast<char16_t>(*c);
            }
            libraries.push_back(LoadLibraryW((path + u".DLL").c_str()));
        }
        printer = machine.Open();
        for (HMODULE library : libraries) {
            if (!library) {
                std::abort();
            }
        }
        EngineProcessAttach();
        dataPath = printer ? GetDriverDataFile(printer) : nullptr;
    }
    ~FuzzMachine() {
        FreeModelList();
        FreeGlobal(dataPath);
        EngineProcessDetach();
        ClosePrinter(printer);
        for (HMODULE library : libraries) {
            if (library) {
                FreeLibrary(library);
            }
        }
    }
    // The demo printer without the stand-in libraries the engine loads and unloads itself (they
    // would take their coverage counters with them); the UI resource libraries are kept above.
    static gryn::demo::DemoPrinter DemoPrinterWithoutLibraries() {
        gryn::demo::DemoPrinter demo{.name = u"Fuzz Printer"};
        demo.standInLibraries = false;
        return demo;
    }
    gryn::demo::DemoMachine machine;
    HANDLE printer = nullptr;
    LPWSTR dataPath = nullptr;
    std::vector<HMODULE> libraries;
};

FuzzMachine& Machine() {
    static FuzzMachine machine;
    return machine;
}

// Sets a value of an item as the host's settings command does: only when the rules allow it,
// carried to the settings that depend on it.
void SetValue(SettingsContext* context, const UiEntry* entry, FieldDescriptor* d, std::uint64_t option) {
    std::uint64_t value = MapOptionToValue(context, d, option);
    if (IsOptionDisabled(entry, 0, context) || IsOptionHidden(entry, 0, context) ||
        CanSetFieldValueByNode(d, entry->itemId, static_cast<std::uint32_t>(value), context) != 1) {
        return;
    }
    SetFieldValue(context, d, value);
    SettingsImage* image = GetSettingsImage(context);
    switch (entry->itemId) {
    case 8:
        ApplyPaperSize(static_cast<std::int16_t>(value), 8, context, image);
        break;
    case 46:
        ApplyOutputPaperSize(static_cast<std::int32_t>(value), 46, context, image);
        break;
    case 14:
        RecalcResolution(image, context);
        break;
    case 38:
        RecalcDstResolution(image, context);
        break;
    default:
        break;
    }
}

// Every item of the model in turn: each option of a list, both values of a Boolean, the range
// and default of a Numeric item, a text for a String item; the model's rules run after each.
void SetEveryItem(SettingsContext* context) {
    int entries = 0;
    for (const UiEntry* entry = context->model->header.entries; entry && entries < kMostEntries;
         entry = entry->next, ++entries) {
        FieldDescriptor* d = FindField(context, entry->itemId);
        if (!d) {
            continue;
        }
        if (IsTextType(FieldTypeCode(d))) {
            SetFieldText(context, d, u"Fuzz text");
            continue;
        }
        switch (UiRecordKindOf(entry->typeWord)) {
        case UiRecordKind::OptionList: {
            int n = 0;
            for (auto* option = static_cast<const UiOption*>(entry->options); option && n < kMostOptions;
                 option = option->next, ++n) {
                SetValue(context, entry, d, option->value & 0xFFFF);
            }
            break;
        }
        case UiRecordKind::Boolean:
            SetValue(context, entry, d, 1);
            SetValue(context, entry, d, 0);
            break;
        case UiRecordKind::Numeric:
            if (auto* numbers = static_cast<const NumericValueRecord*>(entry->options)) {
                for (std::int32_t value : {numbers->minimum, numbers->maximum, numbers->defaultValue}) {
                    SetValue(context, entry, d, static_cast<std::uint32_t>(value));
                }
            }
            break;
        case UiRecordKind::None:
        case UiRecordKind::String:
            break;
        }
        RefreshAllFieldNodes(context);
    }
    AfterDevmodeMerge(GetSettingsImage(context), context, 2);
}

// The compiled model of the parse (consumed) in the process's list, a context of it, every item
// set; the list is emptied again.
void UseModel(DescParseContext* parse) {
    FuzzMachine& machine = Machine();
    ModelDescription* model = DescBuildModel(parse);
    if (!model) {
        return;
    }
    if (!machine.dataPath || !DescRelocate(model, model->header.totalSize) ||
        !AddLoadedModel(model, machine.dataPath)) {
        FreeGlobal(model);
        return;
    }
    SettingsContext* context =
        CreateContextEx(machine.printer, machine.printer, nullptr, 1, kKindDuz, 0, nullptr);
    if (context && context->model == model) {
        SetEveryItem(context);
    }
    DestroyContextEx(context, kReleaseDestroy);
    FreeModelList();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Machine();
    std::vector<DescWarning> warnings;
    DescParseOptions options{&warnings};
    DescParseContext* parse = DescParseBuffer(data, size, &options);
    if (parse) {
        volatile std::size_t length = DumpParsedModel(parse, &warnings).size();
        (void)length;
        UseModel(parse);
    }
    return 0;
}
