// DrvEscape and what it answers: the standard queries, passthrough, the job texts and settings of
// the rendering context, the settings INI path, the version texts, and the process-wide table of
// localized texts.
#include "gr64/escapes/escapes.h"

#include "gr64/entry_points.h"
#include "gr64/job/output_path.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/render_pdev.h"
#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "settings/engine/render.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

namespace gryn::render {

namespace {

// --- The table of localized texts.

constexpr EscapeStringTable kTableAtLoad = {{
    {731, 15000, {}},
    {733, 15001, {}},
    {735, 15002, {}},
    {0, 0, {}},
}};

// Guards g_table. It is not recursive, so a function that holds it must not call another one that
// takes it; GrCopyEscapeStringTable therefore takes no lock and leaves that to its caller.
std::mutex g_tableLock;
// Keys and row order stay as loaded and only the texts change. The row with key 0 ends every walk
// over the table, so no real entry may use that key.
EscapeStringTable g_table = kTableAtLoad;

// --- Texts of the escapes.

constexpr char kTechnology[] = "GRYN";
// The size of this array counts the terminator, which is the length PutOutputText expects.
constexpr char kCoreVersion[] = "VUZUDA.LIB MASTER 1.66.05";

// The fields the job-text escapes write.
struct JobTextField {
    ULONG code;
    FieldId fieldId;
};
// Searched by code, so the order of the rows does not matter. A new job-text escape needs a row
// here and a code inside the ranges of IsJobTextCode.
constexpr JobTextField kJobTextFields[] = {
    {kEscUserCode, FieldId::vdmUserCode},
    {kEscOwnerName, FieldId::vdmOwnerName},
    {kEscJobPassword, FieldId::vdmJOBPassword},
    {kEscUserId, FieldId::vdmUserID},
    {kEscDocumentName, FieldId::vdmDocumentName},
    {kEscTelNo, FieldId::vdmTelNo},
    {kEscTelLine, FieldId::vdmTelLine},
    {kEscStoredPassword, FieldId::vdmStoredPassword},
    {kEscAuthUserName, FieldId::wdmAuthenticationUserName},
    {kEscAuthNetworkKey, FieldId::wdmAuthenticationNetworkKey},
    {kEscAuthPassword, FieldId::wdmAuthenticationPassword},
};

// The longest decimal text escape 117 reads, terminator included.
constexpr std::size_t kTelLineTextBytes = 16;

// Tests two ranges and not the table, so it relies on the numeric order of the codes. A code
// within a range but without a row passes here and gets kNoField from JobTextFieldOf.
bool IsJobTextCode(ULONG code) {
    return (code >= kEscUserCode && code <= kEscStoredPassword) ||
           (code >= kEscAuthUserName && code <= kEscAuthPassword);
}

FieldId JobTextFieldOf(ULONG code) {
    for (const JobTextField& row : kJobTextFields) {
        if (row.code == code) {
            return row.fieldId;
        }
    }
    return kNoField;
}

// Writes a text with its terminator into an output of outputBytes bytes: 0 (nothing written)
// without an output or when it does not fit, else 1.
ULONG PutOutputText(void* output, ULONG outputBytes, const char* text, std::size_t bytesWithNul) {
    // The size is checked before anything is copied, so the caller never gets a cut text: "GRYN"
    // needs 5 bytes, and an output of 4 answers 0.
    if (!output || outputBytes < bytesWithNul) {
        return 0;
    }
    std::memcpy(output, text, bytesWithNul);
    return 1;
}

// 119, 120, 126: a 16-bit setting into the output. Without an output the answer is 1 and nothing
// is written; an output too small for it answers 0.
ULONG PutSetting16(RenderPdev* pdev, FieldId fieldId, void* output, ULONG outputBytes) {
    if (!output) {
        return 1;
    }
    if (outputBytes < sizeof(std::uint16_t)) {
        return 0;
    }
    const auto value = static_cast<std::uint16_t>(GetItemValue(pdev->context, fieldId, nullptr));
    std::memcpy(output, &value, sizeof value);
    return 1;
}

// Both buffers are checked before anything changes. A missing or short input answers
// kGrEscapeError, while an output that is present but too small answers 0; the output itself is
// optional.
ULONG SetCopyCount(RenderPdev* pdev, const void* input, ULONG inputBytes, void* output, ULONG outputBytes) {
    std::uint32_t requested = 0;
    if (!input || inputBytes < sizeof requested) {
        return kGrEscapeError;
    }
    if (output && outputBytes < sizeof(std::uint32_t)) {
        return 0;
    }
    std::memcpy(&requested, input, sizeof requested);
    // Clamps to 1..kGrMaxCopies, so a request of 0 becomes 1 and one above the limit becomes the
    // limit.
    const std::uint32_t count = requested >= kGrMaxCopies ? kGrMaxCopies : (requested < 1 ? 1 : requested);
    // The count lives in the device state and in the dmCopies setting; both are written together
    // so that they agree.
    pdev->copies = static_cast<std::int16_t>(count);
    SetItemValue(pdev->context, FieldId::dmCopies, count);
    if (output) {
        // Hands back the clamped count, which tells the caller what was really set when the
        // request was out of range.
        std::memcpy(output, &count, sizeof count);
    }
    return 1;
}

// The answer is four floats, 16 bytes: printable width, printable length and the two offsets. The
// offsets are filled in only while a page is open and are 0 otherwise.
ULONG GetDeviceUnits(const RenderPdev* pdev, void* output, ULONG outputBytes) {
    float units[4] = {static_cast<float>(pdev->printableWidth), static_cast<float>(pdev->printableLength),
                      0.0f, 0.0f};
    if (!output || outputBytes < sizeof units) {
        return 0;
    }
    if (pdev->stateFlags & kPdevPageOpen) {
        units[2] = static_cast<float>(pdev->offsetX);
        units[3] = static_cast<float>(pdev->offsetY);
    }
    std::memcpy(output, units, sizeof units);
    return 1;
}

// A text field takes the field's width from the input. A shorter input is taken when it holds the
// text's terminator; a text that does not end within the field is refused, not cut (a cut password
// or user code would reach the device as another one). No input clears the field.
ULONG SetJobText(RenderPdev* pdev, ULONG code, const void* input, ULONG inputBytes) {
    // The escape code leads to the field and the field's descriptor decides the width, so no
    // length is fixed here for the single texts.
    FieldDescriptor* d = FindField(pdev->context, JobTextFieldOf(code));
    if (!d) {
        return 0;
    }
    if (code == kEscTelLine) {
        // A decimal text; the one-byte field takes its value.
        if (!input || inputBytes == 0) {
            return 0;
        }
        // One zeroed buffer serves inputs with and without a terminator: the two bytes "25" are
        // followed by zeros and read as 25.
        char text[kTelLineTextBytes] = {};
        const std::size_t taken = inputBytes < sizeof text ? inputBytes : sizeof text;
        std::memcpy(text, input, taken);
        // Only an input that fills all 16 bytes without a terminator gets here with length 16. It
        // is refused because strtol would run past the buffer.
        if (strnlen(text, taken) >= sizeof text) {
            return 0;
        }
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // make a good number look out of range.
        errno = 0;
        long value = std::strtol(text, nullptr, 10);
        // Where long has 32 bits, ERANGE catches the overflow; where it is wider, the comparison
        // with the int limits does.
        if (errno == ERANGE || value > INT_MAX || value < INT_MIN) {
            return 0;
        }
        SetFieldValue(pdev->context, d, static_cast<std::uint8_t>(value));
        return 1;
    }
    if (!input) {
        SetFieldValue(pdev->context, d, 0);
        return 1;
    }
    const std::size_t width = FieldSizeOf(d);
    if (width == 0) {
        return 0;
    }
    const auto* bytes = static_cast<const char*>(input);
    const std::size_t readable = inputBytes < width ? inputBytes : width;
    // The terminator must lie within the readable bytes. For a field of 8 bytes, the 5 bytes of
    // "1234" with its terminator pass, while 5 digits alone are refused, and so is an input of 0
    // bytes.
    if (strnlen(bytes, readable) >= readable) {
        return 0;
    }
    // The buffer has the full field width and starts zeroed, so the bytes behind a short input are
    // defined.
    std::unique_ptr<char[]> place(new (std::nothrow) char[width]());
    if (!place) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    std::memcpy(place.get(), bytes, readable);
    // For a text field the value argument carries the buffer's address, where the number field
    // above passes the number itself.
    SetFieldValue(pdev->context, d, reinterpret_cast<std::uint64_t>(place.get()));
    // The copy may hold a password: it does not outlive the call.
    volatile char* wipe = place.get();
    // Writing through a volatile pointer keeps the compiler from dropping these stores to memory
    // that is about to be freed.
    for (std::size_t i = 0; i < width; ++i) {
        wipe[i] = 0;
    }
    return 1;
}

// --- The settings INI path.

WCHAR Fold(WCHAR c) {
    // Folds ASCII letters only; other letters have to match exactly in the path comparisons.
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c;
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Fold(text[i]) != Fold(prefix[i])) {
            return false;
        }
    }
    return true;
}

