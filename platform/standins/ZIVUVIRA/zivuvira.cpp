// Stand-in of the terminal-server status-communication library: a print server played from the
// text file "zivuvira.txt" in the machine root (read again at every call), every call recorded
// with its arguments in "zivuvira.log" there.
//
// Script lines (blank lines and lines starting with '#' are skipped):
//   kind N                 the server kind VMGetServerType answers (default 18)
//   name TEXT              the server printer name (default "\\server\GRYN")
//   id TEXT                the server identification (default "server")
//   os MAJOR PLATFORM      the client record VMClientOSType fills (default 6 2)
//   fail EXPORT CODE       the export answers CODE (after recording the call)
//   file SERVERPATH        a server file: the lines up to "end" are its content (joined by CR LF)
//   size SERVERPATH N      the size answered for the server path (a file without content)
//   data VALUE HEX         a value of the server's printer data
//   devmode FILE           the server devmode: the bytes of FILE in the machine root
//   devmodesize N          the size VMDevmodeSize answers (default: the devmode's)
#include "contracts/status_service_api.h"
#include "platform/machine.h"
#include "platform/wincodepage.h"
#include "platform/winbase.h"
#include "platform/winfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Plays the server side of the status library from a script, so that a caller can be driven
// through chosen answers and failures. The exports share one path: ReadScript builds a fresh
// Script, Record logs the arguments and looks up a scripted failure, and only then are the handle
// and pointers checked and the answer taken from the Script. Nothing is kept in memory between
// calls, so an edit of the script takes effect at the next call. VMPrintConfigConnectEx hands out
// the handle that the file, printer data and devmode exports compare against. VMPrintConfigConnect
// and VMRegFileGetData are refused whatever the script says.
#define GRYN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One fixed value serves every connection. No table of open handles exists, so the value is still
// accepted after VMPrintConfigDisConnect.
constexpr std::uint64_t kHandle = 0x5A170001;
// Also the answer for null pointers in the exports that take a handle, so this code alone does not
// prove that the handle was wrong.
constexpr DWORD kBadHandle = ERROR_INVALID_HANDLE;
constexpr DWORD kNoSuchThing = ERROR_FILE_NOT_FOUND;

// Used both when server paths are stored and when they are looked up, which makes them match
// without regard to case. The lambda takes unsigned char because std::tolower is undefined for
// negative char values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The initial values are the answers when the script file is absent or has no line for them.
struct Script {
    DWORD kind = 18;
    std::string name = "\\\\server\\GRYN";
    std::string id = "server";
    DWORD major = 6;
    DWORD platform = 2;
    // Keyed by the exact, case-sensitive export name. A code of 0 is the same as no entry.
    std::map<std::string, DWORD> fail;
    std::map<std::string, std::string> files; // lower-case server path -> content
    // Consulted by VMRegFileGetSize only. A path that has a size but no content reports that size,
    // yet VMGetDataFile answers ERROR_FILE_NOT_FOUND for it.
    std::map<std::string, DWORD> sizes;       // lower-case server path -> size
    std::map<std::string, std::string> data;  // value name -> bytes
    std::string devmode;
    // A negative value means "use the real length of devmode". The type is wider than DWORD so
    // that every DWORD size stays distinct from -1.
    long long devmodeSize = -1;
};

std::string Root() {
    return gryn::machine::Root();
}

// Takes two digits per byte and drops an odd last digit: "0A1" gives the single byte 0x0A. Writing
// the bound as i + 1 < size also keeps an empty string from wrapping around.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    }
    return bytes;
}

