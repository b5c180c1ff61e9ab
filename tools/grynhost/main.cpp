// grynhost: plays the print subsystem (spooler, graphics engine, calling program) for the
// driver's libraries on a machine root.
#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/model/desc_reader.h"
#include "settings/model/model_dump.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: grynhost <command> [options]\n"
    "commands:\n"
    "  model dump FILE [--warnings]   parse a model description and print what was understood;\n"
    "                                 --warnings also lists the statements dropped, by line\n";

int Fail(const std::string& message) {
    std::cerr << "grynhost: " << message << "\n";
    return 1;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

int ModelDump(const std::vector<std::string>& args) {
    std::string file;
    bool warnings = false;
    for (const std::string& a : args) {
        if (a == "--warnings") {
            warnings = true;
        } else if (!a.empty() && a[0] == '-') {
            return Fail("model dump: unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            return Fail("model dump: more than one file");
        }
    }
    if (file.empty()) {
        return Fail("model dump: no file given");
    }
    std::string bytes;
    if (!ReadFile(file, bytes)) {
        return Fail("model dump: cannot read " + file);
    }
    std::vector<DescWarning> dropped;
    DescParseOptions options{warnings ? &dropped : nullptr};
    DescParseContext* parse = DescParseBuffer(bytes.data(), bytes.size(), &options);
    if (!parse) {
        return Fail("model dump: " + file + " is not a readable model description");
    }
    std::cout << DumpParsedModel(parse, warnings ? &dropped : nullptr);
    DescFreeParse(parse);
    return 0;
}

namespace fs = std::filesystem;

constexpr char16_t kDriverName[] = u"KESMO tallix Pro Q710 GRYN";
constexpr char kDefaultPrinter[] = "GRYN Demo";

// Options of the form --name VALUE.
bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) {
            value = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return true;
        }
    }
    return false;
}

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; text && *text; ++text) {
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return out;
}

// The folder of this program's built libraries (bin/../lib).
fs::path LibraryFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "lib";
}

bool UseMachine(const std::string& dir) {
    if (::setenv("GRYN_MACHINE", fs::absolute(dir).c_str(), 1) != 0) {
        return false;
    }
    gryn::machine::Reload();
    return true;
}

