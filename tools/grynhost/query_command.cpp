// The host's query command: a device query of a printer and what it stored.
#include "query_command.h"

#include "host_util.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/store/device_info.h"
#include "settings/store/device_items.h"
#include "settings/store/device_query.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using host::Fail;

namespace {

// Where the outcome of the query was kept: printer data, or the common INI for a user who may not
// write printer data.
std::string StoredWhere(SettingsContext* context) {
    DWORD flag = 0;
    if (GetBidiFlagData(context->printer, &flag) && flag == 1 && !HasBidiFlagInIni(context)) {
        return "printer data";
    }
    return HasBidiFlagInIni(context) ? "the common INI" : "nowhere";
}

// Every device item of the context that is not zero or empty, by field name.
void PrintDeviceItems(SettingsContext* context, std::ostream& out) {
    const FieldDictionary* dictionary = context->dictionary;
    for (int i = 0; dictionary && i < dictionary->count; ++i) {
        const FieldDescriptor* row = &dictionary->rows[i];
        const LPCWSTR name = FieldKeyName(context, static_cast<std::uint16_t>(row->id));
        if (!IsDeviceItem(row) || !name) {
            continue;
        }
        const std::uint64_t value = GetFieldValue(context, row);
        if (IsDeviceTextItem(row)) {
            const char* text = reinterpret_cast<const char*>(value);
            if (text && *text) {
                out << host::Narrow(name) << "=" << text << "\n";
            }
        } else if (static_cast<std::int32_t>(value) != 0) {
            out << host::Narrow(name) << "=" << static_cast<std::int32_t>(value) << "\n";
        }
    }
}

int RunQuery(const std::string& printer) {
    const std::u16string name = host::Wide(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.c_str(), &handle, nullptr)) {
        return Fail("query: no printer \"" + printer + "\" on the machine");
    }
    EngineProcessAttach();
    SettingsContext* context = CreateContextEx(handle, handle, nullptr, 0, kKindDriverApi, 0, nullptr);
    int status = 0;
    if (!context || !context->model) {
        status = Fail("query: the printer's model cannot be loaded");
    } else if (!ObtainDeviceInfoQuiet(context) || GetWorkField710(context) != 1) {
        status = Fail("query: the device of \"" + printer + "\" did not answer");
    } else {
        std::ostringstream out;
        out << "device query of \"" << printer << "\": stored in " << StoredWhere(context) << "\n";
        DWORD flag = 0;
        if (HasBidiFlagInIni(context)) {
            out << "BidiFlag=" << IsBidiFlagSet(context) << "\n";
        } else if (GetBidiFlagData(context->printer, &flag)) {
            out << "BidiFlag=" << flag << "\n";
        }
        out << "BidiFunc=" << static_cast<int>(GetWorkField722(context)) << "\n";
        PrintDeviceItems(context, out);
        std::cout << out.str();
    }
    DestroyContextEx(context, kReleaseDestroy);
    EngineProcessDetach();
    ClosePrinter(handle);
    return status;
}

} // namespace

int QueryCommand(std::vector<std::string> args) {
    std::string dir;
    std::string printer;
    if (!host::TakeOption(args, "--machine", dir) || !host::TakeOption(args, "--printer", printer)) {
        return Fail("query: --machine DIR and --printer NAME are needed");
    }
    if (!args.empty()) {
        return Fail("query: unexpected argument " + args[0]);
    }
    if (!fs::exists(fs::path(dir) / "machine.ini") || !host::UseMachine(dir)) {
        return Fail("query: no machine in " + dir);
    }
    return RunQuery(printer);
}
