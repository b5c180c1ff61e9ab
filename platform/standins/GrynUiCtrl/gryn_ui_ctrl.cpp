// Stand-in of a UI-control plug-in: serves the UI-control interface and takes over the copy
// guard and the watermark as the machine settings tell it.
//
// Each copy of the library reads the section named after its own file name without extension
// (a copy "UiCtlA.so" reads [UiControl UiCtlA]) of machine.ini:
//   Controls  flag word of the items it takes over: bit 0 copy guard, bit 1 watermark [0]
//   Version   the one interface version it serves [256]
//   Open      0 makes every connection fail [1]
//   Log       1 appends one line per call to "uictrl-<name>.log" in the machine root [0]
#include "platform/machine.h"
#include "contracts/ui_control_interface.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The library's own file name without folder and extension.
std::string OwnName() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&OwnName), &info) || !info.dli_fname) {
        return "";
    }
    std::string name = info.dli_fname;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A number of the library's section; fallback when absent or not a 32-bit number.
DWORD Setting(const char* key, DWORD fallback) {
    const std::string text = gryn::machine::GetSetting("UiControl " + OwnName(), key);
    if (text.empty() || text[0] == '-') {
        return fallback;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != 0 || value > 0xFFFFFFFFull) {
        return fallback;
    }
    return static_cast<DWORD>(value);
}

void Log(const std::string& line) {
    if (Setting("Log", 0) == 1 && !gryn::machine::Root().empty()) {
        std::ofstream out(gryn::machine::Root() + "/uictrl-" + OwnName() + ".log", std::ios::app);
        out << line << '\n';
    }
}

// One connection: the printer it was opened for.
struct Connection {
    HANDLE printer;
};

BOOL Open(HANDLE printer, void** connection) {
    if (!connection) {
        return FALSE;
    }
    *connection = nullptr;
    if (Setting("Open", 1) == 0) {
        Log("open refused");
        return FALSE;
    }
    *connection = new Connection{printer};
    Log("open");
    return TRUE;
}

BOOL Close(void* connection) {
    Log("close");
    delete static_cast<Connection*>(connection);
    return TRUE;
}

BOOL Query(void* connection, DWORD item, DWORD* value) {
    if (!connection || !value || (item != kUiControlCopyGuard && item != kUiControlWaterMark)) {
        return FALSE;
    }
    *value = (Setting("Controls", 0) >> (item - 1)) & 1;
    Log("query " + std::to_string(item));
    return TRUE;
}

UiControlInterface g_interface{nullptr, nullptr, Open, Close, Query};

} // namespace

// Hands out the interface when the version is the one this plug-in serves.
extern "C" __attribute__((visibility("default"))) BOOL UICTRLGetInterface(DWORD version,
                                                                          UiControlInterface** iface) {
    if (!iface) {
        return FALSE;
    }
    *iface = nullptr;
    if (version != Setting("Version", kUiControlInterfaceVersion)) {
        Log("version " + std::to_string(version) + " refused");
        return FALSE;
    }
    *iface = &g_interface;
    Log("get interface");
    return TRUE;
}

// Takes back the interface that UICTRLGetInterface handed out.
extern "C" __attribute__((visibility("default"))) void UICTRLDisposeInterface(UiControlInterface* iface) {
    Log(iface == &g_interface ? "dispose" : "dispose of a foreign interface");
}