// A file that cannot be opened simply yields no lines and leaves the defaults. Comment lines need
// no test of their own, since a first word starting with '#' matches no keyword. A repeated
// statement for the same key replaces the earlier one.
Script ReadScript() {
    Script script;
    std::ifstream in(Root() + "/zivuvira.txt");
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the line feed. In a script with CR LF endings the carriage return
        // would otherwise become part of names and paths.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        std::string rest;
        // Skips the blanks after the keyword but keeps inner and trailing ones, so a trailing
        // blank becomes part of a name or path.
        std::getline(words >> std::ws, rest);
        std::istringstream args(rest);
        if (word == "kind") {
            // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal: "18", "0x12" and
            // "022" all give 18.
            script.kind = static_cast<DWORD>(std::strtoul(rest.c_str(), nullptr, 0));
        } else if (word == "name") {
            script.name = rest;
        } else if (word == "id") {
            script.id = rest;
        } else if (word == "os") {
            // A missing number leaves its default: "os 5" sets major to 5 and keeps platform at 2.
            args >> script.major >> script.platform;
        } else if (word == "fail") {
            std::string what;
            DWORD code = 0;
            // Read as decimal, unlike kind and size. With no code given it stays 0, and the export
            // does not fail.
            args >> what >> code;
            script.fail[what] = code;
        } else if (word == "file") {
            std::string content;
            std::string body;
            bool first = true;
            // Reads on from the same stream, so content lines are never taken for statements, even
            // those starting with '#'. Without an "end" line the content runs to the end of the
            // script.
            while (std::getline(in, body)) {
                if (!body.empty() && body.back() == '\r') {
                    body.pop_back();
                }
                if (body == "end") {
                    break;
                }
                // The flag, rather than a test for empty content, decides on the separator, so a
                // blank first line is preserved.
                content += (first ? "" : "\r\n") + body;
                first = false;
            }
            // The last line is terminated too: lines "a" and "b" become "a\r\nb\r\n", 6 bytes, and
            // a file with no lines still holds 2 bytes.
            script.files[Lower(rest)] = content + "\r\n";
        } else if (word == "size") {
            // Splits at the last blank because the path itself may contain blanks: "\\s\a b.dat 5"
            // gives the path "\\s\a b.dat" and size 5. A line without a blank is ignored.
            const std::size_t blank = rest.rfind(' ');
            if (blank != std::string::npos) {
                script.sizes[Lower(rest.substr(0, blank))] =
                    static_cast<DWORD>(std::strtoul(rest.c_str() + blank + 1, nullptr, 0));
            }
        } else if (word == "data") {
            std::string value;
            std::string hex;
            // Both parts are split at blanks, so a value name cannot contain one. Its case is kept
            // and matters in the lookup.
            args >> value >> hex;
            script.data[value] = FromHex(hex);
        } else if (word == "devmode") {
            std::ifstream file(Root() + "/" + rest, std::ios::binary);
            script.devmode.assign(std::istreambuf_iterator<char>(file), {});
        } else if (word == "devmodesize") {
            script.devmodeSize = std::strtoll(rest.c_str(), nullptr, 0);
        }
    }
    return script;
}

// Null is logged as a visible word, so each call keeps its full number of columns in the log.
std::string Utf8(LPCWSTR text) {
    return text ? gryn::machine::Utf8(text) : std::string("(null)");
}
std::string Text(const char* text) {
    return text ? std::string(text) : std::string("(null)");
}
std::string Number(std::uint64_t value) {
    return std::to_string(value);
}

// Records the call and answers the scripted failure of the export (0 when none).
DWORD Record(const Script& script, const char* name, const std::vector<std::string>& args) {
    // Opened for append and closed on return, so the line is in the file before the export
    // answers, and successive calls keep their order.
    std::ofstream log(Root() + "/zivuvira.log", std::ios::app);
    log << name;
    for (const std::string& arg : args) {
        log << '\t' << arg;
    }
    log << '\n';
    // Zero doubles as "carry on", which is why callers return at once on any other value.
    auto found = script.fail.find(name);
    return found == script.fail.end() ? 0 : found->second;
}

