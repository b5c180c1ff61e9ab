// Handles of the driver API: the table from handles to settings contexts, the version
// negotiation, enable and disable, the printer each call opens, the per-handle last error and the
// dispatch of capability queries.
#pragma once

#include "api_tables.h"

#include "platform/wintypes.h"
#include "settings/core/public/environment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SettingsContext;
struct SettingsImage;

namespace gryn::api {

// Last-error codes of the driver API.
enum class DrvError : DWORD {
    kNone = 0,
    kNoRequestFlag = 1,
    kNotSupported = 2,
    kNoPointer = 5,
    kPacketVersion = 6,
    kRefused = 7,
    kInternal = 100,
    kUserMacro = 1000,
    kTerminalServer = 1002,
};

// The record a program passes to the version agreement (caller memory, read only).
struct DrvCallerInfo {
    std::uint32_t reserved;
    std::int32_t callerVersion; // the highest interface version the caller was built for
};

// Whether a status's related item was disabled or hidden by the rules at the last refresh.
struct ConstraintFlag {
    std::uint32_t disabled;
    std::uint32_t hidden;
};

// One open handle: its context (of the driver-interface kind), the printer's name that every call
// opens, the constraint flags and the quality copy. The last error lives in the context's driver
// API block, where the engine's device query also writes it.
struct ApiHandle {
    DrvHandle id = 0;
    SettingsContext* context = nullptr;
    std::u16string printerName;
    // Eight entries per status id up to `flagStatusIds` (the last table-B id of the model's version
    // at enable); entry (id - 1) * 8 + k for related item k.
    std::vector<ConstraintFlag> constraintFlags;
    std::uint32_t flagStatusIds = 0;
    SettingsImage* qualityCopy = nullptr;
};

// The handle's record; null for 0, for a value never handed out and for a disabled handle.
ApiHandle* FindHandle(DrvHandle handle);

// The characters of a printer name that each conversion keeps, with its terminator: longer names
// are refused, as a cut name could name another printer.
inline constexpr std::size_t kVersionNameChars = 256;
inline constexpr std::size_t kEnableNameChars = 260;
// The 8-bit name (system code page) in UTF-16; false for a null or empty name, a name that does
// not convert, or one longer than capacity - 1 characters.
bool WidePrinterName(const char* name, std::size_t capacity, std::u16string* wide);

// The model's interface version for the printer (1 to 16; 3 when the model names none; 0 for a null,
// empty or refused name); stores it as the version of the model and, when 3 or less, as the
// version in force.
std::int32_t CheckApiVersion(const char* name);
// Agrees on the version: the model's, lowered to the caller's (clamped to 0-16) when that is
// smaller; a null info means no caller limit. 0 and nothing changed for value 0, else 1.
std::int32_t InitApi(std::uint32_t value, const DrvCallerInfo* info);
// A new handle on the printer's settings, or 0.
DrvHandle EnableHandle(const char* name);
// Frees the handle and its context and flushes the parked contexts; a handle that is not open
// (0, unknown or disabled) is left alone. Answers 1.
std::int32_t DisableHandle(DrvHandle handle);

// Stores the code when the handle is open, the version in force is 9 or above and the handle has
// its block; otherwise nothing.
void SetDrvLastError(DrvHandle handle, DrvError code);
void SetDrvLastErrorCode(DrvHandle handle, DWORD code);
// The code as it stands (for keeping and putting back around a record), 0 when none is kept.
DWORD PeekDrvLastError(DrvHandle handle);
// The handle's code for the caller: -1 for a handle that is not open, below version 9, or without
// block.
std::int32_t GetDrvLastError(DrvHandle handle);

// The printer of one call: opened by the handle's name with the access (0: default access) and put
// into the context as both of its handles; at the end the context's former handles go back (so a
// nested call leaves the running call its own printer) and the printer is closed.
class CallPrinter {
  public:
    CallPrinter(ApiHandle* handle, ACCESS_MASK access);
    ~CallPrinter();
    CallPrinter(const CallPrinter&) = delete;
    CallPrinter& operator=(const CallPrinter&) = delete;
    // False when the printer could not be opened (or the handle has no context or name).
    bool Opened() const { return printer_ != nullptr; }

  private:
    SettingsContext* context_ = nullptr;
    HANDLE printer_ = nullptr;
    HANDLE previous_[2] = {nullptr, nullptr};
    // The driver and shared data folders are looked up once for the call.
    std::optional<PrinterLookupsOnce> lookups_;
};

// GRYNDrvGetCaps: the capability's answer (per record), the length of the supported-status bitmap
// for id 0, 0 for an unsupported id, -1 for a handle that is not open.
std::int32_t GetCaps(DrvHandle handle, std::uint32_t id, void* buffer);

// Closes every handle that is still open (at process detach).
void DisableAllHandles();

} // namespace gryn::api
