// Binding the job-credential library: loading it from the driver folder, negotiating the
// interface version, opening the printer, and the one-item read for a printer handle.
#include "settings/store/job_credentials/job_credentials.h"

#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/store/job_credentials/job_credentials_internal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The accepted interface versions, zero-terminated.
constexpr std::uint16_t kAcceptedVersions[] = {kJobCredentialInterfaceVersion, 0};

// Whether the table has every operation the driver calls.
bool TableIsComplete(const JobCredentialInterface* table) {
    return table && table->open && table->close && table->getItem && table->setItem && table->control &&
           table->query && table->itemState;
}

// Loads the library at the Windows path into a cleared binding with both exports; the error
// (the binding is cleared again) or 0.
DWORD LoadModuleAndExports(JobCredentialBinding* binding, LPCWSTR path) {
    *binding = {};
    if (!path || path[0] == 0) {
        return ERROR_MOD_NOT_FOUND;
    }
    binding->module = LoadLibraryW(path);
    if (!binding->module) {
        const DWORD error = GetLastError();
        return error != 0 ? error : ERROR_MOD_NOT_FOUND;
    }
    binding->getInterface = GetProcAddress(binding->module, kJobCredentialGetInterfaceExport);
    binding->disposeInterface = GetProcAddress(binding->module, kJobCredentialDisposeInterfaceExport);
    if (!binding->getInterface || !binding->disposeInterface) {
        const DWORD error = GetLastError();
        return error != 0 ? error : ERROR_PROC_NOT_FOUND;
    }
    return 0;
}

// Asks for each accepted version in order; 0 with the table bound, else the library's answer to
// the last version (a table without every operation counts as refused).
DWORD BindInterface(JobCredentialBinding* binding) {
    const auto getInterface = reinterpret_cast<JobCredentialGetInterfaceProc>(binding->getInterface);
    const auto dispose = reinterpret_cast<JobCredentialDisposeInterfaceProc>(binding->disposeInterface);
    DWORD answer = ERROR_NOT_SUPPORTED;
    for (const std::uint16_t* version = kAcceptedVersions; *version != 0; ++version) {
        binding->version = *version;
        JobCredentialInterface* table = nullptr;
        answer = getInterface(*version, &table);
        if (answer != 0) {
            continue;
        }
        if (TableIsComplete(table)) {
            binding->table = table;
            return 0;
        }
        // A table the driver cannot use is given back at once.
        if (table) {
            dispose(table);
        }
        answer = ERROR_BAD_FORMAT;
    }
    binding->version = 0;
    return answer;
}

// Loads the library at the path and binds an interface; the error with everything unloaded.
DWORD LoadAndBind(JobCredentialBinding* binding, LPCWSTR path) {
    DWORD error = LoadModuleAndExports(binding, path);
    if (error == 0) {
        error = BindInterface(binding);
    }
    if (error != 0) {
        UnloadJobCredentialLibrary(binding, nullptr);
        SetLastError(error);
    }
    return error;
}

// Reads the item through the table into a block of at least capacity bytes, cut to capacity
// bytes and terminated there; false when there is no value or any step fails.
bool ReadItemInto(JobCredentialInterface* table, JobCredentialConnection connection, DWORD item, DWORD kind,
                  BYTE* out, DWORD capacity) {
    DWORD needed = 0;
    const DWORD sizeAnswer = table->getItem(connection, item, kind, nullptr, 0, &needed);
    if (sizeAnswer == kJobCredentialNoValue || needed == 0 ||
        (sizeAnswer != 0 && sizeAnswer != kJobCredentialMoreData) || needed > kJobCredentialMaxItemBytes) {
        return false;
    }
    // The library writes into a block of the size it asked for; the caller keeps what fits.
    const DWORD blockSize = std::max(needed, capacity);
    auto* block = static_cast<BYTE*>(AllocZeroed(blockSize));
    if (!block) {
        return false;
    }
    DWORD again = 0;
    const bool read = table->getItem(connection, item, kind, block, needed, &again) == 0;
    if (read) {
        std::memcpy(out, block, capacity);
        TerminateUnits(out, capacity);
    }
    WipeAndFree(block, blockSize);
    return read;
}

} // namespace

DWORD LoadJobCredentialLibrary(JobCredentialBinding* binding, SettingsContext* context) {
    if (!binding) {
        return ERROR_INVALID_PARAMETER;
    }
    if (binding->module && binding->table) {
        return 0;
    }
    return LoadAndBind(binding, context ? DriverFilePath(context, kJobCredentialLibraryName) : nullptr);
}

DWORD UnloadJobCredentialLibrary(JobCredentialBinding* binding, SettingsContext* /*context*/) {
    if (!binding) {
        return 0;
    }
    if (binding->disposeInterface && binding->getInterface && binding->table) {
        reinterpret_cast<JobCredentialDisposeInterfaceProc>(binding->disposeInterface)(binding->table);
    }
    binding->table = nullptr;
    binding->getInterface = nullptr;
    binding->disposeInterface = nullptr;
    if (binding->module) {
        FreeLibrary(binding->module);
        binding->module = nullptr;
    }
    return 0;
}

DWORD OpenJobCredentialPrinter(SettingsContext* context) {
    JobCredentialBinding* binding = BindingOf(context);
    if (!binding) {
        return ERROR_INVALID_PARAMETER;
    }
    if (binding->connection) {
        return 0;
    }
    if (!binding->table) {
        return ERROR_INVALID_HANDLE;
    }
    JobCredentialConnection connection = nullptr;
    const DWORD answer = binding->table->open(PrinterNameOf(context), &connection);
    if (answer == 0 && !connection) {
        return ERROR_INVALID_HANDLE;
    }
    if (answer == 0) {
        binding->connection = connection;
    }
    return answer;
}

