// The Duz interface: the registry of live handles, each handle's life (its printer, context, key
// slots and blocks), the buffer protocol of the answers, the INI name and the ANSI devmode. The
// blocks themselves are parsed, applied and compared by the PJL command-block engine.
#include "duz/duz_interface.h"

#include "api_handles.h"
#include "devmode_calls.h"
#include "pjl/command_block.h"

#include "platform/wincodepage.h"
#include "platform/winspool.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace gryn::duz {

namespace {

// The wide devmode the defaults read fills: the 220-byte public part and the private part.
constexpr std::size_t kWideDevmodeBytes = 1236;
// The ANSI public part is 64 bytes shorter: two names of 32 bytes in place of 32 characters.
constexpr WORD kNameShrink = 64;
constexpr std::size_t kAnsiNameBytes = 32;
// The bytes from dmSpecVersion through dmCollate, the same in both forms.
constexpr std::size_t kSharedHeadBytes = offsetof(DEVMODEW, dmFormName) - offsetof(DEVMODEW, dmSpecVersion);
// Where the ANSI form's dmFormName and the part behind it lie.
constexpr std::size_t kAnsiFormName = kAnsiNameBytes + kSharedHeadBytes;
constexpr std::size_t kAnsiTail = kAnsiFormName + kAnsiNameBytes;
constexpr std::size_t kWideTail = offsetof(DEVMODEW, dmFormName) + kAnsiNameBytes * sizeof(WCHAR);
static_assert(kAnsiTail == 102 && kWideTail == 166);
static_assert(kAnsiDevmodeBytes - kAnsiTail == kWideDevmodeBytes - kWideTail);

// The registry of live handles. Its structure is guarded (handles may be made and freed on other
// threads than calls on other handles); what a handle holds is used by one thread at a time.
std::mutex g_registryLock;
std::unordered_set<DuzHandle*> g_liveHandles;

// The answer of a list or text of count bytes: *needed := count; 1 when the buffer cannot hold it
// (a negative size, or a null buffer, counts as too small); else the bytes are copied and 0.
std::int32_t CopyOut(const char* bytes, std::size_t count, std::int32_t size, void* buffer,
                     std::int32_t* needed) {
    if (count > static_cast<std::size_t>(INT32_MAX)) {
        return -1;
    }
    const auto wanted = static_cast<std::int32_t>(count);
    if (needed) {
        *needed = wanted;
    }
    if (wanted == 0) {
        return 0;
    }
    if (size < wanted || !buffer) {
        return 1;
    }
    std::memcpy(buffer, bytes, count);
    return 0;
}

void SetNeeded(std::int32_t* needed, std::int32_t value) {
    if (needed) {
        *needed = value;
    }
}

// Opens the printer of the 8-bit name (at most 259 characters; a longer name is refused, as a
// cut name could name another printer) with default access; null when it cannot be opened.
HANDLE OpenNamedPrinter(const char* printerName) {
    std::u16string wide;
    if (!api::WidePrinterName(printerName, kDuzNameChars, &wide)) {
        return nullptr;
    }
    HANDLE printer = nullptr;
    if (!OpenPrinterW(wide.c_str(), &printer, nullptr)) {
        return nullptr;
    }
    return printer;
}

// Destroys the context for good and lets the parked contexts go with it.
void DestroyHandleContext(DuzHandle* h) {
    if (h->context) {
        DestroyContextEx(h->context, ReleaseType::kDestroy);
        h->context = nullptr;
        FlushContextCaches(1);
    }
}

// Frees everything the handle holds, and the handle.
void ReleaseHandle(DuzHandle* h) {
    ClearCommands(h, 0);
    DestroyHandleContext(h);
    if (h->printer) {
        ClosePrinter(h->printer);
        h->printer = nullptr;
    }
    delete h;
}

// The user code of the printer's job-credential library into vdmUserCode, as 8-bit text of at most
// kUserCodeChars characters. A longer code is refused (a cut code would be another user's), and
// the field then keeps the value the context was built with, as it does without a code.
void ApplyUserCode(DuzHandle* h) {
    std::u16string code;
    if (!ApiReadUserCode(h->printer, &code)) {
        return;
    }
    char ansi[kUserCodeChars + 1] = {};
    if (!code.empty()) {
        const int bytes = WideCharToMultiByte(CP_ACP, 0, code.c_str(), static_cast<int>(code.size()), nullptr,
                                              0, nullptr, nullptr);
        if (bytes <= 0 || static_cast<std::size_t>(bytes) > kUserCodeChars) {
            return;
        }
        WideCharToMultiByte(CP_ACP, 0, code.c_str(), static_cast<int>(code.size()), ansi, bytes, nullptr,
                            nullptr);
    }
    if (FieldDescriptor* d = FindField(h->context, FieldId::vdmUserCode)) {
        SetFieldValue(h->context, d, reinterpret_cast<std::uint64_t>(ansi));
    }
}

// Copies the built list out by the protocol.
std::int32_t ListOut(const pjl::TextBuffer& list, std::int32_t size, void* buffer, std::int32_t* needed) {
    return CopyOut(list.data(), static_cast<std::size_t>(list.length()), size, buffer, needed);
}

// The answer after a block was applied: the engine's result, and the change block's size when one
// waits.
std::int32_t ChangeAnswer(DuzHandle* h, int built, std::int32_t* needed) {
    if (built == 1) {
        SetNeeded(needed, h->changeLength);
    }
    return built;
}

// The wide devmode in its ANSI form, named for the printer.
void ToAnsiDevmode(const BYTE* wide, const char* printerName, BYTE* ansi) {
    std::memset(ansi, 0, kAnsiDevmodeBytes);
    std::strncpy(reinterpret_cast<char*>(ansi), printerName, kAnsiNameBytes - 1);
    std::memcpy(ansi + kAnsiNameBytes, wide + offsetof(DEVMODEW, dmSpecVersion), kSharedHeadBytes);
    WORD size = 0;
    WORD extra = 0;
    std::memcpy(&size, wide + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, wide + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    const WORD ansiSize = static_cast<WORD>(size - kNameShrink);
    std::memcpy(ansi + kAnsiNameBytes + (offsetof(DEVMODEW, dmSize) - offsetof(DEVMODEW, dmSpecVersion)),
                &ansiSize, sizeof ansiSize);
    // The form name: up to its NUL, at most 32 characters, into at most 32 bytes.
    WCHAR form[kAnsiNameBytes] = {};
    std::memcpy(form, wide + offsetof(DEVMODEW, dmFormName), sizeof form);
    const auto formChars = static_cast<int>(std::find(form, form + kAnsiNameBytes, u'\0') - form);
    if (formChars > 0) {
        WideCharToMultiByte(CP_ACP, 0, form, formChars, reinterpret_cast<char*>(ansi + kAnsiFormName),
                            static_cast<int>(kAnsiNameBytes), nullptr, nullptr);
    }
    // The rest of the public part and the private part: as many bytes as the devmode's own sizes
    // say, but never past either devmode.
    const long count = static_cast<long>(ansiSize) + extra - static_cast<long>(kAnsiTail);
    const std::size_t tail =
        static_cast<std::size_t>(std::clamp(count, 0L, static_cast<long>(kAnsiDevmodeBytes - kAnsiTail)));
    std::memcpy(ansi + kAnsiTail, wide + kWideTail, tail);
}

} // namespace

// --- The registry.

DuzHandle* FindLiveHandle(void* handle) {
    if (!handle) {
        return nullptr;
    }
    std::lock_guard lock(g_registryLock);
    const auto found = g_liveHandles.find(static_cast<DuzHandle*>(handle));
    return found == g_liveHandles.end() ? nullptr : *found;
}

void FreeAllExclusive() {
    std::unordered_set<DuzHandle*> handles;
    {
        std::lock_guard lock(g_registryLock);
        handles.swap(g_liveHandles);
    }
    for (DuzHandle* h : handles) {
        ReleaseHandle(h);
    }
}

// --- The handle's life.

std::int32_t ObjectReset(DuzHandle* h, int deviceQuery) {
    if (!h) {
        return -1;
    }
    DestroyHandleContext(h);
    h->context = CreateContext(h->printer, h->printer, nullptr, ContextKind::kDuz);
    if (!h->context) {
        return -1;
    }
    ApiObtainDeviceInfoIfNeeded(h->context, deviceQuery);
    ApplyUserCode(h);
    return 0;
}

void ClearChange(DuzHandle* h) {
    if (h) {
        h->changeText.clear();
        h->changeText.shrink_to_fit();
        h->changeLength = 0;
    }
}

std::int32_t ClearCommands(DuzHandle* h, int reset) {
    if (!h) {
        return -1;
    }
    h->slotSet.fill(0);
    h->slotValue.fill(0);
    ClearChange(h);
    h->baseText.clear();
    h->baseText.shrink_to_fit();
    h->baseLength = 0;
    return reset ? ObjectReset(h, 0) : 0;
}

DuzHandle* GetExclusive(const char* printerName) {
    HANDLE printer = OpenNamedPrinter(printerName);
    if (!printer) {
        return nullptr;
    }
    auto* h = new (std::nothrow) DuzHandle{};
    if (!h) {
        ClosePrinter(printer);
        return nullptr;
    }
    h->printer = printer;
    h->slotCount = kKeySlotCount;
    if (ObjectReset(h, 1) != 0) {
        ReleaseHandle(h);
        return nullptr;
    }
    try {
        std::lock_guard lock(g_registryLock);
        g_liveHandles.insert(h);
    } catch (const std::bad_alloc&) {
        ReleaseHandle(h);
        return nullptr;
    }
    return h;
}

void FreeExclusive(void* handle) {
    DuzHandle* h = nullptr;
    {
        std::lock_guard lock(g_registryLock);
        const auto found = g_liveHandles.find(static_cast<DuzHandle*>(handle));
        if (found == g_liveHandles.end()) {
            return;
        }
        h = *found;
        g_liveHandles.erase(found);
    }
    ReleaseHandle(h);
}

// --- Calls without a handle.

std::int32_t GetIniFileName(const char* printerName, std::int32_t size, char* buffer, std::int32_t* needed) {
    HANDLE printer = OpenNamedPrinter(printerName);
    if (!printer) {
        return -1;
    }
    WCHAR path[kEnginePathChars] = {};
    char ansi[kDuzPathBytes] = {};
    const bool made =
        ApiSettingsIniPathOf(printer, path, kEnginePathChars) != 0 &&
        WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, static_cast<int>(sizeof ansi), nullptr, nullptr) > 0;
    ClosePrinter(printer);
    if (!made) {
        return -1;
    }
    return CopyOut(ansi, std::strlen(ansi) + 1, size, buffer, needed);
}

