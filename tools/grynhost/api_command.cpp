// The host's api command: calls the settings library's GRYNDrv interface as another program
// does, with records by id and packet fields by their place.
#include "api_command.h"

#include "caps_listing.h"
#include "host_util.h"
#include "status_fields.h"

#include "gryn/gryndrv.h"
#include "platform/winspool.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using host::Fail;

namespace {

// The largest packet or capability record the command hands the library.
constexpr std::size_t kPacketBytes = 4096;

// Entry points of the settings library, filled through the slots that RunApi hands to
// LoadSettingsLibrary. They point into the loaded library, so they are usable only after a
// successful load and while RunApi holds the library object.
struct ApiCalls {
    GRYNDrvCheckAPIVerFn checkApiVer = nullptr;
    GRYNDrvInitFn init = nullptr;
    GRYNDrvEnableFn enable = nullptr;
    GRYNDrvDisableFn disable = nullptr;
    GRYNDrvGetCapsFn getCaps = nullptr;
    GRYNDrvSetStatusFn setStatus = nullptr;
    GRYNDrvGetStatusFn getStatus = nullptr;
    GRYNDrvGetLastErrorFn getLastError = nullptr;
};

// The Windows path of the settings library (PRNDV140) in the printer's driver folder; empty when
// the printer or its driver is unknown.
std::u16string SettingsLibraryPath(const std::string& printer) {
    // The printer name is looked up on the machine in use, so ApiCommand has to select the machine
    // before this runs.
    HANDLE handle = nullptr;
    const std::u16string name = host::Wide(printer);
    if (!OpenPrinterW(name.c_str(), &handle, nullptr)) {
        return {};
    }
    DWORD needed = 0;
    // Asked without a buffer, the spooler fails but leaves the size it needs in `needed`; the
    // second call below then fills a buffer of that size.
    GetPrinterDriverW(handle, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    std::u16string path;
    // A size below the fixed part of the record means the first call gave nothing usable. The path
    // then stays empty and the answer is empty too.
    if (needed >= sizeof(DRIVER_INFO_2W) &&
        GetPrinterDriverW(handle, nullptr, 2, bytes.data(), needed, &needed)) {
        // The strings of the record lie in `bytes`, so the path is copied out before that buffer
        // goes.
        const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(bytes.data());
        path = info->pDriverPath ? info->pDriverPath : u"";
    }
    ClosePrinter(handle);
    // Only the file name is exchanged: a driver path ending in "\3\PRNDV100.DLL" becomes
    // "\3\PRNDV140.DLL". A path without a backslash, the empty one included, gives the empty
    // answer that the caller reports.
    const std::size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string{} : path.substr(0, slash + 1) + u"PRNDV140.DLL";
}

} // namespace

// Finds the library through the printer's driver, loads it and has each entry of `exports` look up
// its name and fill its slot. The caller must keep the returned object as long as it uses the
// slots. On failure the answer is null, `error` holds a message that starts with `command`, and no
// slot may be used, even one already filled.
std::unique_ptr<gryn::platform::LoadedLibrary>
LoadSettingsLibrary(const std::string& command, const std::string& printer, const std::string& family,
                    std::initializer_list<SettingsExport> exports, std::string* error) {
    const std::u16string path = SettingsLibraryPath(printer);
    if (path.empty()) {
        *error = command + ": no printer \"" + printer + "\" on the machine, or it names no driver";
        return nullptr;
    }
    auto library = std::make_unique<gryn::platform::LoadedLibrary>(path.c_str());
    if (!library->get()) {
        *error = command + ": cannot load the settings library " + host::Narrow(path.c_str());
        return nullptr;
    }
    bool complete = true;
    for (const SettingsExport& e : exports) {
        // The lookup stands before `&& complete` so that it runs for each export; the other way
        // round, the first missing name would skip the rest.
        complete = e.take(*library, e.name, e.slot) && complete;
    }
    if (!complete) {
        *error = command + ": the settings library lacks a " + family + " call";
        return nullptr;
    }
    return library;
}

namespace {

// Reads a decimal number, or a hexadecimal one after "0x", and accepts it only when the whole text
// is used up. A leading minus is taken, a plus or a space is not. "0x" alone is too short for the
// prefix test, is read as decimal and fails at the "x". `value` may be changed even when the
// answer is false: "12z" leaves 12 in it.
bool ParseNumber(const std::string& text, std::int64_t* value) {
    int base = 10;
    std::size_t start = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    }
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data() + start, end, *value, base);
    return error == std::errc{} && next == end && start < text.size();
}

