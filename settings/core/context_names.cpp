// Names bound to a settings context: printer and driver names, the INI paths and the driver
// directory, each kept in its slot of the context's work area.
#include "settings/core/paths.h"

#include "platform/store_reads.h"
#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/public/environment.h"
#include "settings/core/text_util.h"

#include <mutex>
#include <string>

namespace {

// Starts and ends with a backslash: it is appended straight to the system directory, and a file
// name is later appended straight to it.
constexpr std::u16string_view kFallbackDriverDir = u"\\spool\\drivers\\w32x86\\2\\";

// Fills the empty name slots of the context from the spooler's level-2 information.
void FillPrinterFacts(SettingsContext* context) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(context->printer, 2));
    if (info) {
        CachePrinterInfo(info, context);
        FreeGlobal(info);
    }
}

// The driver directory of a printer with its trailing backslash, into *dir; the fall-back under
// the system directory when the driver information cannot be read.
void PutDriverDirText(HANDLE printer, std::u16string* dir) {
    // The emptiness test is needed because DriverFileFolder also answers true for a driver path
    // without a backslash, whose folder is empty.
    if (DriverFileFolder(printer, dir) && !dir->empty()) {
        return;
    }
    WCHAR system[kPathChars] = {};
    if (!SystemDirOf(system, kPathChars)) {
        dir->clear();
        return;
    }
    dir->assign(WView(system));
    dir->append(kFallbackDriverDir);
}

std::u16string DriverDirText(HANDLE printer) {
    std::u16string dir;
    PutDriverDirText(printer, &dir);
    return dir;
}

// Looks only at the second character: "C:\a.ini" counts as a full path, "a.ini" does not and gets
// a folder put in front.
bool HasDrive(std::u16string_view path) {
    return path.size() >= 2 && path[1] == u':';
}

} // namespace

