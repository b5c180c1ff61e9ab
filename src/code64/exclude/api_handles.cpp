// Handles of the driver API: version negotiation, enable and disable, the printer of each call,
// the per-handle last error and the capability dispatch.
#include "api_globals.h"
#include "api_handles.h"
#include "api_helpers.h"
#include "caps/all_caps_block.h"
#include "caps/caps_support.h"
#include "devmode_calls.h"

#include "platform/wincodepage.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/api.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace gryn::api {

namespace {

// The table of open handles. Its structure is guarded (enable and disable may run on other threads
// than calls on other handles); what a handle refers to is used by one thread at a time.
std::mutex g_tableLock;
std::map<DrvHandle, std::unique_ptr<ApiHandle>> g_handles;
DrvHandle g_nextHandle = 1;

constexpr std::int32_t kNoVersionInModel = -1;
// DocumentPropertiesW's mode that fills the output devmode.
constexpr DWORD kDevmodeOutBuffer = 2;

// A printer opened for a step and closed with the object.
struct OpenedPrinter {
    HANDLE handle = nullptr;
    OpenedPrinter(LPCWSTR name, ACCESS_MASK access) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        if (!OpenPrinterW(name, &handle, access ? &defaults : nullptr)) {
            handle = nullptr;
        }
    }
    ~OpenedPrinter() {
        if (handle) {
            ClosePrinter(handle);
        }
    }
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
};

// The folder of the printer's driver file, with its last backslash; empty when unknown.
std::u16string DriverDirectoryOf(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W)) {
        return {};
    }
    std::vector<BYTE> bytes(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, bytes.data(), needed, &needed)) {
        return {};
    }
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(bytes.data());
    if (!info->pDriverPath) {
        return {};
    }
    std::u16string path(info->pDriverPath);
    const std::size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string{} : path.substr(0, slash + 1);
}

// The model INI of the printer: the driver record's file name, a full path when its second
// character is ':', else in the driver's folder; empty when neither is known.
std::u16string ModelIniPathOf(HANDLE printer) {
    LPCWSTR name = TemplateDriverRecordText(EngineDriverSlot::kModelIni);
    if (!name || !name[0]) {
        return {};
    }
    if (name[1] == u':') {
        return name;
    }
    const std::u16string folder = DriverDirectoryOf(printer);
    return folder.empty() ? std::u16string{} : folder + name;
}

// The "GRYNAPIVer" of the model INI of the named printer; -1 when it cannot be read.
std::int32_t ReadApiVersion(const std::u16string& name) {
    std::u16string ini;
    {
        OpenedPrinter printer(name.c_str(), 0);
        if (!printer.handle) {
            return kNoVersionInModel;
        }
        ini = ModelIniPathOf(printer.handle);
    }
    if (ini.empty()) {
        return kNoVersionInModel;
    }
    return static_cast<std::int32_t>(
        GetPrivateProfileIntW(u"GRYNAPI", u"GRYNAPIVer", kNoVersionInModel, ini.c_str()));
}

DrvHandle EnterHandle(std::unique_ptr<ApiHandle> record) {
    std::lock_guard lock(g_tableLock);
    DrvHandle id = g_nextHandle++;
    if (id == 0) { // after a wrap, 0 stays "no handle"
        id = g_nextHandle++;
    }
    record->id = id;
    g_handles.emplace(id, std::move(record));
    return id;
}

// Frees what the record holds and destroys its context.
void ReleaseHandleRecord(ApiHandle& record) {
    // The list sizes the handle's caller was told go with it (the table would otherwise keep
    // growing with every handle, and hand a count on after the ids wrap).
    ForgetToldCounts(record.id);
    FreeSettingsImageCopy(record.qualityCopy);
    record.qualityCopy = nullptr;
    record.constraintFlags.clear();
    if (record.context) {
        DetachDriverApiBlock(record.context);
        DestroyContextEx(record.context, ReleaseType::kDestroy);
        record.context = nullptr;
    }
}

// The work-area part of an enable: name, block, constraint flags and quality copy (with the version
// of the model in force), the stamp and quality entries the API uses. False when any fails.
bool SetUpHandle(ApiHandle& record) {
    SettingsContext* context = record.context;
    if (!ContextHasWorkArea(context) || !SetContextPrinterName(context, record.printerName.c_str()) ||
        !AttachDriverApiBlock(context)) {
        return false;
    }
    {
        const ModelVersionInForce modelVersion;
        record.flagStatusIds = GetStatusIdLimit(1);
        try {
            record.constraintFlags.assign(std::size_t{record.flagStatusIds} * kRelatedItems,
                                          ConstraintFlag{});
        } catch (const std::bad_alloc&) {
            return false;
        }
        record.qualityCopy = AllocSettingsImageCopy(GetSettingsImage(context));
        SetDriverApiLastError(context, 0);
    }
    if (!record.qualityCopy || !StartApiChapterData(context)) {
        return false;
    }
    ContextDeriveFlags(context);
    ApplyDefaultPathByOs(context);
    AddQualityEntry128(context);
    if (!HasStamp256Entry(context)) {
        CreateStamp256(context);
    }
    return true;
}

} // namespace