// Writes sixteen bytes a row, each row indented by two spaces; with a size of 0 only the line end
// remains.
std::string Hex(const BYTE* bytes, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += i % 16 == 0 ? (i ? "\n  " : "  ") : " ";
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out + "\n";
}

// The ids whose bits the bitmap sets.
std::string BitmapIds(const BYTE* bitmap, std::size_t bytes) {
    std::string out;
    for (std::size_t id = 1; id <= bytes * 8; ++id) {
        // Ids count from 1 and start at the top bit of each byte: id 1 is 0x80 of byte 0, and id
        // 10 is 0x40 of byte 1 (9 / 8 = 1, 9 % 8 = 1).
        if (bitmap[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) {
            out += (out.empty() ? "" : " ") + std::to_string(id);
        }
    }
    return out.empty() ? "none" : out;
}

// Reports a failed call with the library's own error number and gives the exit status. It asks by
// handle, so it has to run before RunApi disables the handle.
int CallFailed(const ApiCalls& calls, GRYNDRV_HANDLE handle, const std::string& what) {
    return Fail("api: " + what + " failed (last error " + std::to_string(calls.getLastError(handle)) + ")");
}

// The named fields of a status record, in packet order.
std::vector<gryn::host::StatusField> FieldsOf(std::uint32_t status) {
    // The field tables are split by status range, so all of them are searched. A status that none
    // of them describes gives an empty list, on which "get" falls back to a byte dump.
    std::vector<gryn::host::StatusField> fields;
    for (auto range :
         {gryn::host::StatusFields1To17(), gryn::host::StatusFields18To35(), gryn::host::StatusFields38To54(),
          gryn::host::StatusFields55To67(), gryn::host::StatusFields68To79And257To269()}) {
        for (const gryn::host::StatusField& field : range) {
            if (field.status == status) {
                fields.push_back(field);
            }
        }
    }
    return fields;
}

// A named field's value as the packet holds it: a number, or the text within its slot in quotes.
std::string FieldValue(const gryn::host::StatusField& field, const BYTE* packet) {
    const BYTE* bytes = packet + field.offset;
    if (field.kind == gryn::host::StatusFieldKind::kText) {
        // The search stops at the end of the slot, so a text that fills it without a terminator is
        // still read within bounds.
        const auto* end = std::find(bytes, bytes + field.size, BYTE{0});
        return "\"" + std::string(bytes, end) + "\"";
    }
    // The word starts at zero, so a one- or two-byte field is zero-extended by the copy; of a
    // number wider than four bytes only the first four are shown.
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, std::min<std::uint32_t>(field.size, 4));
    if (field.kind == gryn::host::StatusFieldKind::kSigned && field.size < 4 &&
        (word & (1u << (field.size * 8 - 1))) != 0) {
        // Fills the bits above a narrow negative value: a two-byte FE FF is read as 0x0000FFFE and
        // becomes 0xFFFFFFFE, which prints as -2. The size test above keeps the shift below the
        // word's 32 bits.
        word |= ~0u << (field.size * 8);
    }
    return field.kind == gryn::host::StatusFieldKind::kSigned
               ? std::to_string(static_cast<std::int32_t>(word))
               : std::to_string(word);
}

