// The old-style common file dialogs: a modal dialog made from the caller's template, which shows a
// folder's files through a filter, and asks the caller's hook first about every message.
#include "controls/controls.h"
#include "window_state.h"

#include "platform/utf.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "ui/commdlg.h"

#include <algorithm>
#include <string>
#include <vector>

using gryn::ui::detail::IsEnded;

namespace {

// The error of the calling thread's last file dialog.
thread_local DWORD t_lastError = 0;

// What a running dialog keeps beside its record.
struct FileDialog {
    // Null until WM_INITDIALOG arrives; FileDialogProc recognises a record still waiting for its
    // window by this null.
    HWND hwnd = nullptr;
    OPENFILENAMEW* ofn = nullptr;
    std::u16string folder;                // the folder shown: "X:\" or "X:\a\b"
    std::u16string filter;                // the patterns the file list shows, ';'-separated
    // One entry per filter row, in combo order, so a combo row index is also an index here, and
    // nFilterIndex is that index plus one.
    std::vector<std::u16string> patterns; // the patterns of the type combo's rows
};
// The dialogs of the calling thread, innermost last.
thread_local std::vector<FileDialog*> t_dialogs;

// Messages that arrive before WM_INITDIALOG has stored the window find no record and give null,
// which FileDialogProc answers with FALSE.
FileDialog* DialogOf(HWND hwnd) {
    for (FileDialog* dialog : t_dialogs) {
        if (dialog->hwnd == hwnd) {
            return dialog;
        }
    }
    return nullptr;
}

bool IsFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test
    // a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder and a name joined by one backslash.
std::u16string Join(const std::u16string& folder, std::u16string_view name) {
    std::u16string path = folder;
    if (!path.empty() && path.back() != u'\\') {
        path += u'\\';
    }
    return path + std::u16string(name);
}

// The name made a full path in the folder shown: a name starting with a backslash is taken on the
// folder's drive, one with a drive stays as it is.
std::u16string Absolute(const FileDialog& dialog, const std::u16string& name) {
    if (name.size() >= 2 && name[1] == u':') {
        return name;
    }
    if (!name.empty() && name[0] == u'\\') {
        // The first two characters of the folder are its drive: with "C:\x" shown, "\a\b" becomes
        // "C:\a\b".
        return dialog.folder.substr(0, 2) + name;
    }
    return Join(dialog.folder, name);
}

// A folder path without its trailing backslash, a drive root keeping its own.
std::u16string TrimFolder(std::u16string path) {
    // Stopping at three characters keeps the backslash of "C:\", while "C:\a\" becomes "C:\a". The
    // second test below turns a bare "C:" into "C:\", so a drive has one form.
    while (path.size() > 3 && path.back() == u'\\') {
        path.pop_back();
    }
    if (path.size() == 2 && path[1] == u':') {
        path += u'\\';
    }
    return path;
}

std::u16string TextOf(HWND control) {
    // Room for 1024 characters and the terminator; longer text is cut. The resize below drops the
    // unused tail, so that later searches and comparisons see the text alone.
    std::u16string text(1025, u'\0');
    const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

bool HasWildcard(std::u16string_view text) {
    return text.find_first_of(u"*?") != std::u16string_view::npos;
}

// Fills the folder list (the open folders from the root, item data 1, then the sub-folders of the
// folder shown, item data 0; the folder shown selected), the file list (the files that match the
// filter, sorted) and the drive combo.
void ShowFolder(FileDialog& dialog) {
    // The template is the caller's and may lack some of these controls; each part below is skipped
    // when its control is missing.
    HWND folders = GetDlgItem(dialog.hwnd, kFolderList);
    HWND files = GetDlgItem(dialog.hwnd, kFileList);
    HWND drives = GetDlgItem(dialog.hwnd, kDriveCombo);
    if (folders) {
        SendMessageW(folders, LB_RESETCONTENT, 0, 0);
        // The chain starts with the drive root and gains one name per path level: "C:\a\b" gives
        // "C:\", "a" and "b". For a bare root the loop does not run.
        std::vector<std::u16string> chain{dialog.folder.substr(0, 3)};
        std::size_t start = 3;
        while (start < dialog.folder.size()) {
            // The min turns npos, found after the last backslash, into the path's length, so the
            // last name is taken whole and the next start lies past the end.
            const std::size_t end = std::min(dialog.folder.find(u'\\', start), dialog.folder.size());
            chain.push_back(dialog.folder.substr(start, end - start));
            start = end + 1;
        }
        std::vector<std::u16string> subfolders;
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW(Join(dialog.folder, u"*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::u16string name(found.cFileName);
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != u"." && name != u"..") {
                    subfolders.push_back(name);
                }
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        // The order is by character code, so "Z" comes before "a".
        std::sort(subfolders.begin(), subfolders.end());
        for (const std::u16string& name : chain) {
            const LRESULT index =
                SendMessageW(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            SendMessageW(folders, LB_SETITEMDATA, static_cast<WPARAM>(index), 1);
        }
        for (const std::u16string& name : subfolders) {
            SendMessageW(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
        // The chain was added first, so its last row is the folder shown: index 2 for "C:\a\b".
        // This holds as long as the list keeps its rows in the order they were added.
        SendMessageW(folders, LB_SETCURSEL, chain.size() - 1, 0);
    }
    if (files) {
        SendMessageW(files, LB_RESETCONTENT, 0, 0);
        std::vector<std::u16string> names;
        std::size_t start = 0;
        // For "*.c;*.h" the passes start at 0 and 4, and the next start, 8, is past the length of
        // 7. An empty piece, as after a trailing semicolon, is skipped; joined to the folder it
        // would search for the folder path itself.
        while (start <= dialog.filter.size()) {
            const std::size_t end = std::min(dialog.filter.find(u';', start), dialog.filter.size());
            const std::u16string pattern = dialog.filter.substr(start, end - start);
            start = end + 1;
            if (pattern.empty()) {
                continue;
            }
            WIN32_FIND_DATAW found{};
            HANDLE find = FindFirstFileW(Join(dialog.folder, pattern).c_str(), &found);
            if (find == INVALID_HANDLE_VALUE) {
                continue;
            }
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    names.emplace_back(found.cFileName);
                }
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        std::sort(names.begin(), names.end());
        // A file that matches two patterns, such as "a.txt" under "*.txt;a*", was found twice. The
        // sort puts equal names side by side, which unique needs to drop the repeats.
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::u16string& name : names) {
            SendMessageW(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
    }
    if (drives) {
        // The combo gets one row, the drive of the folder shown, in lower case: "C:\a" gives "c:".
        std::u16string drive = dialog.folder.substr(0, 2);
        std::transform(drive.begin(), drive.end(), drive.begin(),
                       [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
        SendMessageW(drives, CB_RESETCONTENT, 0, 0);
        SendMessageW(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drive.c_str()));
        SendMessageW(drives, CB_SETCURSEL, 0, 0);
    }
}

// The dialog's own start: title, type rows, folder, name.
void Initialize(FileDialog& dialog) {
    OPENFILENAMEW& ofn = *dialog.ofn;
    if (ofn.lpstrTitle && ofn.lpstrTitle[0]) {
        SetWindowTextW(dialog.hwnd, ofn.lpstrTitle);
    }
    HWND types = GetDlgItem(dialog.hwnd, kFileTypeCombo);
    if (types) {
        SendMessageW(types, CB_RESETCONTENT, 0, 0);
    }
    // The filter rows: pairs of a shown name and its patterns, ended by an empty name.
    for (LPCWSTR row = ofn.lpstrFilter; row && row[0];) {
        const std::u16string name(row);
        // The extra one steps over the terminator. For "Text", "*.txt" and the closing empty name,
        // the pointer moves by 5, then by 6, and then stands on the empty name that ends the loop.
        row += name.size() + 1;
        const std::u16string pattern(row);
        row += pattern.size() + 1;
        // Stored even when empty, because the combo gets its row too and the two must stay in
        // step.
        dialog.patterns.push_back(pattern);
        if (types) {
            SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
        // An empty pattern may be the list's own end, so reading another name after it could run
        // past the caller's data.
        if (pattern.empty()) {
            break;
        }
    }
    // nFilterIndex counts from 1. Zero, or an index beyond the rows, selects the first row.
    DWORD row = ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0;
    if (row >= dialog.patterns.size()) {
        row = 0;
    }
    if (!dialog.patterns.empty()) {
        dialog.filter = dialog.patterns[row];
        if (types) {
            SendMessageW(types, CB_SETCURSEL, row, 0);
        }
    } else {
        dialog.filter = u"*.*";
    }

    // The folder: the initial folder, else the folder of the name given, else the first drive.
    std::u16string name(ofn.lpstrFile ? ofn.lpstrFile : u"");
    if (name.size() >= ofn.nMaxFile) {
        name.resize(ofn.nMaxFile ? ofn.nMaxFile - 1 : 0);
    }
    // "C:\a\b.txt" splits into the folder "C:\a\" and the name "b.txt". A name without a backslash
    // leaves the folder part empty.
    const std::size_t slash = name.rfind(u'\\');
    std::u16string nameFolder = slash == std::u16string::npos ? std::u16string() : name.substr(0, slash + 1);
    if (slash != std::u16string::npos) {
        name = name.substr(slash + 1);
    }
    const std::u16string initial(ofn.lpstrInitialDir ? ofn.lpstrInitialDir : u"");
    // The folder inside the given name is tried first. The initial folder counts only when that
    // one is absent, has no drive or does not exist, and "C:\" is the last resort.
    if (!nameFolder.empty() && nameFolder[0] != u'\\' && nameFolder.size() >= 2 && nameFolder[1] == u':' &&
        IsFolder(TrimFolder(nameFolder))) {
        dialog.folder = TrimFolder(nameFolder);
    } else if (initial.size() >= 2 && initial[1] == u':' && IsFolder(TrimFolder(initial))) {
        dialog.folder = TrimFolder(initial);
    } else {
        dialog.folder = u"C:\\";
    }
    // A given name with wildcards replaces the patterns of the selected type row until another
    // type is chosen or another pattern is entered.
    if (HasWildcard(name)) {
        dialog.filter = name;
    }
    SetDlgItemTextW(dialog.hwnd, kFileNameEdit, name.empty() ? dialog.filter.c_str() : name.c_str());
    ShowFolder(dialog);
}

// Writes the choice into the caller's buffer and ends the dialog; a buffer too small ends it
// with FNERR_BUFFERTOOSMALL and the size needed.
void Choose(FileDialog& dialog, const std::u16string& choice, std::size_t nameOffset) {
    OPENFILENAMEW& ofn = *dialog.ofn;
    // The added one is the terminator: a 259-character choice just fits a buffer of 260. The
    // second limit keeps the offsets below within a WORD.
    if (choice.size() + 1 > ofn.nMaxFile || choice.size() > 0xFFFF) {
        t_lastError = FNERR_BUFFERTOOSMALL;
        if (ofn.nMaxFile >= 1) {
            // The size needed, terminator included, travels in the first character: a
            // 300-character choice leaves 301 there. It is capped at 0xFFFF, the most one
            // character can hold.
            ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<std::size_t>(choice.size() + 1, 0xFFFF));
        }
        EndDialog(dialog.hwnd, IDABORT);
        return;
    }
    std::copy(choice.begin(), choice.end(), ofn.lpstrFile);
    ofn.lpstrFile[choice.size()] = u'\0';
    ofn.nFileOffset = static_cast<WORD>(nameOffset);
    const std::size_t dot = choice.rfind(u'.');
    // For "C:\a\b.txt" the name offset is 5, the dot is at 6 and the extension offset is 7. A dot
    // before the name, as in "C:\a.b\c", does not count, and without an extension the offset
    // points at the terminator.
    ofn.nFileExtension =
        static_cast<WORD>(dot != std::u16string::npos && dot >= nameOffset ? dot + 1 : choice.size());
    EndDialog(dialog.hwnd, IDOK);
}

// OK as the dialog does it: a pattern filters the list, a folder is opened, several names (where
// allowed) or one file's name end the dialog with the choice.
void Ok(FileDialog& dialog) {
    std::u16string text = TextOf(GetDlgItem(dialog.hwnd, kFileNameEdit));
    const std::size_t first = text.find_first_not_of(u' ');
    // An empty or all-blank name does nothing, and the dialog stays open.
    if (first == std::u16string::npos) {
        return;
    }
    text = text.substr(first, text.find_last_not_of(u' ') - first + 1);
    // Patterns are handled before anything else, so text with a wildcard never ends the dialog.
    if (HasWildcard(text)) {
        const std::size_t slash = text.rfind(u'\\');
        if (slash != std::u16string::npos) {
            const std::u16string folder = TrimFolder(Absolute(dialog, text.substr(0, slash + 1)));
            // If the folder part does not exist, the folder shown stays, but the pattern after the
            // last backslash is still applied to it.
            if (IsFolder(folder)) {
                dialog.folder = folder;
            }
            text = text.substr(slash + 1);
        }
        dialog.filter = text;
        SetDlgItemTextW(dialog.hwnd, kFileNameEdit, text.c_str());
        ShowFolder(dialog);
        return;
    }
    if ((dialog.ofn->Flags & OFN_ALLOWMULTISELECT) && text.find(u' ') != std::u16string::npos) {
        // Several names of the folder shown: the folder, then each name, separated by blanks.
        std::u16string choice = dialog.folder;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(u' ', start);
            end = end == std::u16string::npos ? text.size() : end;
            // Repeated blanks give an empty piece, which is skipped. "a.txt  b.txt" in "C:\x"
            // becomes "C:\x a.txt b.txt".
            if (end > start) {
                const std::u16string name = text.substr(start, end - start);
                if (name.find_first_of(u"\\:") != std::u16string::npos) {
                    MessageBoxW(dialog.hwnd,
                                (name + u"\nA name of several must be in the folder shown.").c_str(), nullptr,
                                MB_ICONWARNING);
                    // One bad name refuses the whole choice: nothing has been written to the
                    // caller's buffer yet, and the dialog stays open.
                    return;
                }
                choice += u' ';
                choice += name;
            }
            start = end + 1;
        }
        // The offset steps over the folder and the blank after it, to the first name.
        Choose(dialog, choice, dialog.folder.size() + 1);
        return;
    }
    std::u16string path = Absolute(dialog, text);
    // Tested before the file checks, so that entering a folder's name opens it. The edit then
    // shows the filter again instead of the folder's name.
    if (IsFolder(TrimFolder(path))) {
        dialog.folder = TrimFolder(path);
        SetDlgItemTextW(dialog.hwnd, kFileNameEdit, dialog.filter.c_str());
        ShowFolder(dialog);
        return;
    }
    const std::size_t slash = path.rfind(u'\\');
    // Refuses a path without any backslash, such as "C:name", and one that ends in a backslash but
    // is not an existing folder.
    if (slash == std::u16string::npos || slash + 1 == path.size()) {
        MessageBoxW(dialog.hwnd, (path + u"\nThe file name is not valid.").c_str(), nullptr, MB_ICONWARNING);
        return;
    }
    if (!IsFolder(TrimFolder(path.substr(0, slash + 1)))) {
        MessageBoxW(dialog.hwnd, (path + u"\nThe folder does not exist.").c_str(), nullptr, MB_ICONWARNING);
        return;
    }
    // The search starts at the last backslash, so a dot in a folder name does not count:
    // "C:\a.b\report" with the default "txt" becomes "C:\a.b\report.txt". A name that already has
    // a dot is left alone.
    if (path.find(u'.', slash) == std::u16string::npos && dialog.ofn->lpstrDefExt &&
        dialog.ofn->lpstrDefExt[0]) {
        path += u'.';
        path += dialog.ofn->lpstrDefExt;
    }
    Choose(dialog, path, slash + 1);
}

// The procedure of every file dialog: the hook first, then the dialog's own work.
INT_PTR FileDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
        FileDialog* dialog = nullptr;
        for (FileDialog* d : t_dialogs) {
            // A record already tied to a window is passed over, so a second dialog opened with the
            // same structure does not take over the first one's record.
            if (d->ofn == ofn && !d->hwnd) {
                dialog = d;
            }
        }
        if (!dialog) {
            return FALSE;
        }
        // Must be set before Initialize, which reaches the controls through it, and so that
        // messages sent while the dialog is being filled find their record.
        dialog->hwnd = hwnd;
        Initialize(*dialog);
        // The hook gets WM_INITDIALOG after the controls are filled, so it can read or change
        // them, and its answer becomes the procedure's.
        if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook) {
            return static_cast<INT_PTR>(ofn->lpfnHook(hwnd, message, wParam, lParam));
        }
        return TRUE;
    }
    FileDialog* dialog = DialogOf(hwnd);
    if (!dialog) {
        return FALSE;
    }
    // A nonzero answer from the hook means it has dealt with the message, and the dialog's own
    // handling is skipped.
    if ((dialog->ofn->Flags & OFN_ENABLEHOOK) && dialog->ofn->lpfnHook &&
        dialog->ofn->lpfnHook(hwnd, message, wParam, lParam)) {
        return TRUE;
    }
    // The hook may have ended the dialog while returning zero; a command must not then act on it
    // again.
    if (message != WM_COMMAND || IsEnded(hwnd)) {
        return FALSE;
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDOK) {
        Ok(*dialog);
    } else if (id == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
    } else if (id == kFileList && code == LBN_SELCHANGE) {
        HWND files = GetDlgItem(hwnd, kFileList);
        const LRESULT index = SendMessageW(files, LB_GETCURSEL, 0, 0);
        const LRESULT length = SendMessageW(files, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        // With no row selected the index is LB_ERR, and a failed length query is negative; either
        // one leaves the name edit as it was.
        if (index != LB_ERR && length >= 0) {
            std::u16string name(static_cast<std::size_t>(length) + 1, u'\0');
            SendMessageW(files, LB_GETTEXT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(name.data()));
            SetDlgItemTextW(hwnd, kFileNameEdit, name.c_str());
        }
    } else if (id == kFileTypeCombo && code == CBN_SELCHANGE) {
        const LRESULT row = SendMessageW(GetDlgItem(hwnd, kFileTypeCombo), CB_GETCURSEL, 0, 0);
        if (row >= 0 && static_cast<std::size_t>(row) < dialog->patterns.size()) {
            dialog->filter = dialog->patterns[static_cast<std::size_t>(row)];
            // The caller's structure is updated as soon as the type changes, so the new index
            // stays there even if the dialog is later cancelled.
            dialog->ofn->nFilterIndex = static_cast<DWORD>(row + 1);
            ShowFolder(*dialog);
        }
    } else {
        return FALSE;
    }
    return TRUE;
}

// The script's view of a file dialog: its controls, OK and Cancel, and the choice of a file.
class FileDialogTarget final : public gryn::ui::detail::ModalTarget {
  public:
    explicit FileDialogTarget(HWND dialog) : dialog_(dialog) {}
    HWND Root() const override { return dialog_; }
    HWND FindControl(int id) override { return GetDlgItem(dialog_, id); }
    std::string Ok() override { return Press(IDOK); }
    std::string Cancel() override { return Press(IDCANCEL); }
    std::string Apply() override { return "a file dialog has no Apply button"; }
    std::string Page(int) override { return "a file dialog has no pages"; }
    std::string Answer(int) override { return "no message box is up"; }
    bool Done() const override { return IsEnded(dialog_); }
    // The hook may swallow the Cancel press, so a dialog still open afterwards is ended directly.
    void ForceCancel() override {
        Press(IDCANCEL);
        if (!IsEnded(dialog_)) {
            EndDialog(dialog_, IDCANCEL);
        }
    }
    // The word "cancel" is reserved for pressing Cancel; any other text is typed into the name
    // edit and confirmed with OK. An empty result means success, otherwise it says what went
    // wrong.
    std::string File(const std::string& path) override {
        if (path == "cancel") {
            return Press(IDCANCEL);
        }
        HWND edit = GetDlgItem(dialog_, kFileNameEdit);
        // The edit must be visible and enabled, as a user would need it to be.
        if (!edit || !IsWindowVisible(edit) || !IsWindowEnabled(edit)) {
            return "the file dialog has no name edit to type in";
        }
        SetFocus(edit);
        std::string error = gryn::ui::controls::UserType(edit, gryn::platform::FromUtf8(path));
        if (error.empty()) {
            error = Press(IDOK);
        }
        // OK can succeed as a press and still leave the dialog open, as when the text named a
        // folder or a pattern, or was refused with a message.
        if (error.empty() && !IsEnded(dialog_)) {
            error = "the file dialog did not take " + path + " (it stays open)";
        }
        return error;
    }

  private:
    std::string Press(int id) { return gryn::ui::detail::PressDialogButton(dialog_, id); }
    HWND dialog_;
};

BOOL RunFileDialog(OPENFILENAMEW* ofn) {
    // Cleared on each call, so that a cancelled dialog, which also returns FALSE, can be told from
    // a failed one by its zero error.
    t_lastError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->lStructSize != sizeof(OPENFILENAMEW)) {
        t_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!(ofn->Flags & OFN_ENABLETEMPLATE) || !ofn->lpTemplateName) {
        t_lastError = CDERR_NOTEMPLATE;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        t_lastError = CDERR_NOHOOK;
        return FALSE;
    }
    FileDialog dialog;
    dialog.ofn = ofn;
    // The record must be listed before the window is created, since WM_INITDIALOG looks it up here
    // by its structure.
    t_dialogs.push_back(&dialog);
    HWND hwnd =
        gryn::ui::detail::CreateDialogFromTemplate(ofn->hInstance, ofn->lpTemplateName, ofn->hwndOwner,
                                                   FileDialogProc, reinterpret_cast<LPARAM>(ofn), false);
    INT_PTR result = IDCANCEL;
    if (!hwnd) {
        t_lastError = CDERR_FINDRESFAILURE;
        result = -1;
    } else {
        HWND owner = ofn->hwndOwner;
        // An owner that was already disabled is left so afterwards; only what this call disabled
        // is enabled again.
        const bool disableOwner = owner && IsWindowEnabled(owner);
        if (disableOwner) {
            EnableWindow(owner, FALSE);
        }
        // The hook may end the dialog during WM_INITDIALOG, in which case it is never shown.
        if (!IsEnded(hwnd)) {
            ShowWindow(hwnd, SW_SHOWNORMAL);
        }
        FileDialogTarget target(hwnd);
        gryn::ui::detail::RunModalLoop(target);
        {
            auto& state = gryn::ui::detail::State();
            std::lock_guard guard(state.lock);
            // The result is read before DestroyWindow below, under the lock, which is released
            // before the owner and the dialog are touched. If the window is no longer found, the
            // result stays IDCANCEL.
            if (const auto* window = gryn::ui::detail::FindWindowLocked(state, hwnd)) {
                result = window->endResult;
            }
        }
        // The owner is enabled before the dialog is destroyed, so that it can take the activation
        // back. It may itself have been destroyed while the loop ran, hence the check.
        if (disableOwner && IsWindow(owner)) {
            EnableWindow(owner, TRUE);
        }
        if (IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        }
    }
    // The list holds the address of a local variable, which must not stay there after the return.
    t_dialogs.erase(std::find(t_dialogs.begin(), t_dialogs.end(), &dialog));
    // Only IDOK counts as a choice: Cancel, the IDABORT of a buffer too small and a failed
    // creation all return FALSE.
    return result == IDOK ? TRUE : FALSE;
}

} // namespace

// Opening and saving run the same dialog; the difference lies in the caller's template, flags and
// hook.
BOOL GetOpenFileNameW(OPENFILENAMEW* lpofn) {
    return RunFileDialog(lpofn);
}

BOOL GetSaveFileNameW(OPENFILENAMEW* lpofn) {
    return RunFileDialog(lpofn);
}

// Holds the calling thread's value alone, and only until that thread's next file dialog call
// resets it.
DWORD CommDlgExtendedError() {
    return t_lastError;
}
