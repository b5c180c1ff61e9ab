// Paths, data folders, file operations, INI access and text conversion of the settings engine.
//
// Paths are UTF-16 Windows paths; a path buffer holds kPathChars characters with the
// terminator. Every join refuses (empties its buffer, or answers 0) a result that does not
// fit; nothing is ever cut or written past a buffer.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/public/files.h"

#include <cstddef>
#include <string>
#include <string_view>

// --- Directory joins: each answers the buffer; a refused join leaves it empty. A null
// buffer, a null name or a size of 0 leaves the buffer unchanged.

// The system directory into the buffer; answers its length (0 when it cannot be read or
// does not fit, the buffer then empty).
std::size_t SystemDirOf(LPWSTR buffer, std::size_t size);
// shared folder or system of the context, "\", name
LPWSTR JoinSharedDir(const SettingsContext* context, LPWSTR buffer, std::size_t size, LPCWSTR name);
// JoinWindowsDir with the text after the leading "%SYSTEMROOT%" of text.
LPWSTR JoinSystemRoot(LPWSTR buffer, std::size_t size, LPCWSTR text);
// First three characters of the system directory, then the text after "%SYSTEMDRIVE%".
LPWSTR JoinSystemDrive(LPWSTR buffer, std::size_t size, LPCWSTR text);
// A name that begins with one or more "..\" resolved against the system directory.
LPWSTR ResolveUpDirs(LPWSTR buffer, std::size_t size, LPCWSTR name);

// --- Path forms.

// ExpandDataPath in mode 1, then 1 only when the result has a short extension.
int ExpandDataPathCheck(LPWSTR buffer, std::size_t size, const SettingsContext* context);
// Expands "%SYSTEMDRIVE%" and "%SYSTEMROOT%"; 1 when the path had a drive or was expanded.
int ExpandSystemPath(LPWSTR buffer, std::size_t size, const SettingsContext* context);
// Every default settings file found by the preset installation is accepted: always 1.
int AcceptUserSettings(LPCWSTR path, const SettingsContext* context);
// 1 for "X:\..." and "\\...".
int IsAbsolutePath(LPCWSTR path);
// The part after the last backslash (the whole text without one); null for null.
LPCWSTR FileNameOf(LPCWSTR path);
// The text after the last '.' of the file part and its length; the file part itself and
// length 0 when it has no '.'.
LPCWSTR ExtensionOf(LPCWSTR path, std::size_t* length);
// The file part and the number of its characters before the first '.'.
LPCWSTR BaseNameLength(LPCWSTR path, std::size_t* length);
// 1 when the file part has a name before its first '.' and an extension of 1 to 3 characters.
int HasShortExtension(LPCWSTR path);
int HasShortExtensionB(LPCWSTR path);
// Copies the source into the destination (capacity in characters) with the text after the
// last '.' of the file part replaced by the new extension (a file part without '.' replaced
// whole). 0 for a null argument, an empty source or a result that does not fit.
int ReplaceExtension(LPWSTR destination, std::size_t capacity, LPCWSTR source, LPCWSTR extension);
int ToVsqName(LPWSTR destination, std::size_t capacity, LPCWSTR source);

// --- Data folders.

// For the life of the object, the calling thread's look-ups of the machine's shared data folder
// (the registry value, else the folder on the system drive) answer what the first of them found:
// an operation that makes many paths of the folder reads the registry for it once. Scopes nest;
// the folder is read again once the outermost ends.
class SharedDataDirOnce {
  public:
    SharedDataDirOnce();
    ~SharedDataDirOnce();
    SharedDataDirOnce(const SharedDataDirOnce&) = delete;
    SharedDataDirOnce& operator=(const SharedDataDirOnce&) = delete;
};

// The shared data folder of a context / printer (see the folder rules in paths.cpp).
LPWSTR SharedDataDir(SettingsContext* context, LPWSTR buffer, std::size_t size);
// The shared data folder on Windows NT 5 or later, else the system directory.
LPWSTR SharedDirOrSystem(SettingsContext* context, LPWSTR buffer, std::size_t size);
LPWSTR SharedDirOrSystemP(HANDLE printer, LPWSTR buffer, std::size_t size);
// The per-user folder of a context: the folder of the INI path slot when it holds a full
// path, else the per-user data folder of the context's printer.
LPWSTR UserDataDir(SettingsContext* context, LPWSTR buffer, std::size_t size);
int UserProfileDir(LPWSTR buffer, std::size_t size, HANDLE printer);

// --- Files.

// Deletes the temporary files that ended processes left behind: the files named
// "<prefix><process id>-<thread id>.tmp" (the prefix is a path whose last part begins the
// name) whose process no longer exists. Files of live processes and every other name stay.
// Answers the number deleted (0 for a null or overlong prefix).
int RemoveEndedProcessTemporaries(LPCWSTR prefix);
// n when ReadFile / WriteFile succeeds, else -1.
int ReadFileBytes(HANDLE file, void* buffer, DWORD n);
int WriteFileBytes(HANDLE file, const void* buffer, DWORD n);
int InstallToPath(LPCWSTR target, LPCWSTR name, int mode, SettingsContext* context);
// The same for a target given without a drive: that name in the system directory.
int InstallToSystemDir(LPCWSTR target, LPCWSTR name, int mode, SettingsContext* context);

// --- INI access (the file is a full path). The section name is normalised: '[' and ']'
// become ','. A section name longer than 260 characters is refused: the read answers the
// default, the write 0.