// Applies "version=N", "NAME=VALUE" for a named field of the status (a text field takes the text
// as it stands; one that leaves no room for the terminator is refused) and "@OFFSET=VALUE" (a 32-bit
// little-endian word at the packet's byte offset).
bool ApplyField(std::uint32_t status, const std::string& assignment, BYTE* packet, std::string* error) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        *error = "api: set: " + assignment + " is not FIELD=VALUE";
        return false;
    }
    // The first "=" divides the assignment, so a text value may itself contain further ones.
    const std::string field = assignment.substr(0, equals);
    const std::string text = assignment.substr(equals + 1);
    const std::vector<gryn::host::StatusField> named = FieldsOf(status);
    const auto match = std::find_if(named.begin(), named.end(),
                                    [&](const gryn::host::StatusField& f) { return f.name == field; });
    if (match != named.end() && match->kind == gryn::host::StatusFieldKind::kText) {
        if (text.size() >= match->size) {
            *error = "api: set: " + field + " holds at most " + std::to_string(match->size - 1) + " bytes";
            return false;
        }
        // The whole slot is cleared first; otherwise the tail of a longer old text would remain
        // behind a shorter new one.
        std::memset(packet + match->offset, 0, match->size);
        std::memcpy(packet + match->offset, text.data(), text.size());
        return true;
    }
    std::int64_t value = 0;
    // The range covers signed and unsigned 32-bit values alike, so -1 and 4294967295 both store FF
    // FF FF FF.
    if (!ParseNumber(text, &value) || value < INT32_MIN || value > UINT32_MAX) {
        *error = "api: set: " + assignment + " is not FIELD=NUMBER";
        return false;
    }
    const auto word = static_cast<std::uint32_t>(value);
    if (match != named.end()) {
        // A narrow field takes the low bytes of the little-endian word and its neighbours stay
        // untouched: -2 in a two-byte field stores FE FF, which FieldValue reads back as -2 when
        // the field is signed.
        std::memcpy(packet + match->offset, &word, std::min<std::uint32_t>(match->size, 4));
        return true;
    }
    std::int64_t offset = 0;
    if (field == "version") {
        // The version is the word at the start of the packet. An offset may be decimal or
        // hexadecimal and need not be a multiple of four; 4092 is the last one whose word still
        // fits in the 4096 bytes.
        offset = 0;
    } else if (field.size() < 2 || field[0] != '@' || !ParseNumber(field.substr(1), &offset) || offset < 0 ||
               offset + 4 > static_cast<std::int64_t>(kPacketBytes)) {
        *error = "api: set: unknown field " + field +
                 " (version, a field of the record, or @OFFSET of a 32-bit word)";
        return false;
    }
    std::memcpy(packet + offset, &word, sizeof word);
    return true;
}