ApiHandle* FindHandle(DrvHandle handle) {
    if (handle == 0) {
        return nullptr;
    }
    std::lock_guard lock(g_tableLock);
    const auto found = g_handles.find(handle);
    return found == g_handles.end() ? nullptr : found->second.get();
}

bool WidePrinterName(const char* name, std::size_t capacity, std::u16string* wide) {
    if (!name || !name[0] || capacity == 0) {
        return false;
    }
    std::vector<WCHAR> buffer(capacity);
    const int n =
        MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, name, -1, buffer.data(), static_cast<int>(capacity));
    if (n <= 1) {
        return false;
    }
    wide->assign(buffer.data(), static_cast<std::size_t>(n - 1));
    return true;
}

std::int32_t CheckApiVersion(const char* name) {
    std::u16string wide;
    if (!WidePrinterName(name, kVersionNameChars, &wide)) {
        return 0;
    }
    std::int32_t version = ReadApiVersion(wide);
    if (version == kNoVersionInModel) {
        version = kDefaultApiVersion;
    } else if (version > kMaxApiVersion) {
        version = kMaxApiVersion;
    } else if (version < 0) {
        // Other values pass unchanged into the record; the tables use the row of version 0.
        version = 0;
    }
    DrvApiGlobals& globals = ApiGlobals();
    globals.modelVersion = version;
    if (version <= kDefaultApiVersion) {
        globals.versionInForce = version;
    }
    return version;
}

std::int32_t InitApi(std::uint32_t value, const DrvCallerInfo* info) {
    if (value == 0) {
        return 0;
    }
    DrvApiGlobals& globals = ApiGlobals();
    std::int32_t version = globals.modelVersion;
    if (info) {
        const std::int32_t caller = VersionRow(info->callerVersion);
        if (caller < version) {
            version = caller;
        }
    }
    globals.versionInForce = VersionRow(version);
    return 1;
}

DrvHandle EnableHandle(const char* name) {
    std::u16string wide;
    if (!name || !name[0]) {
        return 0;
    }
    CheckApiVersion(name);
    {
        const ModelVersionInForce modelVersion;
        BuildSupportedIdBitmaps();
    }
    if (!WidePrinterName(name, kEnableNameChars, &wide)) {
        return 0;
    }
    OpenedPrinter printer(wide.c_str(), 0);
    if (!printer.handle) {
        return 0;
    }
    const PrinterLookupsOnce lookups(printer.handle, wide);
    // The spooler's devmode of the printer is fetched once, as a program's first look does.
    const LONG size = DocumentPropertiesW(nullptr, printer.handle, wide.data(), nullptr, nullptr, 0);
    if (size > 0) {
        std::unique_ptr<BYTE[]> devmode(new (std::nothrow) BYTE[static_cast<std::size_t>(size)]());
        if (!devmode) {
            return 0;
        }
        DocumentPropertiesW(nullptr, printer.handle, wide.data(), reinterpret_cast<DEVMODEW*>(devmode.get()),
                            nullptr, kDevmodeOutBuffer);
    }
    auto record = std::make_unique<ApiHandle>();
    record->printerName = wide;
    record->context = CreateContext(printer.handle, printer.handle, nullptr, ContextKind::kDriverApi);
    if (!record->context) {
        return 0;
    }
    bool ready = false;
    {
        // The context's steps of the enable run with the printer it was created with.
        ResetShiftDefaults(0, record->context);
        ready = SetUpHandle(*record);
        RefreshModelEntryNode(record->context, FieldId::vdmPresetNo);
        MarkLoadShareModes(record->context);
    }
    // The context keeps the name, not the printer handle, which closes with this call.
    SwapContextPrinters(record->context, ContextPrinters{nullptr, nullptr});
    if (!ready) {
        ReleaseHandleRecord(*record);
        return 0;
    }
    return EnterHandle(std::move(record));
}

std::int32_t DisableHandle(DrvHandle handle) {
    std::unique_ptr<ApiHandle> record;
    {
        std::lock_guard lock(g_tableLock);
        const auto found = g_handles.find(handle);
        if (found == g_handles.end()) {
            return 1;
        }
        record = std::move(found->second);
        g_handles.erase(found);
    }
    ReleaseHandleRecord(*record);
    FlushContextCaches(1);
    return 1;
}