bool CopyInto(const fs::path& source, const std::u16string& windowsFolder, const std::string& name) {
    std::string folder = gryn::machine::HostPath(windowsFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::copy_file(source, fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

int Install(std::vector<std::string> args) {
    std::string dir;
    std::string printer = kDefaultPrinter;
    if (!TakeOption(args, "--machine", dir)) {
        return Fail("install: --machine DIR is needed");
    }
    TakeOption(args, "--printer", printer);
    if (!args.empty()) {
        return Fail("install: unexpected argument " + args[0]);
    }
    if (!gryn::machine::Create(fs::absolute(dir).string()) || !UseMachine(dir)) {
        return Fail("install: cannot create a machine in " + dir);
    }
    std::u16string driverFolder = gryn::machine::DriverFolder();
    fs::path lib = LibraryFolder();
    const char* const driverFiles[] = {"PRNDV100.so", "PRNDV130.so", "PRNDV140.so", "PRNCM150.so"};
    for (const char* file : driverFiles) {
        if (!CopyInto(lib / file, driverFolder, file)) {
            return Fail(std::string("install: cannot copy ") + (lib / file).string());
        }
    }
    fs::path models = GRYN_MODELS_DIR;
    if (!CopyInto(lib / "UserEnv.so", u"C:\\Windows\\system32", "UserEnv.so") ||
        !CopyInto(models / "PRNDV171.GRD", driverFolder, "PRNDV171.GRD") ||
        !CopyInto(models / "PRNDV172.ini", driverFolder, "PRNDV172.ini")) {
        return Fail("install: cannot copy the model files from " + models.string());
    }
    gryn::machine::PrinterSetup setup;
    setup.printerName = Wide(printer);
    setup.driverName = kDriverName;
    setup.driverFile = u"PRNDV100.DLL";
    setup.configFile = u"PRNDV130.DLL";
    setup.dataFile = u"PRNDV171.GRD";
    setup.helpFile = u"PRNDV1us.chm";
    setup.dependentFiles =
        std::u16string(u"PRNDV140.DLL") + u'\0' + u"PRNCM150.DLL" + u'\0' + u"PRNDV172.ini";
    if (!gryn::machine::InstallPrinter(setup)) {
        return Fail("install: cannot install the printer");
    }
    std::cout << "installed printer \"" << printer << "\" on " << Narrow(kDriverName) << " in " << dir
              << "\n";
    return 0;
}

// The name of an option value of a field: its symbol, else the number.
std::string ValueName(std::uint16_t field, std::int64_t value) {
    const SymbolRow* symbol = FindSymbolByValue(nullptr, field, static_cast<std::uint16_t>(value));
    return symbol ? std::string(symbol->name) : std::to_string(value);
}

std::string TypeName(std::uint16_t type) {
    switch (type & ~(kUiIdentity | kUiTypeUnknown)) {
    case kUiPickOne:
        return "PickOne";
    case kUiPickMany:
        return "PickMany";
    case kUiBoolean:
        return "Boolean";
    case kUiNumeric:
        return "Numeric";
    case kUiString:
        return "String";
    case kUiPickPage:
        return "PickPage";
    case kUiPickSlot:
        return "PickSlot";
    case kUiFontTbl:
        return "FontTbl";
    default:
        return "type" + std::to_string(type);
    }
}

void ListItems(SettingsContext* context) {
    std::cout << "item\tfield\ttype\tcurrent\tdefault\trules\n";
    for (const UiEntry* e = context->model->header.entries; e; e = e->next) {
        if (e->aliasKey != 0 || e->itemId == 0) {
            continue;
        }
        const ModelEntry* entry = ModelEntryById(context, e->key);
        LPCWSTR field = FieldKeyName(context, e->itemId);
        bool numeric = (e->typeWord & 3) == 0;
        FieldDescriptor* d = FindField(context, e->itemId);
        auto current =
            static_cast<std::int64_t>(static_cast<std::int32_t>(GetItemOption(context, e->itemId)));
        std::int32_t fallback = GetNodeDefaultValue(e->itemId, context);
        std::string currentText = numeric ? std::to_string(current) : ValueName(e->itemId, current);
        if (d && IsTextType(FieldTypeCode(d))) {
            WCHAR text[1025] = {};
            GetFieldText(context, d, text, 1025);
            currentText = "\"" + Narrow(text) + "\"";
        }
        std::string rules;
        rules += IsOptionDisabled(e, 0, context) ? "disabled" : "enabled";
        rules += IsOptionHidden(e, 0, context) ? " hidden" : "";
        std::cout << (entry ? entry->name : "?") << "\t" << (field ? Narrow(field) : "-") << "\t"
                  << TypeName(e->typeWord) << "\t" << currentText << "\t"
                  << (numeric ? std::to_string(fallback) : ValueName(e->itemId, fallback)) << "\t" << rules
                  << "\n";
    }
}

int Settings(std::vector<std::string> args) {
    std::string dir;
    std::string printer;
    if (!TakeOption(args, "--machine", dir) || !TakeOption(args, "--printer", printer)) {
        return Fail("settings: --machine DIR and --printer NAME are needed");
    }
    if (!args.empty()) {
        return Fail("settings: unexpected argument " + args[0]);
    }
    if (!fs::exists(fs::path(dir) / "machine.ini") || !UseMachine(dir)) {
        return Fail("settings: no machine in " + dir);
    }
    std::u16string name = Wide(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.c_str(), &handle, nullptr)) {
        return Fail("settings: no printer \"" + printer + "\" on the machine");
    }
    // The host runs the engine as a library's process does: started before the first context.
    EngineProcessAttach();
    SettingsContext* context =
        CreateContextEx(handle, handle, nullptr, 0, kKindDocumentProperties, 0, nullptr);
    if (!context || !context->model) {
        DestroyContextEx(context, kReleaseDestroy);
        EngineProcessDetach();
        ClosePrinter(handle);
        return Fail("settings: the printer's model cannot be loaded");
    }
    ListItems(context);
    DestroyContextEx(context, kReleaseDestroy);
    EngineProcessDetach();
    ClosePrinter(handle);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 1;
    }
    if (args[0] == "--help" || args[0] == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (args[0] == "install") {
        return Install(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "settings") {
        return Settings(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args.size() >= 2 && args[0] == "model" && args[1] == "dump") {
        return ModelDump(std::vector<std::string>(args.begin() + 2, args.end()));
    }
    std::cerr << kUsage;
    return Fail("unknown command '" + args[0] + "'");
}