// True when the path lies below the folder: the folder's text (without a trailing backslash),
// then a backslash and at least one character.
bool IsInsideFolder(std::u16string_view path, LPCWSTR folderText) {
    std::u16string_view folder(folderText);
    // With trailing backslashes gone, "C:\Data\" and "C:\Data" are the same folder and the
    // separator is expected right behind the text.
    while (!folder.empty() && folder.back() == u'\\') {
        folder.remove_suffix(1);
    }
    // Refuses an empty folder and a bare drive: "C:\" has shrunk to "C:" by now, and accepting it
    // would let the whole drive count as the folder.
    if (folder.size() < 3 || folder[1] != u':') {
        return false;
    }
    // The backslash test keeps "C:\Database\a.ini" from passing as a path below "C:\Data", which
    // the prefix comparison alone would accept.
    return path.size() > folder.size() + 1 && StartsWithFolded(path, folder) && path[folder.size()] == u'\\';
}

// A settings INI path an escape may put in place: "X:\" and parts without "." or ".." parts, no
// forward slash, no second colon, no control character, ending in ".ini", inside the user's or the
// shared data folder of the printer.
bool IsAcceptableIniPath(std::u16string_view path, HANDLE printer) {
    if (path.size() < 3 || path[1] != u':' || path[2] != u'\\' || Fold(path[0]) < u'A' ||
        Fold(path[0]) > u'Z') {
        return false;
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        const WCHAR c = path[i];
        if (c < 0x20 || c == u'/' || (c == u':' && i != 1) || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|') {
            return false;
        }
    }
    std::size_t start = 3;
    // The loop also runs when start equals the size. That happens after a trailing backslash,
    // whose empty last part is then refused; after a normal last part start is one past the size
    // and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        const std::u16string_view part = path.substr(start, end - start);
        // An empty part also comes from a doubled backslash, so each folder step has to have a
        // name.
        if (part.empty() || part == u"." || part == u"..") {
            return false;
        }
        start = end + 1;
    }
    constexpr std::u16string_view kExtension = u".INI";
    // The length must exceed 7, the drive prefix plus the extension: "C:\.ini" has exactly 7
    // characters and fails, "C:\a.ini" has 8 and passes.
    if (path.size() <= kExtension.size() + 3 ||
        !StartsWithFolded(path.substr(path.size() - kExtension.size()), kExtension)) {
        return false;
    }
    WCHAR folder[kEnginePathChars] = {};
    if (IsInsideFolder(path, UserDataDirP(printer, folder, kEnginePathChars))) {
        return true;
    }
    // The buffer still holds the user's folder, so it is emptied before the shared folder is
    // looked up.
    folder[0] = 0;
    return IsInsideFolder(path, SharedDataDirP(printer, folder, kEnginePathChars));
}