// The Windows path of an 8-bit path with "%SystemDrive%" and "%SystemRoot%" expanded.
std::u16string Expand(const char* path) {
    WCHAR wide[MAX_PATH] = {};
    // The length -1 converts the terminator as well. A path that does not fit into MAX_PATH units
    // with it fails here and gives an empty result.
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0) {
        return {};
    }
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    std::u16string text(wide);
    // The first two characters are the drive: "C:" out of "C:\Windows".
    const std::u16string drive(windows, 2);
    // Replaces a name only at the start of the path. Only ASCII is folded, because std::tolower is
    // not defined for arbitrary 16-bit units. With "C:\Windows", "%SystemRoot%\x.dat" becomes
    // "C:\Windows\x.dat".
    auto replace = [&text](std::u16string_view name, const std::u16string& by) {
        if (text.size() >= name.size()) {
            std::u16string head = text.substr(0, name.size());
            for (char16_t& c : head) {
                c = c < 128 ? static_cast<char16_t>(std::tolower(static_cast<int>(c))) : c;
            }
            if (head == name) {
                text = by + text.substr(name.size());
            }
        }
    };
    replace(u"%systemdrive%", drive);
    replace(u"%systemroot%", std::u16string(windows));
    return text;
}

} // namespace

// Answers the server kind rather than a status, and a scripted failure code comes back through the
// same return value. Either output may be null and is then skipped.
GRYN_EXPORT DWORD VMGetServerType(LPCWSTR localPrinter, DWORD nameBytes, DWORD identificationBytes,
                                  LPWSTR serverPrinter, BYTE* identification) {
    const Script script = ReadScript();
    if (DWORD failed = Record(script, "VMGetServerType",
                              {Utf8(localPrinter), Number(nameBytes), Number(identificationBytes)})) {
        return failed;
    }
    if (serverPrinter && nameBytes >= 2) {
        // The size arrives in bytes, while the conversion counts 16-bit units: 7 bytes allow 3
        // units, terminator included.
        const int units = static_cast<int>(nameBytes / 2);
        if (MultiByteToWideChar(CP_ACP, 0, script.name.c_str(), -1, serverPrinter, units) == 0) {
            // A name that does not fit leaves an empty string instead of an unterminated piece.
            serverPrinter[0] = 0;
        }
    }
    if (identification && identificationBytes > 0) {
        // Clearing first and copying at most one byte less than the size keeps the result
        // terminated: "server" into 4 bytes gives "ser" and a zero.
        std::memset(identification, 0, identificationBytes);
        std::memcpy(identification, script.id.data(),
                    std::min<std::size_t>(script.id.size(), identificationBytes - 1));
    }
    return script.kind;
}

GRYN_EXPORT DWORD VMSaveInformationClear(LPCWSTR localPrinter, BYTE kind) {
    return Record(ReadScript(), "VMSaveInformationClear", {Utf8(localPrinter), Number(kind)});
}

GRYN_EXPORT DWORD VMPrintConfigConnectEx(BYTE kind, std::uint64_t* handle, BYTE* connection,
                                         const BYTE* identification, DWORD* extra) {
    const Script script = ReadScript();
    // The identification is a fixed-size field that may lack a terminator, so the scan stops at
    // its size.
    std::string id =
        identification
            ? std::string(reinterpret_cast<const char*>(identification),
                          strnlen(reinterpret_cast<const char*>(identification), kServiceIdentificationBytes))
            : "(null)";
    if (DWORD failed = Record(script, "VMPrintConfigConnectEx", {Number(kind), id})) {
        return failed;
    }
    if (!handle || !connection) {
        return ERROR_INVALID_PARAMETER;
    }
    *handle = kHandle;
    // Clears the whole block, so the caller must supply kServiceConnectionBytes bytes. The text is
    // copied without its terminator.
    std::memset(connection, 0, kServiceConnectionBytes);
    std::memcpy(connection, "connection", 10);
    if (extra) {
        *extra = 1;
    }
    return 0;
}

// The scripted failure is ignored, and the handle and connection outputs are left untouched.
GRYN_EXPORT DWORD VMPrintConfigConnect(BYTE kind, std::uint64_t*, BYTE*) {
    Record(ReadScript(), "VMPrintConfigConnect", {Number(kind)});
    return ERROR_NOT_SUPPORTED;
}