namespace {
// The calling thread's innermost open DriverFolderOnce scope.
thread_local DriverFolderOnce* t_driverFolderScope = nullptr;

// The driver folders read for printers by name, each with the machine's store stamp read before
// the spooler was asked. A few printers are in use at a time; the oldest row gives way.
struct KeptFolderByName {
    // An empty name marks a free row.
    std::u16string name;
    GRYN_STORE_STAMP stamp{};
    std::u16string folder;
};
constexpr std::size_t kKeptFoldersByName = 8;
// Guards both the rows and the index of the next row to give way.
std::mutex g_byNameLock;
KeptFolderByName g_byName[kKeptFoldersByName];
std::size_t g_byNameNext = 0;

bool SameStamp(const GRYN_STORE_STAMP& a, const GRYN_STORE_STAMP& b) {
    return a.machine == b.machine && a.counter == b.counter && a.writes == b.writes && a.hives == b.hives;
}

// The folder kept for the name while the stamp stands.
bool FindDriverFolderByName(std::u16string_view name, std::u16string* dir) {
    // A stamp that cannot be read counts as a miss, since no row could then be shown to be
    // current.
    GRYN_STORE_STAMP now{};
    if (name.empty() || !GrynStoreStamp(&now)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(g_byNameLock);
    for (const KeptFolderByName& row : g_byName) {
        if (!row.name.empty() && row.name == name && SameStamp(row.stamp, now)) {
            *dir = row.folder;
            return true;
        }
    }
    return false;
}

// Keeps the folder fetched after the stamp was read.
void KeepDriverFolderByName(std::u16string_view name, const GRYN_STORE_STAMP& stamp,
                            const std::u16string& dir) {
    std::lock_guard<std::mutex> guard(g_byNameLock);
    KeptFolderByName* slot = nullptr;
    // A name already present keeps its row and only gets the new stamp and folder, so no name
    // takes up two rows. The name must not be empty, or it would match a free row;
    // DriverFileFolder sees to that.
    for (KeptFolderByName& row : g_byName) {
        if (row.name == name) {
            slot = &row;
        }
    }
    if (!slot) {
        // Rows are given out in a ring: eight different names fill rows 0 to 7 and the ninth
        // replaces row 0. Refreshing a known name does not move the index.
        slot = &g_byName[g_byNameNext];
        g_byNameNext = (g_byNameNext + 1) % kKeptFoldersByName;
    }
    slot->name.assign(name);
    slot->stamp = stamp;
    slot->folder = dir;
}

} // namespace

// Clears only the by-name rows. A folder already held by an open DriverFolderOnce scope stays in
// use until that scope ends.
void ForgetDriverFoldersByName() {
    std::lock_guard<std::mutex> guard(g_byNameLock);
    for (KeptFolderByName& row : g_byName) {
        row = KeptFolderByName{};
    }
}

// Scopes form a per-thread stack linked through outer_. They must end on the thread that opened
// them and in reverse order, because the destructor simply puts outer_ back as the innermost.
DriverFolderOnce::DriverFolderOnce(HANDLE printer, std::u16string_view printerName)
    : printer_(printer), printerName_(printerName), outer_(t_driverFolderScope) {
    t_driverFolderScope = this;
}

DriverFolderOnce::~DriverFolderOnce() {
    t_driverFolderScope = outer_;
}

// Tries the cheapest source first: the open scope, the text kept for the printer, the by-name
// rows, then the spooler. False only when the spooler has to be asked and gives nothing; that
// failure is not remembered, so the next call asks again.
bool DriverFileFolder(HANDLE printer, std::u16string* dir) {
    dir->clear();
    DriverFolderOnce* scope = t_driverFolderScope;
    // Walks outwards past scopes of other printers. A null handle matches no scope and ends with
    // none.
    while (scope && (!printer || scope->printer_ != printer)) {
        scope = scope->outer_;
    }
    if (scope && scope->known_) {
        *dir = scope->folder_;
        return true;
    }
    const std::u16string_view name = scope ? scope->printerName_ : std::u16string_view{};
    if (!FindPrinterText(printer, PrinterText::DriverFolder, dir) && !FindDriverFolderByName(name, dir)) {
        // Stamp and change count are read before the spooler is asked. If the store changes during
        // the call, the row carries the older stamp and the next lookup misses instead of serving
        // an outdated folder.
        GRYN_STORE_STAMP stamp{};
        const bool stamped = !name.empty() && GrynStoreStamp(&stamp);
        const ULONGLONG count = GrynSpoolerChangeCount();
        auto* info = static_cast<DRIVER_INFO_3W*>(AllocPrinterDriverInfo(printer, 3));
        if (!info) {
            return false;
        }
        *dir = KeepDriverFileFolder(printer, count, info->pDriverPath);
        // Freed only now, because the driver path read above lies inside this block.
        FreeGlobal(info);
        if (stamped) {
            KeepDriverFolderByName(name, stamp, *dir);
        }
    }
    if (scope) {
        // The flag is separate from the text so that an empty folder also counts as a known
        // answer.
        scope->folder_ = *dir;
        scope->known_ = true;
    }
    return true;
}

struct PrinterLookupsOnce::Scopes {
    SharedDataDirOnce sharedDir;
    DriverFolderOnce driverFolder;
    Scopes(HANDLE printer, std::u16string_view printerName) : driverFolder(printer, printerName) {}
};

PrinterLookupsOnce::PrinterLookupsOnce(HANDLE printer, std::u16string_view printerName)
    : scopes_(std::make_unique<Scopes>(printer, printerName)) {}

// Defined here because destroying the held Scopes needs its complete type.
PrinterLookupsOnce::~PrinterLookupsOnce() = default;

std::u16string KeepDriverFileFolder(HANDLE printer, ULONGLONG count, LPCWSTR driverPath) {
    const std::u16string_view path = WView(driverPath);
    const std::size_t cut = path.rfind(u'\\');
    // Keeps the last backslash: "C:\drv\a.dll" gives "C:\drv\". A path without one gives empty
    // text, which is kept as well.
    std::u16string dir = cut == std::u16string_view::npos ? u"" : std::u16string(path.substr(0, cut + 1));
    KeepPrinterText(printer, PrinterText::DriverFolder, count, dir);
    return dir;
}

// The spooler is asked only while the slot is empty. The answer points into the work area, so it
// must not outlive the context.
LPCWSTR PrinterNameOf(SettingsContext* context) {
    if (!context || !context->work) {
        return u"";
    }
    if (context->work->printerName[0] == 0) {
        FillPrinterFacts(context);
    }
    return context->work->printerName;
}

LPCWSTR DriverNameOf(SettingsContext* context) {
    if (!context || !context->work) {
        return u"";
    }
    UiState* work = context->work;
    if (work->driverName[0] == 0) {
        FillPrinterFacts(context);
    }
    // Reached with an empty slot only when the spooler gave no driver name. Once the record's name
    // fills the slot, later calls no longer ask the spooler.
    if (work->driverName[0] == 0) {
        PutText(work->driverName, kNameChars,
                WView(DriverRecordText(context->driverRecord, kDrvFallbackDriverName)));
    }
    return work->driverName;
}

// Builds the path anew on each call in the same slot, so text returned earlier changes with it.
LPCWSTR IniPathOf(SettingsContext* context) {
    if (!context || !context->work) {
        return u"";
    }
    UiState* work = context->work;
    const std::u16string_view iniName = WView(DriverRecordText(context->driverRecord, kDrvSettingsIniName));
    if (HasDrive(iniName)) {
        PutText(work->iniPath, kPathChars, iniName);
        return work->iniPath;
    }
    WCHAR folder[kPathChars] = {};
    if (IsTerminalServer(context->printer) && !HasAnyFlag(work->kind, ContextKind::kSharedIni)) {
        UserDataDir(context, folder, kPathChars);
    }
    // Still empty when the per-user folder does not apply or could not be found; both cases use
    // the shared folder.
    if (folder[0] == 0) {
        SharedDirOrSystem(context, folder, kPathChars);
    }
    // The folder, a backslash and the name are joined in the slot itself; a path that does not fit
    // leaves it empty.
    const std::u16string_view dir = WView(folder);
    // The sum leaves out the terminator, hence >=: a folder of 20 and a name of 10 characters need
    // 31 plus the final zero, so 32 places.
    if (dir.empty() || dir.size() + 1 + iniName.size() >= kPathChars) {
        work->iniPath[0] = 0;
        return work->iniPath;
    }
    dir.copy(work->iniPath, dir.size());
    work->iniPath[dir.size()] = u'\\';
    iniName.copy(work->iniPath + dir.size() + 1, iniName.size());
    // string_view::copy writes no terminator.
    work->iniPath[dir.size() + 1 + iniName.size()] = 0;
    return work->iniPath;
}

// Works without a context, so the INI name comes from the template driver record. Unlike
// IniPathOf, an empty per-user folder in mode 1 does not lead to the shared one; the answer is 0
// with empty text.
int ExportIniFileName(LPWSTR destination, std::size_t size, int mode, HANDLE printer) {
    if (!destination || size == 0) {
        return 0;
    }
    WCHAR folder[kPathChars] = {};
    if (mode == 1) {
        UserDataDirP(printer, folder, kPathChars);
    } else {
        SharedDirOrSystemP(printer, folder, kPathChars);
    }
    if (folder[0] == 0) {
        destination[0] = 0;
        return 0;
    }
    std::u16string iniName(WView(DriverRecordText(GetTemplateDriverRecord(), kDrvSettingsIniName)));
    std::size_t limit = size < kPathChars ? size : kPathChars;
    return PutText(destination, limit, std::u16string(WView(folder)) + u"\\" + iniName) ? 1 : 0;
}

LPCWSTR ModelIniPathOf(SettingsContext* context) {
    if (!context || !context->work) {
        return u"";
    }
    std::u16string name(WView(DriverRecordText(context->driverRecord, kDrvModelIniName)));
    // No separator is added, as the driver directory already ends in a backslash.
    std::u16string path = HasDrive(name) ? name : DriverDirText(context->printer) + name;
    PutText(context->work->modelIniPath, kPathChars, path);
    return context->work->modelIniPath;
}

LPCWSTR DriverDirOf(SettingsContext* context) {
    if (!context || !context->work) {
        return u"";
    }
    std::u16string dir;
    PutDriverDirText(context->printer, &dir);
    PutText(context->work->driverDir, kPathChars, dir);
    return context->work->driverDir;
}

// No size is passed: the destination must have room for kPathChars characters.
void DriverDirOfPrinter(HANDLE printer, LPWSTR destination) {
    if (destination) {
        PutText(destination, kPathChars, DriverDirText(printer));
    }
}

// Shares the driverDir slot with DriverDirOf, so each call overwrites the text the other returned.
// Copy the first result before asking for the second.
LPCWSTR DriverFilePath(SettingsContext* context, LPCWSTR name) {
    if (!context || !context->work) {
        return u"";
    }
    std::u16string path = DriverDirText(context->printer) + std::u16string(WView(name));
    PutText(context->work->driverDir, kPathChars, path);
    return context->work->driverDir;
}