ULONG SetIniPath(RenderPdev* pdev, const void* input, ULONG inputBytes) {
    if (!input) {
        return 0;
    }
    // The path and its terminator within the input and within the slot.
    const std::size_t units = inputBytes / sizeof(WCHAR);
    // Counted in whole UTF-16 units, so an odd last byte is dropped, and capped at the slot so
    // that the copy below cannot overrun path.
    const std::size_t limit = units < kEnginePathChars ? units : kEnginePathChars;
    WCHAR path[kEnginePathChars] = {};
    std::memcpy(path, input, limit * sizeof(WCHAR));
    std::size_t length = 0;
    while (length < limit && path[length] != 0) {
        ++length;
    }
    // No terminator was found within the limit. An input of fewer than two bytes ends here too,
    // since its limit is 0.
    if (length >= limit) {
        return 0;
    }
    if (!IsAcceptableIniPath(std::u16string_view(path, length), pdev->printer)) {
        return 0;
    }
    // Passes on the local copy that was checked, not the caller's buffer, so both steps see the
    // same text.
    return SetContextIniPathSlot(pdev->context, path) ? 1 : 0;
}

ULONG SpoolLibraryName(const RenderPdev* pdev, void* output, ULONG outputBytes) {
    if (!output) {
        return 0;
    }
    // A device state without a name is treated as having an empty one, so the conversion below
    // always has a text to read.
    LPCWSTR name = pdev->spoolLibraryName ? pdev->spoolLibraryName : u"";
    const std::size_t units = std::u16string_view(name).size();
    // The conversion writes at most two bytes a character.
    std::unique_ptr<BYTE[]> converted(new (std::nothrow) BYTE[2 * units + 1]);
    if (!converted) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // The input length is passed in bytes, two for each unit, while the result counts bytes
    // written and so gives the terminator's place. Ten characters need at most 20 bytes plus that
    // one.
    const std::size_t bytes =
        GrUnicodeToPrinterCodePage(converted.get(), name, units * sizeof(WCHAR), kGrCharsetShiftJis);
    converted[bytes] = 0;
    return PutOutputText(output, outputBytes, reinterpret_cast<const char*>(converted.get()), bytes + 1);
}

} // namespace