// Releases nothing. The connection text is logged, up to 32 bytes, but not checked; only the
// handle decides the answer.
GRYN_EXPORT DWORD VMPrintConfigDisConnect(std::uint64_t handle, BYTE* connection, BYTE kind) {
    const std::string data = connection ? std::string(reinterpret_cast<const char*>(connection),
                                                      strnlen(reinterpret_cast<const char*>(connection), 32))
                                        : "(null)";
    if (DWORD failed =
            Record(ReadScript(), "VMPrintConfigDisConnect", {Number(handle), data, Number(kind)})) {
        return failed;
    }
    return handle == kHandle ? 0 : kBadHandle;
}

GRYN_EXPORT DWORD VMClientOSType(std::uint64_t handle, BYTE kind, OSVERSIONINFOW* info) {
    const Script script = ReadScript();
    if (DWORD failed = Record(script, "VMClientOSType", {Number(handle), Number(kind)})) {
        return failed;
    }
    if (handle != kHandle || !info) {
        return kBadHandle;
    }
    // Fields that the script does not supply, such as the minor version and build number, are
    // answered as zero.
    std::memset(info, 0, sizeof *info);
    info->dwOSVersionInfoSize = sizeof *info;
    info->dwMajorVersion = script.major;
    info->dwPlatformId = script.platform;
    return 0;
}

GRYN_EXPORT DWORD VMRegFileGetSize(std::uint64_t handle, BYTE kind, const char* serverPath, BYTE one,
                                   const char* serverPrinter, DWORD* size) {
    const Script script = ReadScript();
    if (DWORD failed =
            Record(script, "VMRegFileGetSize",
                   {Number(handle), Number(kind), Text(serverPath), Number(one), Text(serverPrinter)})) {
        return failed;
    }
    if (handle != kHandle || !serverPath || !size) {
        return kBadHandle;
    }
    const std::string key = Lower(serverPath);
    *size = 0;
    // A scripted size wins over the real content length, which lets the two disagree. An unknown
    // path is answered with success and size 0, not with an error.
    if (auto sized = script.sizes.find(key); sized != script.sizes.end()) {
        *size = sized->second;
    } else if (auto file = script.files.find(key); file != script.files.end()) {
        *size = static_cast<DWORD>(file->second.size());
    }
    return 0;
}

GRYN_EXPORT DWORD VMRegFileGetData(std::uint64_t handle, BYTE kind, const char* serverPath, BYTE*,
                                   DWORD size) {
    Record(ReadScript(), "VMRegFileGetData", {Number(handle), Number(kind), Text(serverPath), Number(size)});
    return ERROR_NOT_SUPPORTED;
}

// Writes the scripted content to the local path. The size argument is only logged; the length
// written is that of the content.
GRYN_EXPORT DWORD VMGetDataFile(std::uint64_t handle, BYTE kind, const char* serverPath,
                                const char* localPath, DWORD reserved1, DWORD reserved2, DWORD size) {
    const Script script = ReadScript();
    if (DWORD failed = Record(script, "VMGetDataFile",
                              {Number(handle), Number(kind), Text(serverPath), Text(localPath),
                               Number(reserved1), Number(reserved2), Number(size)})) {
        return failed;
    }
    if (handle != kHandle || !serverPath || !localPath) {
        return kBadHandle;
    }
    auto file = script.files.find(Lower(serverPath));
    if (file == script.files.end()) {
        return kNoSuchThing;
    }
    const std::u16string path = Expand(localPath);
    // CREATE_ALWAYS replaces an existing file, so no tail of a longer earlier copy remains.
    HANDLE out =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(out, file->second.data(), static_cast<DWORD>(file->second.size()), &written, nullptr);
    CloseHandle(out);
    return ok ? 0 : GetLastError();
}