void DisableAllHandles() {
    std::map<DrvHandle, std::unique_ptr<ApiHandle>> handles;
    {
        std::lock_guard lock(g_tableLock);
        handles.swap(g_handles);
    }
    for (auto& [id, record] : handles) {
        ReleaseHandleRecord(*record);
    }
}

// --- Last error.

void SetDrvLastErrorCode(DrvHandle handle, DWORD code) {
    ApiHandle* record = FindHandle(handle);
    if (record && GetDrvApiVersion() >= 9 && HasDriverApiBlock(record->context)) {
        SetDriverApiLastError(record->context, code);
    }
}

void SetDrvLastError(DrvHandle handle, DrvError code) {
    SetDrvLastErrorCode(handle, static_cast<DWORD>(code));
}

DWORD PeekDrvLastError(DrvHandle handle) {
    ApiHandle* record = FindHandle(handle);
    return record ? GetDriverApiLastError(record->context) : 0;
}

std::int32_t GetDrvLastError(DrvHandle handle) {
    ApiHandle* record = FindHandle(handle);
    if (!record || GetDrvApiVersion() < 9 || !HasDriverApiBlock(record->context)) {
        return -1;
    }
    return static_cast<std::int32_t>(GetDriverApiLastError(record->context));
}

// --- The printer of a call.

CallPrinter::CallPrinter(ApiHandle* handle, ACCESS_MASK access) {
    if (!handle || !handle->context || handle->printerName.empty()) {
        return;
    }
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(handle->printerName.c_str(), &printer, access ? &defaults : nullptr)) {
        return;
    }
    printer_ = printer;
    context_ = handle->context;
    lookups_.emplace(printer, handle->printerName);
    const ContextPrinters before = SwapContextPrinters(context_, ContextPrinters{printer, printer});
    previous_[0] = before.printer;
    previous_[1] = before.second;
}

CallPrinter::~CallPrinter() {
    if (printer_) {
        SwapContextPrinters(context_, ContextPrinters{previous_[0], previous_[1]});
        lookups_.reset();
        ClosePrinter(printer_);
    }
}

// --- Capabilities.

namespace {

// Capabilities that answer 0 when their model entry is on no page.
bool NeedsItemOnPage(std::uint32_t id) {
    switch (id) {
    case 8:
    case 55:
    case 61:
    case 64:
    case 65:
    case 70:
    case 72:
    case 75:
    case 126:
        return true;
    default:
        return id >= 262 && id <= 269;
    }
}

bool RefusedOnTerminalServer(std::uint32_t id) {
    return (id >= 49 && id <= 53) || (id >= 121 && id <= 123);
}

std::int32_t DispatchCapabilityQuery(ApiHandle* record, std::uint32_t id, void* buffer) {
    const DrvCapabilityEntry* entry = FindCapabilityEntry(id);
    if (!entry || !entry->enabled || !entry->handler) {
        return 0;
    }
    const CallPrinter printer(record, 0);
    if (!printer.Opened()) {
        SetDrvLastError(record->id, DrvError::kInternal);
        return -1;
    }
    SettingsContext* context = record->context;
    if (NeedsItemOnPage(id) && !IsItemOnSomePage(context, FieldIdOf(entry->mainItem))) {
        return 0;
    }
    if (RefusedOnTerminalServer(id) && IsTerminalServerRun(context)) {
        return 0;
    }
    const DWORD kept = PeekDrvLastError(record->id);
    SetDrvLastError(record->id, DrvError::kInternal);
    const std::int32_t answer = entry->handler(CapabilityCall{record->id, context, id, buffer});
    if (answer != -1) {
        SetDrvLastErrorCode(record->id, kept);
    }
    return answer;
}

} // namespace

std::int32_t GetCaps(DrvHandle handle, std::uint32_t id, void* buffer) {
    ApiHandle* record = FindHandle(handle);
    if (!record) {
        return -1;
    }
    if (id == 0) {
        return static_cast<std::int32_t>(GetSupportedStatusBitmap(static_cast<BYTE*>(buffer)));
    }
    if (id == kBuildAllCapsBlock) {
        return BuildAllCapsBlock(handle);
    }
    if (id == kFreeAllCapsBlock) {
        return FreeAllCapsBlock(handle, buffer);
    }
    if (!IsIdSupported(IdKind::kCapability, id)) {
        return 0;
    }
    return DispatchCapabilityQuery(record, id, buffer);
}

} // namespace gryn::api