// --- The table of localized texts.

int GrCopyEscapeStringTable(EscapeStringTable& own, const void* input, std::size_t inputBytes) {
    if (!input) {
        return 0;
    }
    std::size_t rows = 0;
    // The rows are counted in own, so the input needs only as many rows as have a key here and no
    // closing row.
    while (rows < kEscapeTextRows + 1 && own.rows[rows].key != 0) {
        ++rows;
    }
    if (inputBytes / sizeof(EscapeStringRow) < rows) {
        return 0;
    }
    // Works on a copy, so that a bad text in a later row leaves own wholly unchanged.
    EscapeStringTable copy = own;
    const auto* bytes = static_cast<const BYTE*>(input);
    for (std::size_t i = 0; i < rows; ++i) {
        EscapeStringRow row;
        // Copied into a local row because the caller's bytes need not be aligned for
        // EscapeStringRow.
        std::memcpy(&row, bytes + i * sizeof(EscapeStringRow), sizeof row);
        std::size_t length = 0;
        while (length < kEscapeTextChars && row.text[length] != 0) {
            ++length;
        }
        if (length >= kEscapeTextChars) {
            return 0;
        }
        std::memcpy(copy.rows[i].text, row.text, (length + 1) * sizeof(WCHAR));
        // Clears the rest of the row so that no tail of a longer earlier text remains: for "AB"
        // the copy fills units 0 to 2 and the zeros start at unit 3.
        std::memset(copy.rows[i].text + length + 1, 0, (kEscapeTextChars - length - 1) * sizeof(WCHAR));
    }
    own = copy;
    return 1;
}

// Returns the table by value, so the caller can read it without the lock and sees no half-done
// change.
EscapeStringTable GrEscapeStringSnapshot() {
    std::lock_guard<std::mutex> guard(g_tableLock);
    return g_table;
}

int GrSetProcessEscapeStrings(const void* input, std::size_t inputBytes) {
    std::lock_guard<std::mutex> guard(g_tableLock);
    return GrCopyEscapeStringTable(g_table, input, inputBytes);
}

// Unlike the whole-table copy, this cuts a text that is too long to kEscapeTextChars - 1
// characters. A null text empties the row, and an unknown key changes nothing.
void GrStoreEscapeString(std::uint16_t key, LPCWSTR text) {
    std::lock_guard<std::mutex> guard(g_tableLock);
    for (EscapeStringRow& row : g_table.rows) {
        if (row.key == 0) {
            return;
        }
        if (row.key == key) {
            std::memset(row.text, 0, sizeof row.text);
            for (std::size_t i = 0; text && i + 1 < kEscapeTextChars && text[i] != 0; ++i) {
                row.text[i] = text[i];
            }
            return;
        }
    }
}

void GrResetEscapeStrings() {
    std::lock_guard<std::mutex> guard(g_tableLock);
    g_table = kTableAtLoad;
}

