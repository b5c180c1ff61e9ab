// The file dialogs of the pages that load, save or delete settings files and pick bitmaps,
// overlays, colour profiles or the spool folder.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/commdlg.h"
#include "ui/winuser.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gryn::ui {

// The kind of file dialog a page opens, by its kind mask (the first of these bits it carries, in
// this order).
enum class FileDialogKind : std::uint16_t {
    kNone = 0,
    kOpenSettings = 0x100,      // open settings files (several at once)
    kSaveSettings = 0x200,      // save, load or delete a settings file (its own buttons)
    kColorProfile = 0x4000,     // a colour profile
    kBitmap = 0x400,            // a bitmap
    kOverlay = 0x800,           // save an overlay file
    kOverlayReference = 0x1000, // an overlay file
    kSaveSettingsFile = 0x2000, // save a settings file
    kSpoolFolder = 0x8000,      // the spool folder
};
FileDialogKind FileDialogKindOfPage(const PageRecord* page);

// What the file dialog's action asks, set by the page's buttons.
inline constexpr std::int32_t kFileActionNone = 0;
inline constexpr std::int32_t kFileActionSave = 5001;
inline constexpr std::int32_t kFileActionLoad = 5002;
inline constexpr std::int32_t kFileActionDelete = 5003;

// The characters of each text of the file-dialog block.
inline constexpr std::size_t kFileDialogChars = 1025;
// The file dialog's block: the record and the texts it points at, in one zero-filled allocation.
struct FileDialogBlock {
    OPENFILENAMEW ofn;
    WCHAR file[kFileDialogChars];
    WCHAR folder[kFileDialogChars];
    WCHAR title[kFileDialogChars];
    WCHAR filter[kFileDialogChars]; // name and pattern of each row, the list ended by an empty name
};
static_assert(sizeof(FileDialogBlock) == 8352);

// Runs the file dialog of a file-dialog page owned by the window and acts on what was chosen
// (save, load or delete); answers the dialog's result (1 a file was chosen, 0 not, -1 when the
// dialog could not be prepared: no UI resource library, no memory, a page that opens no file
// dialog). The page is the context's current page while the dialog runs.
INT_PTR RunPageFileDialog(SettingsContext* context, PageRecord* page, HWND owner);

// The file pattern of the page ("*.vst", ...; page 1037 "*.vpo"); for the colour-profile kind
// "*.*" when the dialog given has a type combo whose first row is not selected. An empty text for
// a page of no file kind or a null page.
LPCWSTR FileFilterOfPage(const PageRecord* page, HWND dialog = nullptr);
// The INI key under which the page's file dialog remembers its folder; null for a page without one.
LPCWSTR FilePathKeyOfPage(const PageRecord* page);
// 1 when the last four characters of a name are the page's extension (the dot and the pattern's
// three letters, each as written or in upper case), always for the pattern "*.*"; else 0, also
// for a null argument.
int MatchesPageFilter(const PageRecord* page, LPCWSTR lastFour);

// Writes the page's filter rows (name string, pattern, ..., an empty name) into the buffer of
// capacity characters, leaving out a row that does not fit whole and those after it; answers the
// characters written. Nothing for a null buffer or a capacity of 0.
std::size_t WriteFileFilter(SettingsContext* context, const PageRecord* page, LPWSTR buffer,
                            std::size_t capacity);
// Fills the block's record for the page: flags, title, filter rows (cut at the last whole row that
// fits), the starting name and folder; for the spool-folder kind reads the stored spool folder.
// 1, or 0 for a null argument or a page of no file kind.
int PrepareFileDialog(SettingsContext* context, PageRecord* page, FileDialogBlock* block);
// Runs the prepared dialog (the save dialog for the save kinds). On a choice, writes it where the
// kind keeps it (a control's text, the overlay path), remembers the folder and keeps the path as
// the context's last file path with the name's offset. 1 when a file was chosen, else 0.
int RunFileDialog(SettingsContext* context, PageRecord* page, FileDialogBlock* block);
// Writes the folder of the path (cut at its last backslash, a drive root keeping its backslash)
// under the page's key in the printer's section of the settings INI. 1 when written; 0 for a page
// without a key, a path without a folder or a failed write.
int RememberFolder(SettingsContext* context, const PageRecord* page, LPCWSTR path);
// Reads the page's remembered folder into the buffer of 260 characters; its length, 0 without a
// key (the buffer then emptied).
int ReadRememberedFolder(SettingsContext* context, const PageRecord* page, LPWSTR buffer);

// The hook procedure of the pages' file dialogs: keeps the context (lCustData) at WM_INITDIALOG,
// checks a name at OK and runs the page's buttons. Nonzero when it handled the message.
UINT_PTR FileDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The start of a file dialog hook's WM_INITDIALOG: the context from the record's custom data kept
// in the dialog's user slot, the context-help button dropped from version 6 on, the foreign window
// procedures reset. Answers the context (null without a record).
SettingsContext* BeginFileDialogHook(HWND window, LPARAM lParam);

// The hook the colour-profile kind's dialog runs in place of FileDialogHook (null: FileDialogHook).
void SetColorProfileDialogHook(LPOFNHOOKPROC hook);
// The name typed in a file dialog made a full path: a name starting with a backslash or holding a
// drive stays as it is, any other is put in the folder the dialog's folder list names.
std::u16string FileDialogFullPath(HWND dialog, const std::u16string& name);

// 1 when the file opens for reading (closed again), else 0 (also for null). The path is wide:
// names outside the ANSI code page are found.
int FileExistsAnsi(LPCWSTR path);
// 1 when the path names the settings file of one of the printer's presets or quality sets (the
// paths compared after normalising: case, separators, "." and ".." parts); else 0.
int IsPresetDataFile(SettingsContext* context, LPCWSTR path);

// The offset of the file name in the context's last path a file dialog chose (LastFilePath), kept
// in the context with the path. The get answers it only while it lies within the path's length;
// else (and for a null context) 0.
void SetLastFileNameOffset(SettingsContext* context, int offset);
int GetLastFileNameOffset(SettingsContext* context);

} // namespace gryn::ui