// Runs one verb on an enabled handle and gives the exit status. Output gathers in `out` and is
// printed only at the end, so a verb that fails halfway prints no partial result. The caller
// guarantees that `verb` is not empty and disables the handle afterwards.
int RunVerb(const ApiCalls& calls, GRYNDRV_HANDLE handle, const std::vector<std::string>& verb) {
    std::vector<BYTE> buffer(kPacketBytes, 0);
    std::ostringstream out;
    std::int64_t id = 0;
    // Parsed once for the verbs that take an id. A missing, malformed or out-of-range id makes
    // their branches fail to match, so the verb ends in the usage error at the bottom.
    const bool hasId = verb.size() >= 2 && ParseNumber(verb[1], &id) && id >= 0 && id <= UINT32_MAX;
    if (verb[0] == "caps" && verb.size() == 1) {
        out << gryn::caps_listing::CapabilityListing(calls.getCaps, handle);
    } else if (verb[0] == "caps" && verb.size() == 2 && verb[1] == "--all") {
        // For this id the answer is not a size but the address of a block that the library
        // allocates, with 0 and -1 standing for failure.
        const std::int32_t answer = calls.getCaps(handle, GRYNDRV_CAPS_BUILD_ALL, nullptr);
        if (answer == 0 || answer == -1) {
            return CallFailed(calls, handle, "caps --all");
        }
        // Going through the unsigned type keeps an address above 0x7FFFFFFF from being
        // sign-extended: 0x80001000 stays that, instead of becoming 0xFFFFFFFF80001000 in a 64-bit
        // pointer.
        auto* block = reinterpret_cast<GRYNDrvAllCapsBlock*>(
            static_cast<std::uintptr_t>(static_cast<std::uint32_t>(answer)));
        out << gryn::caps_listing::BlockListing(block);
        // The block goes back to the library that made it, and only after the listing has been
        // written from it.
        calls.getCaps(handle, GRYNDRV_CAPS_FREE_ALL, block);
    } else if (verb[0] == "last-error" && verb.size() == 1) {
        out << "last error: " << calls.getLastError(handle) << "\n";
    } else if (verb[0] == "caps" && verb.size() == 2 && hasId) {
        // A list is asked for its size first, so that the buffer holds what the fill writes.
        const std::int32_t size = calls.getCaps(handle, static_cast<std::uint32_t>(id), nullptr);
        // The buffer grows once the size times 260 passes 4096 bytes, which is from 16 on (16 *
        // 260 = 4160). A size of 0 or a failure leaves it as it is, and the second call decides
        // the outcome.
        if (size > 0 && static_cast<std::size_t>(size) * 260 > buffer.size()) {
            buffer.assign(static_cast<std::size_t>(size) * 260, 0);
        }
        const std::int32_t answer = calls.getCaps(handle, static_cast<std::uint32_t>(id), buffer.data());
        if (answer == -1) {
            return CallFailed(calls, handle, "caps " + verb[1]);
        }
        out << "caps " << id << ": " << answer << "\n";
        // Here the answer is the bitmap's length in bytes, so it is checked against the buffer
        // before it bounds the reading.
        if (id == GRYNDRV_CAPS_STATUS_BITMAP && answer > 0 &&
            static_cast<std::size_t>(answer) <= kPacketBytes) {
            out << "supported status ids: " << BitmapIds(buffer.data(), static_cast<std::size_t>(answer))
                << "\n";
        }
    } else if (verb[0] == "get" && verb.size() == 2 && hasId) {
        const std::int32_t answer = calls.getStatus(handle, static_cast<std::uint32_t>(id), buffer.data(), 0);
        if (answer == -1) {
            return CallFailed(calls, handle, "get " + verb[1]);
        }
        out << "status " << id << ": " << answer << " bytes\n";
        // The answer counts the record's bytes; it is capped so that neither the dump nor the
        // fields are read past the buffer.
        const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(answer), kPacketBytes);
        const std::vector<gryn::host::StatusField> named = FieldsOf(static_cast<std::uint32_t>(id));
        if (named.empty()) {
            out << Hex(buffer.data(), size);
        } else {
            std::uint32_t version = 0;
            std::memcpy(&version, buffer.data(), sizeof version);
            out << "  version = " << version << "\n";
            for (const gryn::host::StatusField& field : named) {
                // A field is shown only when the returned record holds it whole: a four-byte field
                // at offset 20 needs at least 24 bytes.
                if (field.offset + field.size <= size) {
                    out << "  " << field.name << " = " << FieldValue(field, buffer.data()) << "\n";
                }
            }
        }
    } else if (verb[0] == "set" && verb.size() >= 3 && hasId) {
        // Fields the caller does not name keep the values the record has now.
        const auto status = static_cast<std::uint32_t>(id);
        if (calls.getStatus(handle, status, buffer.data(), 0) == -1) {
            return CallFailed(calls, handle, "get " + verb[1]);
        }
        // Assignments apply in order, so a later one wins over an earlier one for the same bytes.
        // A bad one ends the command before setStatus, so the library never receives a partly
        // edited packet.
        for (std::size_t i = 2; i < verb.size(); ++i) {
            std::string error;
            if (!ApplyField(status, verb[i], buffer.data(), &error)) {
                return Fail(error);
            }
        }
        BYTE changed[64] = {};
        const std::int32_t answer =
            calls.setStatus(handle, status, buffer.data(), changed, GRYNDRV_SET_ACCEPT_NEWER);
        if (answer == -1) {
            return CallFailed(calls, handle, "set " + verb[1]);
        }
        // Without a buffer this asks for the bitmap's size, which tells how much of `changed` to
        // read: 32 bytes cover ids 1 to 256, and any other answer reads all 64, up to id 512.
        const std::int32_t bytes = calls.getCaps(handle, GRYNDRV_CAPS_STATUS_BITMAP, nullptr);
        out << "set status " << id << ": " << answer << "\n";
        out << "changed: " << BitmapIds(changed, bytes == 32 ? 32 : 64) << "\n";
    } else {
        return Fail("api: unknown or incomplete verb \"" + verb[0] + "\"\n" + ApiUsage());
    }
    host::Print(out.str());
    return 0;
}

