// Machine facts: the root named by GRYN_MACHINE and the settings of its machine.ini.
#include "machine_state.h"

#include "store_file.h"
#include "wide.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace gryn::platform {

namespace {
// Loads the machine settings on first use and serves them as a shared, read-only snapshot until
// they are dropped. Dropping them raises a generation counter, which caches compare with the value
// they last saw to know when to read again. Identity is resolved on top of the snapshot: the
// calling thread's override first, then the process's, then machine.ini. The settings and the
// process identity have separate locks, while a thread's identity needs none.
std::mutex g_lock;
std::shared_ptr<const MachineSettings> g_current;
std::atomic<std::uint64_t> g_generation{1};

std::string_view Trim(std::string_view s) {
    // The CR is trimmed so that files with CRLF line ends parse the same; callers have already
    // split at the LF.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
} // namespace

std::string UpperAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return s;
}

SimpleIniLine ParseSimpleIniLine(std::string_view text) {
    SimpleIniLine line;
    const std::string_view t = Trim(text);
    if (t.empty() || t[0] == ';' || t[0] == '#') {
        return line;
    }
    if (t[0] == '[') {
        const size_t close = t.rfind(']');
        line.kind = SimpleIniLine::Kind::Section;
        // For "[Clock]" the last ']' is at 6, so 5 characters from position 1 are taken. Without a
        // ']' the rest of the line is the name.
        line.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return line;
    }
    // Splits at the first '=', so "a=b=c" is key "a" with value "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        return line;
    }
    line.kind = SimpleIniLine::Kind::Entry;
    line.name = Trim(t.substr(0, eq));
    line.value = Trim(t.substr(eq + 1));
    return line;
}

std::map<std::string, std::map<std::string, std::string>> ParseSimpleIni(const std::string& text) {
    std::map<std::string, std::map<std::string, std::string>> out;
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        SimpleIniLine line = ParseSimpleIniLine(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        switch (line.kind) {
        case SimpleIniLine::Kind::Other:
            break;
        case SimpleIniLine::Kind::Section:
            section = UpperAscii(std::move(line.name));
            // Creates the section even if no entry follows. Entries ahead of the first header are
            // stored under the empty section name.
            out[section];
            break;
        case SimpleIniLine::Kind::Entry:
            // A later entry of the same key does not replace the first.
            out[section].try_emplace(UpperAscii(std::move(line.name)), std::move(line.value));
            break;
        }
    }
    return out;
}

std::string MachineSettings::Get(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    auto s = values.find(UpperAscii(section));
    if (s == values.end()) {
        return fallback;
    }
    auto k = s->second.find(UpperAscii(key));
    // The fallback stands in for a missing key; a key present with an empty value answers the
    // empty string.
    return k == s->second.end() ? fallback : k->second;
}

long MachineSettings::GetInt(const std::string& section, const std::string& key, long fallback) const {
    std::string v = Get(section, key);
    // Without this test an empty value would pass the check below as 0, because strtol stops at
    // once on the terminating null.
    if (v.empty()) {
        return fallback;
    }
    char* end = nullptr;
    // Base 0 follows C prefixes: "0x10" is 16 and "010" is 8. Trailing text, as in "12a", gives
    // the fallback.
    long n = std::strtol(v.c_str(), &end, 0);
    return (end && *end == 0) ? n : fallback;
}

std::shared_ptr<const MachineSettings> Machine() {
    // Held while the file is read, so threads arriving together share one load. A caller's pointer
    // stays valid after DropMachineSettings, but keeps showing the old values.
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_current) {
        return g_current;
    }
    auto settings = std::make_shared<MachineSettings>();
    const char* root = std::getenv("GRYN_MACHINE");
    if (root && *root) {
        settings->root = root;
        // "/m//" becomes "/m", while a lone "/" is kept.
        while (settings->root.size() > 1 && settings->root.back() == '/') {
            settings->root.pop_back();
        }
        if (auto text = ReadWholeFile(settings->root + "/machine.ini")) {
            settings->values = ParseSimpleIni(*text);
        }
    }
    std::string dir = settings->Get("System", "WindowsDir", "C:\\Windows");
    // Three characters are kept so that "C:\" does not shrink to "C:", which is not the drive's
    // root.
    while (dir.size() > 3 && dir.back() == '\\') {
        dir.pop_back();
    }
    settings->windowsDir = FromUtf8(dir);
    g_current = settings;
    return g_current;
}

