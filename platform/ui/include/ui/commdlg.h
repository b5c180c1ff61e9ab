// The common file dialogs in their old style: a dialog made from the caller's template (which holds
// the standard controls: the name edit, the file list, the folder list, the type and drive
// combo boxes, OK and Cancel) whose messages go first to the caller's hook procedure. The user is
// the UI script (ui/host.h): `file PATH` types the name and presses OK, `file cancel` cancels.
#pragma once

#include "ui/winuser.h"

#include <cstddef>

// The hook procedure: a nonzero answer means the hook handled the message, and the dialog does
// not do its own work for it (WM_INITDIALOG: the hook's answer is the dialog's).
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152);
static_assert(offsetof(OPENFILENAMEW, lpstrFile) == 48);
static_assert(offsetof(OPENFILENAMEW, Flags) == 96);
static_assert(offsetof(OPENFILENAMEW, lCustData) == 112);
static_assert(offsetof(OPENFILENAMEW, lpTemplateName) == 128);

constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_ENABLEHOOK = 0x20;
constexpr DWORD OFN_ENABLETEMPLATE = 0x40;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_NOLONGNAMES = 0x40000;

// The standard controls of an old-style template.
constexpr int kFileNameEdit = 1152;  // edt1: the name typed
constexpr int kFileList = 1120;      // lst1: the files of the folder that match the filter
constexpr int kFolderList = 1121;    // lst2: the folder's path from its root, then its sub-folders
constexpr int kFileTypeCombo = 1136; // cmb1: the filter's rows
constexpr int kDriveCombo = 1137;    // cmb2: the drive

// CommDlgExtendedError's codes.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Run the dialog modally (owner disabled meanwhile). TRUE when a file was chosen: lpstrFile holds
// its full path (with OFN_ALLOWMULTISELECT and several names typed: the folder and the names,
// separated by blanks), nFileOffset and nFileExtension its name's and extension's places. FALSE
// when cancelled (CommDlgExtendedError 0) or when the dialog could not run: a record of another
// size, no template (the template is required: OFN_ENABLETEMPLATE), a hook flag without a hook,
// or a template the module does not hold (the error code says which). A choice longer than
// nMaxFile characters ends the dialog with FNERR_BUFFERTOOSMALL and the size needed in the first
// two bytes of lpstrFile.
UI_API BOOL GetOpenFileNameW(OPENFILENAMEW* lpofn);
UI_API BOOL GetSaveFileNameW(OPENFILENAMEW* lpofn);
// The error of the calling thread's last file dialog, 0 when it ran.
UI_API DWORD CommDlgExtendedError();