// Loads the library, opens a session for the printer, runs the verb and closes the session. A
// negative `apiVersion` means that the caller set no limit.
int RunApi(const std::string& printer, std::int64_t apiVersion, const std::vector<std::string>& verb) {
    ApiCalls calls;
    std::string error;
    const auto library = LoadSettingsLibrary("api", printer, "GRYNDrv",
                                             {{"GRYNDrvCheckAPIVer", calls.checkApiVer},
                                              {"GRYNDrvInit", calls.init},
                                              {"GRYNDrvEnable", calls.enable},
                                              {"GRYNDrvDisable", calls.disable},
                                              {"GRYNDrvGetCaps", calls.getCaps},
                                              {"GRYNDrvSetStatus", calls.setStatus},
                                              {"GRYNDrvGetStatus", calls.getStatus},
                                              {"GRYNDrvGetLastError", calls.getLastError}},
                                             &error);
    if (!library) {
        return Fail(error);
    }
    // This call takes the printer's name instead of a handle, so the "version" verb can answer
    // before any session is opened.
    const std::int32_t modelVersion = calls.checkApiVer(printer.c_str());
    if (verb[0] == "version" && verb.size() == 1) {
        host::Print("model interface version: " + std::to_string(modelVersion) + "\n");
        return 0;
    }
    const GRYNDrvCallerInfo info{0, static_cast<std::int32_t>(apiVersion)};
    // Init comes before enable, and a null record stands for no version limit.
    calls.init(1, apiVersion >= 0 ? &info : nullptr);
    const GRYNDRV_HANDLE handle = calls.enable(printer.c_str());
    if (!handle) {
        return Fail("api: GRYNDrvEnable failed for \"" + printer + "\"");
    }
    // RunVerb returns its failures instead of leaving the program, so the handle is disabled on
    // each path, and the library goes out of scope only after that.
    const int status = RunVerb(calls, handle, verb);
    calls.disable(handle);
    return status;
}

} // namespace

// This text also follows the errors for a missing or unknown verb, so a verb added to RunVerb
// needs its entry here.
std::string ApiUsage() {
    return "  api --machine DIR --printer NAME [--api-version N] VERB\n"
           "                                 call the printer's settings library (PRNDV140) as a program\n"
           "                                 does; N limits the interface version agreed (default: the\n"
           "                                 model's). VERB: version | caps ID | caps (every id) |\n"
           "                                 caps --all (the all-capabilities block) | get STATUS |\n"
           "                                 set STATUS FIELD=VALUE... | last-error. A set fills the\n"
           "                                 packet from a get first; FIELD is version, a field of the\n"
           "                                 record by its name in gryndrv.h, or @OFFSET (a 32-bit\n"
           "                                 word at that byte of the packet). A get prints the\n"
           "                                 record's named fields, or its bytes\n";
}

// Takes its options out of its own copy of `args`; what remains is the verb with its operands, so
// the emptiness check has to come after the last option.
int ApiCommand(std::vector<std::string> args) {
    std::string dir;
    std::string printer;
    std::string versionText;
    if (!host::TakeOption(args, "--machine", dir) || !host::TakeOption(args, "--printer", printer)) {
        return Fail("api: --machine DIR and --printer NAME are needed");
    }
    // -1 marks the option as absent, since 0 is a version that can be asked for.
    std::int64_t apiVersion = -1;
    if (host::TakeOption(args, "--api-version", versionText) &&
        (!ParseNumber(versionText, &apiVersion) || apiVersion < 0 || apiVersion > GRYNDRV_VERSION_MAX)) {
        return Fail("api: --api-version takes 0 to 16");
    }
    if (args.empty()) {
        return Fail("api: no verb given\n" + ApiUsage());
    }
    // The machine must be in use before RunApi starts, because the printer, its driver folder and
    // the library are all looked up there.
    if (!fs::exists(fs::path(dir) / "machine.ini") || !host::UseMachine(dir)) {
        return Fail("api: no machine in " + dir);
    }
    return RunApi(printer, apiVersion, args);
}