DWORD CloseJobCredentialPrinter(SettingsContext* context) {
    JobCredentialBinding* binding = BindingOf(context);
    if (!binding || !binding->connection) {
        return 0;
    }
    const JobCredentialConnection connection = binding->connection;
    binding->connection = nullptr;
    // Without the library there is nothing to tell; the connection is gone with it.
    return binding->table ? binding->table->close(connection) : 0;
}

DWORD JobCredentialItemBufferBytes(DWORD item) {
    switch (item) {
    case kJcItemOwnerName:
    case kJcItemDocumentName:
        return 34;
    case kJcItemTelNo:
        return 130;
    case kJcItemUserCode:
    case kJcItemJobPassword:
    case kJcItemUserId:
    case kJcItemTelLine:
    case kJcItemStoredPassword:
        return 18;
    default:
        return 2;
    }
}

namespace {

// Loads the library of the printer's driver folder, opens the printer, runs the read on the
// connection, closes and unloads. 0 when any step before the read fails, else the read's answer.
template <typename Read> int ReadFromPrinterLibrary(HANDLE printer, Read read) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfoForPlugin(printer, 2));
    if (!info) {
        return 0;
    }
    WCHAR path[kPathChars] = {};
    DriverDirOfPrinter(printer, path);
    const std::size_t dirLength = std::char_traits<char16_t>::length(path);
    const std::size_t nameLength = std::char_traits<char16_t>::length(kJobCredentialLibraryName);
    int answer = 0;
    JobCredentialBinding binding{};
    if (dirLength > 0 && dirLength + nameLength < kPathChars && info->pPrinterName) {
        std::memcpy(path + dirLength, kJobCredentialLibraryName, (nameLength + 1) * sizeof(WCHAR));
        if (LoadAndBind(&binding, path) == 0) {
            if (binding.table->open(info->pPrinterName, &binding.connection) == 0 && binding.connection) {
                answer = read(binding.table, binding.connection);
                binding.table->close(binding.connection);
            }
            binding.connection = nullptr;
            UnloadJobCredentialLibrary(&binding, nullptr);
        }
    }
    FreeGlobal(info);
    return answer;
}

} // namespace

int ReadJobCredentialItem(HANDLE printer, DWORD item, DWORD kind, void* buffer) {
    if (!buffer) {
        return 0;
    }
    return ReadFromPrinterLibrary(
        printer, [&](JobCredentialInterface* table, JobCredentialConnection connection) {
            return ReadItemInto(table, connection, item, kind, static_cast<BYTE*>(buffer),
                                JobCredentialItemBufferBytes(item))
                       ? 1
                       : 0;
        });
}

int ReadJobCredentialItemText(HANDLE printer, DWORD item, std::u16string* text) {
    if (!text) {
        return 0;
    }
    return ReadFromPrinterLibrary(
        printer, [&](JobCredentialInterface* table, JobCredentialConnection connection) {
            DWORD needed = 0;
            const DWORD sizeAnswer =
                table->getItem(connection, item, kJobCredentialKindText, nullptr, 0, &needed);
            if (sizeAnswer == kJobCredentialNoValue || needed == 0 ||
                (sizeAnswer != 0 && sizeAnswer != kJobCredentialMoreData) ||
                needed > kJobCredentialMaxItemBytes) {
                return 0;
            }
            // One unit more than the library asks for, so that the text is terminated whatever it wrote.
            const DWORD blockSize = needed + sizeof(char16_t);
            auto* block = static_cast<BYTE*>(AllocZeroed(blockSize));
            if (!block) {
                return 0;
            }
            DWORD again = 0;
            const bool read =
                table->getItem(connection, item, kJobCredentialKindText, block, needed, &again) == 0;
            if (read) {
                const std::size_t units = needed / sizeof(char16_t);
                std::u16string whole(units, u'\0');
                std::memcpy(whole.data(), block, units * sizeof(char16_t));
                whole.resize(std::char_traits<char16_t>::length(whole.c_str()));
                *text = std::move(whole);
            }
            WipeAndFree(block, blockSize);
            return read ? 1 : 0;
        });
}

DWORD QueryJobCredentialFlags(JobCredentialInterface* table, JobCredentialConnection connection) {
    if (!table || !connection || !table->control || !table->query) {
        return 0;
    }
    table->control(connection, 2, 0);
    DWORD word = 0;
    if (JobCredentialQuery(table, connection, kJobCredentialQueryFlags, &word) != 0) {
        word = 0;
    }
    table->control(connection, 0, 2);
    return word;
}

DWORD JobCredentialSetMode(JobCredentialInterface* table, JobCredentialConnection connection, DWORD first,
                           DWORD second) {
    if (!table || !table->control) {
        return ERROR_INVALID_PARAMETER;
    }
    return table->control(connection, first, second);
}

DWORD JobCredentialQuery(JobCredentialInterface* table, JobCredentialConnection connection, DWORD code,
                         DWORD* word) {
    if (!table || !table->query || !word) {
        return ERROR_INVALID_PARAMETER;
    }
    DWORD needed = 0;
    return table->query(connection, code, 1, 4, word, sizeof(DWORD), &needed);
}

void* AllocPrinterInfoForPlugin(HANDLE printer, DWORD level) {
    return AllocPrinterInfo(printer, level);
}
