// The system's message texts for error codes (FormatMessageW from the system), from a small table
// of the codes the platform itself reports.
#include "platform/winbase.h"

#include <cstring>
#include <string_view>

namespace {

// Turns a system error code into its text for FormatMessageW, by looking it up in a fixed table. A
// call is checked for its source flags, then its language, then the code, and each refusal sets
// its own last error and returns 0. The text then goes either into the caller's buffer or into a
// block allocated for the caller. The returned length leaves out the terminating null in both
// cases.
struct SystemMessage {
    DWORD code;
    std::u16string_view text;
};

// Each text ends in CR LF, which counts towards its length and reaches the caller. Codes must be
// unique, since the search stops at the first match.
constexpr SystemMessage kSystemMessages[] = {
    {ERROR_SUCCESS, u"Done: no error.\r\n"},
    {ERROR_INVALID_FUNCTION, u"The function asked for is not valid here.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"No such file was found.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"No such folder path was found.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, u"Too many files are open to open another one.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access was refused.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle given is not a valid one.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"There is not enough memory for this command.\r\n"},
    {ERROR_BAD_FORMAT, u"The program has a format that cannot be loaded.\r\n"},
    {ERROR_OUTOFMEMORY, u"There is not enough memory for this operation.\r\n"},
    {ERROR_NO_MORE_FILES, u"No further files were found.\r\n"},
    {ERROR_WRITE_FAULT, u"The device could not be written to.\r\n"},
    {ERROR_READ_FAULT, u"The device could not be read from.\r\n"},
    {ERROR_SHARING_VIOLATION, u"Another process is using the file.\r\n"},
    {ERROR_HANDLE_EOF, u"The end of the file was reached.\r\n"},
    {ERROR_NOT_SUPPORTED, u"This request is not supported.\r\n"},
    {ERROR_FILE_EXISTS, u"A file of that name exists already.\r\n"},
    {ERROR_INVALID_PARAMETER, u"A parameter is not valid.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The buffer given for the data is too small.\r\n"},
    {ERROR_INVALID_NAME, u"The file, folder or volume name is not well formed.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The library asked for was not found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The function asked for was not found in the library.\r\n"},
    {ERROR_DIR_NOT_EMPTY, u"The folder still holds entries.\r\n"},
    {ERROR_BAD_PATHNAME, u"The path given is not valid.\r\n"},
    {ERROR_ALREADY_EXISTS, u"The file cannot be created: it exists already.\r\n"},
    {ERROR_ENVVAR_NOT_FOUND, u"No such environment variable was found.\r\n"},
    {ERROR_MORE_DATA, u"There is more data than the buffer holds.\r\n"},
    {ERROR_NO_MORE_ITEMS, u"There are no further items.\r\n"},
    {ERROR_CANCELLED, u"The user cancelled the operation.\r\n"},
    {ERROR_INVALID_PRINTER_NAME, u"The printer name is not valid.\r\n"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, u"The printer driver is not known.\r\n"},
};

// Answers a pointer into the constant table, valid for the life of the process, or null for a code
// that is not listed. ERROR_SUCCESS is listed, so code 0 has a text as well.
const SystemMessage* FindMessage(DWORD code) {
    for (const SystemMessage& m : kSystemMessages) {
        if (m.code == code) {
            return &m;
        }
    }
    return nullptr;
}

} // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, void*) {
    constexpr DWORD kSources =
        FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM;
    // The mask leaves just the three source flags, so the system must be the sole source:
    // combining it with a string or module source is refused. Flags outside the mask, other than
    // the allocate flag, are accepted without effect.
    if ((dwFlags & kSources) != FORMAT_MESSAGE_FROM_SYSTEM || !lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwLanguageId != 0 && dwLanguageId != MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    const SystemMessage* message = FindMessage(dwMessageId);
    if (!message) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const std::size_t length = message->text.size();
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // When allocating, nSize is a minimum in characters, not a limit. The 21 characters for
        // ERROR_ACCESS_DENIED need 22 with the null, so nSize 0 gives a block of 22 and nSize 64
        // one of 64.
        const std::size_t chars = length + 1 > nSize ? length + 1 : nSize;
        auto* block = static_cast<LPWSTR>(LocalAlloc(LPTR, chars * sizeof(WCHAR)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // The terminator is not copied: LPTR zeroes the block, and chars leaves room for at least
        // one null after the text.
        std::memcpy(block, message->text.data(), length * sizeof(WCHAR));
        // In this mode lpBuffer is really the address of a pointer variable, so the block's
        // address is stored there. The caller owns the block and releases it with LocalFree.
        std::memcpy(lpBuffer, &block, sizeof block);
        return static_cast<DWORD>(length);
    }
    // Room for the null is required: a text of 21 characters fails with nSize 21 and fits with 22.
    // On failure the buffer is left untouched.
    if (length + 1 > nSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, message->text.data(), length * sizeof(WCHAR));
    lpBuffer[length] = 0;
    return static_cast<DWORD>(length);
}