GRYN_EXPORT std::int32_t VMGetPrinterDataSize(std::uint64_t handle, BYTE kind, const char* serverPrinter,
                                              const char* keyName, const char* valueName, DWORD* size) {
    const Script script = ReadScript();
    if (DWORD failed =
            Record(script, "VMGetPrinterDataSize",
                   {Number(handle), Number(kind), Text(serverPrinter), Text(keyName), Text(valueName)})) {
        return static_cast<std::int32_t>(failed);
    }
    if (handle != kHandle || !valueName || !size) {
        return kBadHandle;
    }
    // Looked up by value name alone. The printer and key names are only logged, so the same value
    // name under two keys gives the same bytes.
    auto found = script.data.find(valueName);
    if (found == script.data.end()) {
        return kNoSuchThing;
    }
    *size = static_cast<DWORD>(found->second.size());
    return 0;
}

GRYN_EXPORT std::int32_t VMGetPrinterData(std::uint64_t handle, BYTE kind, const char* serverPrinter,
                                          const char* keyName, const char* valueName, DWORD size,
                                          BYTE* buffer) {
    const Script script = ReadScript();
    if (DWORD failed = Record(script, "VMGetPrinterData",
                              {Number(handle), Number(kind), Text(serverPrinter), Text(keyName),
                               Text(valueName), Number(size)})) {
        return static_cast<std::int32_t>(failed);
    }
    if (handle != kHandle || !valueName || !buffer) {
        return kBadHandle;
    }
    auto found = script.data.find(valueName);
    // The size must equal the stored length exactly, as VMGetPrinterDataSize reports it. A
    // mismatch is answered like a missing value, and nothing is copied.
    if (found == script.data.end() || found->second.size() != size) {
        return kNoSuchThing;
    }
    std::memcpy(buffer, found->second.data(), size);
    return 0;
}

// Reports the devmodesize number if one is scripted, otherwise the length of the loaded file,
// which is 0 when there is none.
GRYN_EXPORT DWORD VMDevmodeSize(std::uint64_t handle, BYTE kind, const char* serverPrinter, DWORD* size) {
    const Script script = ReadScript();
    if (DWORD failed = Record(script, "VMDevmodeSize", {Number(handle), Number(kind), Text(serverPrinter)})) {
        return failed;
    }
    if (handle != kHandle || !size) {
        return kBadHandle;
    }
    *size = script.devmodeSize >= 0 ? static_cast<DWORD>(script.devmodeSize)
                                    : static_cast<DWORD>(script.devmode.size());
    return 0;
}

GRYN_EXPORT DWORD VMDevmode(std::uint64_t handle, BYTE kind, const char* serverPrinter, DWORD size,
                            BYTE* devmode) {
    const Script script = ReadScript();
    if (DWORD failed =
            Record(script, "VMDevmode", {Number(handle), Number(kind), Text(serverPrinter), Number(size)})) {
        return failed;
    }
    // Compared with the real bytes, not with devmodesize: for a 220-byte file and "devmodesize
    // 500", a call with 500 is refused. The exact match also keeps the copy below within the
    // stored bytes.
    if (handle != kHandle || !devmode || size != script.devmode.size()) {
        return kBadHandle;
    }
    std::memcpy(devmode, script.devmode.data(), size);
    return 0;
}

// Only logs the library path and entry name; the library is not loaded and the entry is not
// called.
GRYN_EXPORT DWORD VMSetDevmode(BYTE kind, LPCWSTR localPrinter, LPCWSTR libraryPath, const char* entryName,
                               DWORD reserved1, DWORD reserved2) {
    return Record(ReadScript(), "VMSetDevmode",
                  {Number(kind), Utf8(localPrinter), Utf8(libraryPath), Text(entryName), Number(reserved1),
                   Number(reserved2)});
}

GRYN_EXPORT DWORD VMSaveDevmodeClear(LPCWSTR localPrinter, BYTE kind) {
    return Record(ReadScript(), "VMSaveDevmodeClear", {Utf8(localPrinter), Number(kind)});
}