// --- Escapes.

ULONG GrIsEscapeSupported(const RenderPdev* pdev, ULONG code) {
    switch (code) {
    case kEscQuerySupport:
    case kEscSetCopyCount:
    case kEscGetTechnology:
    case kEscGetDeviceUnits:
    case kEscCoreVersion:
    case kEscSpoolLibraryName:
        return 1;
    case kEscPassthrough:
        // The only answer that depends on the device state: bit 0 of passthrough must be set, and
        // without a device state the escape counts as unsupported.
        return pdev && (pdev->passthrough & 1) ? 1 : 0;
    default:
        return code >= kEscUserCode && code <= kEscGetApiUseFlag ? 1 : 0;
    }
}

// Flushes first, so that raw bytes follow the records already buffered instead of overtaking them;
// when the flush fails, nothing of the raw data is written.
int GrPassthrough(OutputStream* stream, const BYTE* bytes, std::size_t count) {
    if (!GrStreamFlush(stream)) {
        return 0;
    }
    return GrStreamWrite(stream, bytes, count);
}

ULONG GrEscape(RenderPdev* pdev, ULONG code, ULONG inputBytes, const void* input, ULONG outputBytes,
               void* output) {
    // The same test that answers kEscQuerySupport gates the calls, so a new escape has to be added
    // there as well as in the switch below.
    if (GrIsEscapeSupported(pdev, code) != 1) {
        return 0;
    }
    switch (code) {
    case kEscQuerySupport: {
        std::uint16_t asked = 0;
        if (!input || inputBytes < sizeof asked) {
            return 0;
        }
        std::memcpy(&asked, input, sizeof asked);
        // For the copy count the query answers the highest count instead of 1, so callers learn
        // the limit from it.
        return asked == kEscSetCopyCount ? kGrMaxCopies : GrIsEscapeSupported(pdev, asked);
    }
    case kEscSetCopyCount:
        return SetCopyCount(pdev, input, inputBytes, output, outputBytes);
    case kEscPassthrough: {
        std::uint16_t count = 0;
        if (!input || inputBytes < sizeof count) {
            return 0;
        }
        std::memcpy(&count, input, sizeof count);
        // The input is a 16-bit count followed by that many bytes. The check above keeps the
        // subtraction from wrapping: 10 input bytes leave 8, so a count of 9 is refused.
        if (inputBytes - sizeof count < count) {
            return 0;
        }
        const auto* bytes = static_cast<const BYTE*>(input) + sizeof count;
        return GrPassthrough(&pdev->stream, bytes, count) ? count : kGrEscapeError;
    }
    case kEscGetTechnology:
        return PutOutputText(output, outputBytes, kTechnology, sizeof kTechnology);
    case kEscGetDeviceUnits:
        return GetDeviceUnits(pdev, output, outputBytes);
    case kEscGetDefaultSource:
        return PutSetting16(pdev, FieldId::dmDefaultSource, output, outputBytes);
    case kEscGetPrintMethod:
        return PutSetting16(pdev, FieldId::vdmPrnMethod, output, outputBytes);
    case kEscGetApiUseFlag:
        return PutSetting16(pdev, FieldId::vdmAPIUseFlag, output, outputBytes);
    case kEscSettingsIniPath:
        return SetIniPath(pdev, input, inputBytes);
    case kEscStringTable:
        // Changes the table of the whole process, not of this device state, so other jobs rendered
        // in the process see the new texts too.
        return GrSetProcessEscapeStrings(input, inputBytes) ? 1 : 0;
    case kEscCoreVersion:
        return PutOutputText(output, outputBytes, kCoreVersion, sizeof kCoreVersion);
    case kEscSpoolLibraryName:
        return SpoolLibraryName(pdev, output, outputBytes);
    default:
        return IsJobTextCode(code) ? SetJobText(pdev, code, input, inputBytes) : 0;
    }
}

extern "C" ULONG DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputBytes, void* input, ULONG outputBytes,
                           void* output) {
    RenderPdev* pdev = GrPdevOfSurface(surface);
    if (!pdev) {
        return 0;
    }
    return GrEscape(pdev, escape, inputBytes, input, outputBytes, output);
}

} // namespace gryn::render