std::uint64_t MachineGeneration() {
    return g_generation.load();
}

void DropMachineSettings() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_current.reset();
    g_generation.fetch_add(1);
}

std::u16string WindowsDir() {
    return Machine()->windowsDir;
}

std::u16string SystemDir() {
    return WindowsDir() + u"\\system32";
}

namespace {
// The identity a process set for itself; it outlives Reload.
struct IdentityOverride {
    bool has = false;
    std::u16string user;
    bool administrator = false;
};
std::mutex g_identityLock;
IdentityOverride g_identity;

// The identity the calling thread acts as (SetThreadIdentity); it comes before the process's.
thread_local IdentityOverride t_identity;

IdentityOverride CurrentOverride() {
    // A thread's own override is read without a lock, as no other thread touches it; the process's
    // is copied out under its lock.
    if (t_identity.has) {
        return t_identity;
    }
    std::lock_guard<std::mutex> guard(g_identityLock);
    return g_identity;
}
} // namespace

// Leaves the generation alone, unlike SetIdentityOverride: caches tied to it are shared by the
// process, whose identity has not changed.
void SetThreadIdentityOverride(bool has, const std::u16string& user, bool administrator) {
    t_identity.has = has;
    t_identity.user = has ? user : std::u16string();
    t_identity.administrator = has && administrator;
}

bool HasThreadIdentity() {
    return t_identity.has;
}

void SetIdentityOverride(bool has, const std::u16string& user, bool administrator) {
    std::lock_guard<std::mutex> guard(g_identityLock);
    g_identity.has = has;
    g_identity.user = has ? user : std::u16string();
    g_identity.administrator = has && administrator;
    // The Windows environment (USERNAME, USERPROFILE) follows the identity.
    g_generation.fetch_add(1);
}

std::u16string ProcessUserName() {
    {
        // The inner scope frees the identity lock before Machine(), which may have to read the
        // settings file.
        std::lock_guard<std::mutex> guard(g_identityLock);
        if (g_identity.has) {
            return g_identity.user;
        }
    }
    return FromUtf8(Machine()->Get("Identity", "User", "user"));
}

std::u16string UserName() {
    return t_identity.has ? t_identity.user : ProcessUserName();
}

bool UserIsAdministrator() {
    IdentityOverride o = CurrentOverride();
    // An override decides alone: one set without administrator rights wins over Administrator=1 in
    // machine.ini.
    if (o.has) {
        return o.administrator;
    }
    return Machine()->GetInt("Identity", "Administrator", 0) != 0;
}

std::u16string ProcessProfileDir() {
    // A configured ProfileDir wins even while a process override names another user; the user name
    // matters just when it is empty.
    std::string dir = Machine()->Get("Identity", "ProfileDir");
    if (dir.empty()) {
        return u"C:\\Users\\" + ProcessUserName();
    }
    return FromUtf8(dir);
}

std::u16string ProfileDir() {
    // [Identity] ProfileDir belongs to the user of machine.ini; a thread acting as another user
    // has that user's own profile folder.
    return t_identity.has ? u"C:\\Users\\" + t_identity.user : ProcessProfileDir();
}

UINT MachineAnsiCodePage() {
    // Every converted character asks for the code page, so the process keeps the answer with the
    // generation it was read at. The generation is read before the settings: a Reload between the
    // two leaves a stale generation beside the fresh value, and the next call reads again.
    static std::mutex lock;
    // g_generation starts at 1, so 0 cannot match on the first call and the setting is read.
    static std::uint64_t generation = 0;
    static UINT codePage = 0;
    std::uint64_t now = MachineGeneration();
    std::lock_guard<std::mutex> guard(lock);
    if (generation != now) {
        codePage = static_cast<UINT>(Machine()->GetInt("System", "AnsiCodePage", 1252));
        generation = now;
    }
    return codePage;
}

} // namespace gryn::platform