DWORD IniReadString(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size, LPCWSTR file);
// IniWriteString on the bytes of an INI file held in memory: they become what the file would hold
// after the write (gryn::machine::WriteProfileStringInBytes); no file is read or written.
BOOL IniWriteStringInBytes(LPCWSTR section, LPCWSTR key, LPCWSTR value, std::string& bytes);
// In an 8-bit INI text: the position of the header line "[name]" (name without regard to
// case) and, with an out length, the section's length up to the next header; null for none.
const char* FindIniSection(const char* name, const char* text, std::size_t length,
                           std::size_t* sectionLength);
// In 8-bit INI text from text to textEnd: the first '[' that starts a line (text's first byte, or
// one after a line feed), where the next section begins; textEnd for none.
const char* FirstHeaderLine(const char* text, const char* textEnd);
// The position after the next line feed (or at the terminator) and the bytes up to it.
const char* NextLine(const char* text, std::size_t* length);

// --- Context names: each answers its work-area slot, valid until the slot is filled again.

LPCWSTR DriverNameOf(SettingsContext* context);
LPCWSTR IniPathOf(SettingsContext* context);
// mode 1: the per-user data folder of the printer, else the shared folder or system; then
// "\" and the settings INI name. 0 when the folder is empty or the result does not fit.
int ExportIniFileName(LPWSTR destination, std::size_t size, int mode, HANDLE printer);
LPCWSTR ModelIniPathOf(SettingsContext* context);
LPCWSTR DriverDirOf(SettingsContext* context);
// The folder of the printer's driver file with its trailing backslash, as the spooler's level-3
// driver information names it (kept while the spooler is unchanged), into *dir; empty when it
// names no folder. False (*dir empty) when the information cannot be read.
bool DriverFileFolder(HANDLE printer, std::u16string* dir);
// For the life of the object, the calling thread's DriverFileFolder look-ups for `printer` answer
// what the first of them inside the scope read: an operation on one open printer (a driver API
// call) asks the spooler for the driver information once, however often its steps move the
// spooler's change count (its own stored writes, other handles closed). The caller keeps the
// printer open for the scope's life, so that the handle names the same printer throughout.
// Scopes nest; an inner scope for another printer leaves the outer one's folder as it was.
// A scope told the printer's name also answers, across handles and calls, the folder last read
// for that name while the machine's stored state is unchanged (GrynStoreStamp: opening and closing
// printers leave it, every write of the hives or the machine's files by any process moves it).
class DriverFolderOnce {
  public:
    explicit DriverFolderOnce(HANDLE printer, std::u16string_view printerName = {});
    ~DriverFolderOnce();
    DriverFolderOnce(const DriverFolderOnce&) = delete;
    DriverFolderOnce& operator=(const DriverFolderOnce&) = delete;

  private:
    friend bool DriverFileFolder(HANDLE printer, std::u16string* dir);
    HANDLE printer_;
    std::u16string_view printerName_;
    bool known_ = false;
    std::u16string folder_;
    DriverFolderOnce* outer_;
};
// Forgets the folders kept by printer name (the engine's start-up and detach).
void ForgetDriverFoldersByName();
// Keeps the folder of the driver file path (as DriverFileFolder takes it) for the printer, from a
// driver block fetched after the spooler's change count was read as `count`, and answers it.
std::u16string KeepDriverFileFolder(HANDLE printer, ULONGLONG count, LPCWSTR driverPath);
// DriverDirOf followed by the name; empty when it does not fit.
LPCWSTR DriverFilePath(SettingsContext* context, LPCWSTR name);
// DriverDirOf followed by the model's UI resource library name ("UIResDLLName") whose two
// characters before the last '.' are replaced by the code of the language setting
// (GetLanguageCodeOfSetting): "PRNUI1us.DLL" becomes "PRNUI1gm.DLL" for German. A name without
// '.' or with fewer than two characters before it stays as it is; a context without a model, a
// model without the name, or a name with a folder, drive or device part gives the driver
// directory alone. In the driver directory slot (empty when the path does not fit); "" for a
// null context or one without a work area.
LPCWSTR LanguageFileName(SettingsContext* context);
// The same with the driver folder given (as DriverDirOf answers it), for a caller that has it
// already: the name is composed and kept in the same place.
LPCWSTR LanguageFileNameIn(SettingsContext* context, std::u16string_view driverFolder);
// 1 when the sixth and fifth characters from the end of LanguageFileName are "jp" in either case
// (the Japanese library, with a three-letter extension); else 0.
int IsJapaneseFile(SettingsContext* context);
// Copies the default font name of the context's language, cut to the buffer of capacity
// characters and terminated: "ＭＳ Ｐゴシック" for the Japanese library (IsJapaneseFile), else
// "Arial". Answers its length; 0 for a null buffer or a capacity of 0.
int DefaultFontName(SettingsContext* context, LPWSTR buffer, std::size_t capacity);

// --- Text conversion through the system's ANSI code page. Both convert the terminated
// source whole into at most capacity units and terminate the result; a capacity of 0 or
// less, a null argument, or a source that does not fit answers -1 (the destination then
// holds an empty text when it has room for one). Otherwise they answer the units written
// without the terminator.
int AnsiToWide(LPWSTR destination, const char* source, int capacity);
int WideToAnsi(char* destination, LPCWSTR source, int capacity);