std::int32_t GetDriverDevmode(const char* printerName, std::int32_t flags, std::int32_t size, void* buffer,
                              std::int32_t* needed) {
    SetNeeded(needed, kAnsiDevmodeBytes);
    if (size < kAnsiDevmodeBytes || !buffer) {
        return 1;
    }
    if (flags != kDriverDevmodeFlags) {
        return -1;
    }
    HANDLE printer = OpenNamedPrinter(printerName);
    if (!printer) {
        return -1;
    }
    std::int32_t answer = -1;
    if (SettingsContext* context = CreateContext(printer, printer, nullptr, ContextKind::kDuz)) {
        std::vector<BYTE> wide(std::max<std::size_t>(kWideDevmodeBytes, api::kApiDevmodeBytes));
        if (api::ReadDefaultDevmode(context, wide.data()) > 0) {
            BYTE ansi[kAnsiDevmodeBytes];
            ToAnsiDevmode(wide.data(), printerName, ansi);
            std::memcpy(buffer, ansi, sizeof ansi);
            answer = 0;
        }
        DestroyContextEx(context, ReleaseType::kDestroy);
        FlushContextCaches(1);
    }
    ClosePrinter(printer);
    return answer;
}

// --- Queries.

std::int32_t GetPrinterOption(void* handle, const char* key, std::int32_t size, char* buffer,
                              std::int32_t* needed) {
    DuzHandle* h = FindLiveHandle(handle);
    if (!h) {
        return -1;
    }
    SetNeeded(needed, 0);
    const PjlVariable* row = key ? pjl::FindCommandByName(h, key, kPjlOptionKey) : nullptr;
    if (!row || !(row->flags & kPjlHasValueList) || !row->values || !row->values->values) {
        return 0;
    }
    try {
        std::string list;
        for (std::uint64_t i = 0; i < row->values->count; ++i) {
            const PjlValue& value = row->values->values[i];
            if (value.text && pjl::IsCommandApplicable(h->context, row, &value)) {
                list.append(value.text);
                list.push_back('\0');
            }
        }
        if (list.empty()) {
            return 0;
        }
        list.push_back('\0');
        return CopyOut(list.data(), list.size(), size, buffer, needed);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

std::int32_t GetPrinterValue(void* handle, const char* key, std::int32_t size, char* buffer,
                             std::int32_t* needed) {
    DuzHandle* h = FindLiveHandle(handle);
    if (!h) {
        return -1;
    }
    SetNeeded(needed, 0);
    const PjlVariable* row = key ? pjl::FindCommandByName(h, key, kPjlValueKey) : nullptr;
    if (!row) {
        return 0;
    }
    // The engine writes only what fits: a null buffer or a negative size offers no room.
    const std::int32_t room = buffer && size > 0 ? size : 0;
    std::int32_t wanted = 0;
    const int answer = pjl::CmdGetCurrentValue(h->context, row, room, buffer, &wanted);
    SetNeeded(needed, wanted);
    return wanted > room ? 1 : answer;
}

std::int32_t GetWaterMarkList(void* handle, std::int32_t kind, std::int32_t size, char* buffer,
                              std::int32_t* needed) {
    DuzHandle* h = FindLiveHandle(handle);
    if (!h || !h->context) {
        return -1;
    }
    BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(h->context));
    const std::size_t devmodeBytes = GetDevmodeSize();
    if (!devmode) {
        return -1;
    }
    try {
        // Loading a stamp writes the watermark settings: the devmode part goes back afterwards.
        const std::vector<BYTE> saved(devmode, devmode + devmodeBytes);
        pjl::TextBuffer list;
        const int stamps = ApiStampCount(h->context);
        for (int n = 0; n < stamps; ++n) {
            ApiLoadStamp(h->context, n);
            const std::uint64_t stampKind = GetItemValue(h->context, FieldId::vdmWmKind);
            if ((kind == 0 && stampKind == 1) || (kind != 0 && stampKind == 2)) {
                pjl::CmdWaterMarkList(list, h->context, kind);
            }
        }
        std::memcpy(devmode, saved.data(), devmodeBytes);
        if (list.length() > 0 && list.Push('\0') != 0) {
            return -1;
        }
        return ListOut(list, size, buffer, needed);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// --- Blocks.

std::int32_t SetCommandBase(void* handle, const char* block, std::int32_t* needed) {
    DuzHandle* h = FindLiveHandle(handle);
    if (!h) {
        return -1;
    }
    SetNeeded(needed, 0);
    if (ClearCommands(h, 1) != 0) {
        return -1;
    }
    if (!block) {
        return -2;
    }
    char key[pjl::kPjlTokenBuffer];
    char value[pjl::kPjlTokenBuffer];
    bool anyLine = false;
    for (const char* line = block;;) {
        const int used = pjl::PjlParseSetLine(line, key, value);
        if (used < 0) {
            // The lines before stay applied; no base is stored.
            return -1;
        }
        if (used == 0) {
            break;
        }
        anyLine = true;
        if (const PjlVariable* row = pjl::FindCommandByName(h, key, pjl::kAccessBase)) {
            pjl::CmdApplySetLine(h, row, key, value, false);
        }
        line += used;
    }
    if (!anyLine || pjl::CmdCheckRequiredKeys(h) != 0) {
        ClearCommands(h, 1);
        return -2;
    }
    const std::size_t length = std::strlen(block);
    if (length >= static_cast<std::size_t>(INT32_MAX)) {
        ClearCommands(h, 1);
        return -1;
    }
    try {
        h->baseText.assign(block, length);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    h->baseLength = static_cast<std::int32_t>(length + 1);
    return ChangeAnswer(h, pjl::CmdBuildChangeBlock(h, nullptr), needed);
}

std::int32_t GetCommandBase(void* handle, std::int32_t size, char* buffer, std::int32_t* needed) {
    DuzHandle* h = FindLiveHandle(handle);
    if (!h) {
        return -1;
    }
    SetNeeded(needed, h->baseLength);
    if (h->baseLength <= 0) {
        return 0;
    }
    return CopyOut(h->baseText.c_str(), static_cast<std::size_t>(h->baseLength), size, buffer, needed);
}

std::int32_t UpdateCommand(void* handle, const char* request, std::int32_t* needed) {
    DuzHandle* h = FindLiveHandle(handle);
    if (!h) {
        return -1;
    }
    if (!request) {
        return 0;
    }
    SetNeeded(needed, 0);
    ClearChange(h);
    char key[pjl::kPjlTokenBuffer];
    char value[pjl::kPjlTokenBuffer];
    const int used = pjl::PjlParseSetLine(request, key, value);
    if (used <= 0) {
        return used < 0 ? -1 : 0;
    }
    const PjlVariable* row = pjl::FindCommandByName(h, key, kPjlJobKey);
    if (!row || !pjl::CmdKeyIsActive(h, row)) {
        return 0;
    }
    pjl::CmdApplySetLine(h, row, key, value, true);
    // The comparison sees the line that was applied, not the lines behind it.
    std::string firstLine;
    try {
        firstLine.assign(request, static_cast<std::size_t>(used));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return ChangeAnswer(h, pjl::CmdBuildChangeBlock(h, firstLine.c_str()), needed);
}

std::int32_t GetCommandChange(void* handle, std::int32_t size, char* buffer, std::int32_t* needed) {
    DuzHandle* h = FindLiveHandle(handle);
    if (!h) {
        return -1;
    }
    SetNeeded(needed, h->changeLength);
    if (h->changeLength <= 0) {
        return 0;
    }
    const std::int32_t answer =
        CopyOut(h->changeText.c_str(), static_cast<std::size_t>(h->changeLength), size, buffer, needed);
    if (answer == 0) {
        ClearChange(h);
    }
    return answer;
}

std::int32_t GetCommandValue(void* handle, const char* key, std::int32_t allowedOnly, std::int32_t size,
                             char* buffer, std::int32_t* needed) {
    DuzHandle* h = FindLiveHandle(handle);
    if (!h) {
        return -1;
    }
    SetNeeded(needed, 0);
    const PjlVariable* row = key ? pjl::FindCommandByName(h, key, kPjlJobKey) : nullptr;
    if (!row || (allowedOnly && !pjl::CmdKeyIsActive(h, row))) {
        return 0;
    }
    try {
        pjl::TextBuffer list;
        if (row->kind == kPjlEnumeration) {
            pjl::CmdListOptionValues(h, row, key, allowedOnly != 0, list);
        } else if (row->kind == kPjlNumber) {
            pjl::CmdListNumericRange(h, row, allowedOnly != 0, list);
        }
        return ListOut(list, size, buffer, needed);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

} // namespace gryn::duz
