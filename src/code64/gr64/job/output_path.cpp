// The driver directory, the spool library's path and the process's PATH.
#include "gr64/job/output_path.h"

#include "gr64/device/render_pdev.h"
#include "platform/winbase.h"
#include "platform/winspool.h"

#include <cstring>

namespace gryn::render {

namespace {

std::size_t Length(LPCWSTR text) {
    std::size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

WCHAR FoldCase(WCHAR c) {
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c;
}

// Whether one of the ";"-separated entries of PATH is the directory (without regard to case; a
// trailing backslash of the entry ignored). A directory that is only part of a longer entry is
// not held.
bool HoldsEntry(LPCWSTR path, std::size_t pathLength, LPCWSTR directory, std::size_t dirLength) {
    std::size_t start = 0;
    while (start <= pathLength) {
        std::size_t end = start;
        while (end < pathLength && path[end] != u';') {
            ++end;
        }
        std::size_t length = end - start;
        if (length > 0 && path[start + length - 1] == u'\\') {
            --length;
        }
        if (length == dirLength && dirLength > 0) {
            std::size_t i = 0;
            while (i < length && FoldCase(path[start + i]) == FoldCase(directory[i])) {
                ++i;
            }
            if (i == length) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

// The printer's driver path (at most kGrMaxDriverPathChars characters) cut at its last backslash
// into the buffer; false when it cannot be had.
bool DriverDirectory(RenderPdev* pdev, HANDLE printer, LPWSTR buffer) {
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W)) {
        return false;
    }
    auto* info = static_cast<DRIVER_INFO_2W*>(GrAlloc(pdev->pool, needed));
    if (!info) {
        return false;
    }
    bool ok = false;
    if (GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(info), needed, &needed) &&
        info->pDriverPath) {
        const std::size_t length = Length(info->pDriverPath);
        if (length <= kGrMaxDriverPathChars) {
            std::memcpy(buffer, info->pDriverPath, (length + 1) * sizeof(WCHAR));
            for (std::size_t i = length; i > 0; --i) {
                if (buffer[i - 1] == u'\\') {
                    buffer[i - 1] = 0;
                    ok = true;
                    break;
                }
            }
        }
    }
    GrFree(pdev->pool, info);
    return ok;
}

// Appends the directory to the process's PATH unless one of its entries already is it.
void AppendToPath(RenderPdev* pdev, LPCWSTR directory) {
    constexpr DWORD kLocalChars = 4096;
    const std::size_t dirLength = Length(directory);
    const DWORD pathLength = GetEnvironmentVariableW(u"PATH", nullptr, 0);
    WCHAR local[kLocalChars];
    LPWSTR path = local;
    std::size_t capacity = kLocalChars;
    if (pathLength + dirLength + 1 >= kLocalChars) {
        capacity = pathLength + dirLength + 2;
        path = static_cast<LPWSTR>(GrAlloc(pdev->pool, capacity * sizeof(WCHAR)));
        if (!path) {
            return;
        }
    }
    DWORD got = GetEnvironmentVariableW(u"PATH", path, static_cast<DWORD>(capacity));
    if (got >= capacity) {
        got = 0; // PATH grew meanwhile: start from an empty PATH rather than a cut one
    }
    path[got] = 0;
    if (!HoldsEntry(path, got, directory, dirLength) && got + 1 + dirLength < capacity) {
        path[got] = u';';
        std::memcpy(path + got + 1, directory, (dirLength + 1) * sizeof(WCHAR));
        SetEnvironmentVariableW(u"PATH", path);
    }
    if (path != local) {
        GrFree(pdev->pool, path);
    }
}

} // namespace

int GrSpoolLibraryPath(RenderPdev* pdev, HANDLE printer, LPWSTR buffer, bool withFileName) {
    if (!pdev || !buffer || !DriverDirectory(pdev, printer, buffer)) {
        return 0;
    }
    AppendToPath(pdev, buffer);
    if (!withFileName) {
        return 1;
    }
    if (!pdev->spoolLibraryName) {
        return 0;
    }
    const std::size_t dirLength = Length(buffer);
    const std::size_t nameLength = Length(pdev->spoolLibraryName);
    if (dirLength + 1 + nameLength >= kGrSpoolPathChars) {
        return 0;
    }
    buffer[dirLength] = u'\\';
    std::memcpy(buffer + dirLength + 1, pdev->spoolLibraryName, (nameLength + 1) * sizeof(WCHAR));
    return 1;
}

} // namespace gryn::render
