/*
 * Runs the common file dialogs for settings files, colour profiles, bitmaps, overlays and the
 * spool folder. A page's flag bits pick one row of a table, which gives the pattern, title,
 * remembered-folder key and result control. RunPageFileDialog fills the dialog block, has it
 * prepared and shown, then carries out the save, load or delete that was chosen. While the dialog
 * is open its hook checks names and asks questions, and passes its decision on through the
 * context's action and sub-dialog result. An OK handler that returns 0 lets the dialog go on with
 * the name, and 1 keeps it open.
 */
#include "sheets/pages/file_dialogs.h"

#include "bundles/settings_bundles.h"
#include "contexts/environment_ui.h"
#include "contexts/field_access.h"
#include "contexts/message_boxes.h"
#include "lists/named_lists_ui.h"
#include "lists/settings_files_ui.h"
#include "printer_data/printer_data_ui.h"
#include "printer_data/safe_paths.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/items/page_items.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winresource.h"
#include "platform/winspool.h"
#include "settings/core/public/environment.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/files.h"
#include "settings/core/public/locale.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"
#include "settings/store/public/named_lists.h"
#include "settings/store/public/settings_files.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace gryn::ui {

namespace {

using std::u16string;
using std::u16string_view;

// The hook of the colour-profile kind's dialog, set by its page's module.
LPOFNHOOKPROC g_colorProfileHook = nullptr;

// Pages the file dialogs treat apart, by id.
constexpr std::int16_t kOpenSettingsPage = 4001;
constexpr std::int16_t kSpoolFolderPage = 4015;
constexpr std::int16_t kOverlayCheckPage = 1037;

// Controls of the file dialogs' templates and of the pages that show a chosen file.
constexpr int kAllPrintersCheck = 2897;
constexpr int kDefaultFolderButton = 2887;
constexpr std::int16_t kProfileFileControl = 2825;
constexpr std::int16_t kBitmapFileControl = 2341;
constexpr std::int16_t kOverlayFileControl = 2586;

// Messages of the UI resource library.
constexpr std::uint16_t kMessageReadOnlyFile = 374;
constexpr std::uint16_t kMessagePresetFile = 375;
constexpr std::uint16_t kMessageBadName = 10024;
constexpr std::uint16_t kMessageReplaceExtension = 10025;
constexpr std::uint16_t kMessageOverwrite = 10026;
constexpr std::uint16_t kMessageNoSuchFile = 10027;
constexpr std::uint16_t kMessageDeleteFile = 10028;
constexpr std::uint16_t kMessageFileUnusable = 10043;
constexpr std::uint16_t kMessageTooManyFiles = 10049;
constexpr std::uint16_t kMessageReplaceOverlayExtension = 10060;

// The most presets the list keeps.
constexpr int kMaxPresets = 16;
// The longest name the buttons and the settings-file save take (characters, without the end).
constexpr std::size_t kMaxNameChars = 258;
// The characters of a remembered folder's buffer.
constexpr std::size_t kRememberedFolderChars = 260;

// One line of the dialog's file type list: the string id of its description, and the pattern it
// filters by.
struct FilterRow {
    std::uint16_t nameId;
    LPCWSTR pattern;
};

// What each kind of file dialog shows and where it keeps its result.
struct KindRow {
    // The value of a kind is also the page flag bit that selects it, so RowOfPage can test it
    // directly against the page's flags.
    FileDialogKind kind;
    // Must begin with "*.": RunPageFileDialog skips two characters to get the default extension
    // and PageExtension skips one. MatchesPageFilter also needs exactly five characters, as in
    // "*.vst".
    LPCWSTR pattern;
    FilterRow rows[2]; // name id 0: no row
    std::uint16_t titleId;
    LPCWSTR key;                // remembered-folder key, null for none
    std::int16_t resultControl; // control whose text receives the choice, 0 for none
};
// Rows are searched from the top, so a page with the flags of two kinds would get the upper one.
// The spool-folder row keeps a pattern only for its form; PrepareSpoolFolder drops the extension
// and there are no filter rows.
constexpr KindRow kKinds[] = {
    {FileDialogKind::kOpenSettings, u"*.vst", {{376, u"*.vst"}, {0, nullptr}}, 5002, u"OpenFilePath", 0},
    {FileDialogKind::kSaveSettings, u"*.vst", {{376, u"*.vst"}, {0, nullptr}}, 5003, u"SaveFilePath", 0},
    {FileDialogKind::kColorProfile,
     u"*.vcm",
     {{918, u"*.vcm"}, {920, u"*.*"}},
     917,
     u"RefFile2Path",
     kProfileFileControl},
    {FileDialogKind::kBitmap,
     u"*.bmp",
     {{377, u"*.bmp"}, {0, nullptr}},
     5004,
     u"RefFilePath",
     kBitmapFileControl},
    {FileDialogKind::kOverlay, u"*.vpo", {{433, u"*.vpo"}, {0, nullptr}}, 5008, nullptr, 0},
    {FileDialogKind::kOverlayReference,
     u"*.vpo",
     {{433, u"*.vpo"}, {0, nullptr}},
     5009,
     u"VporefPath",
     kOverlayFileControl},
    {FileDialogKind::kSaveSettingsFile, u"*.vst", {{376, u"*.vst"}, {0, nullptr}}, 5010, u"VstSavePath", 0},
    {FileDialogKind::kSpoolFolder, u"*.vst", {{0, nullptr}, {0, nullptr}}, 0, nullptr, 0},
};

// Gives WriteFileFilter an array of the same type to loop over when the page has no row.
constexpr FilterRow kNoFilterRows[2] = {{0, nullptr}, {0, nullptr}};

// Finds the row by flag bit and not by page id, so several pages can share one kind. Null for a
// null page or one with none of the bits.
const KindRow* RowOfPage(const PageRecord* page) {
    if (!page) {
        return nullptr;
    }
    for (const KindRow& row : kKinds) {
        if (page->flags & static_cast<std::uint16_t>(row.kind)) {
            return &row;
        }
    }
    return nullptr;
}

// These kinds start from their pattern and the remembered folder in PrepareFileDialog, not from a
// current file.
bool IsSettingsKind(FileDialogKind kind) {
    return kind == FileDialogKind::kOpenSettings || kind == FileDialogKind::kSaveSettings ||
           kind == FileDialogKind::kSaveSettingsFile;
}

// Picks the save form of the common dialog in RunFileDialog. The overlay kind is not among them:
// it uses the open form, and its own OK asks before overwriting.
bool IsSaveKind(FileDialogKind kind) {
    return kind == FileDialogKind::kSaveSettings || kind == FileDialogKind::kSaveSettingsFile;
}

// A name with a wildcard is a filter for the file list and not a file, so the OK handlers give it
// back to the dialog.
bool HasWildcard(u16string_view text) {
    return text.find_first_of(u"*?") != u16string_view::npos;
}

// Folds only the letters A to Z; accented letters compare as they stand.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The folder of a path: cut at its last backslash, which stays when it is the third character (a
// drive root); empty for a path without a backslash.
u16string FolderOfPath(u16string_view path) {
    // "C:\jobs\a.vst" gives "C:\jobs" without the backslash, while "C:\a.vst" has its last
    // backslash at index 2 and gives "C:\".
    const std::size_t slash = path.rfind(u'\\');
    if (slash == u16string_view::npos) {
        return {};
    }
    return u16string(path.substr(0, slash == 2 ? 3 : slash));
}

// The Windows folder followed by "\temp", or the Windows folder when that does not exist.
u16string DefaultSpoolFolder() {
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const u16string temp = u16string(windows) + u"\\temp";
    const DWORD attributes = GetFileAttributesW(temp.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return temp;
    }
    return windows;
}

u16string WindowsTemp() {
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return u16string(windows) + u"\\temp";
}

bool FolderExists(const u16string& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The printer's section of the settings INI.
u16string PrinterSectionOf(SettingsContext* context) {
    // Square brackets enclose section names in an INI file, so a printer called "Front [2]" uses
    // the section "Front ,2,". Reading and writing must both go through this function to meet in
    // the same section.
    u16string section(PrinterNameOf(context));
    for (char16_t& c : section) {
        if (c == u'[' || c == u']') {
            c = u',';
        }
    }
    return section;
}

// Copies the text into a buffer of capacity characters, cut to fit and terminated.
void CopyText(LPWSTR buffer, std::size_t capacity, u16string_view text) {
    if (!buffer || capacity == 0) {
        return;
    }
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = u'\0';
}

u16string WindowText(HWND control) {
    WCHAR text[kFileDialogChars] = {};
    GetWindowTextW(control, text, static_cast<int>(kFileDialogChars));
    return text;
}

// The folder the folder list names up to its selected line (with a trailing backslash): the open
// folders from the root down to the one selected, and a selected sub-folder of the folder shown
// after them; the lines are the list's texts, open folders marked by item data 1.
u16string FolderOfList(HWND dialog) {
    HWND list = GetDlgItem(dialog, kFolderList);
    if (!list) {
        return {};
    }
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (count <= 0) {
        return {};
    }
    // LB_GETCURSEL answers -1 when no line is selected; the last line then stands for the
    // selection.
    if (selected < 0 || selected >= count) {
        selected = count - 1;
    }
    const auto lineText = [list](LRESULT index) {
        WCHAR text[kFileDialogChars] = {};
        // LB_GETTEXT takes no buffer size, so the length is asked first. A line that would not fit
        // with its end counts as empty.
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length >= 0 && static_cast<std::size_t>(length) < kFileDialogChars) {
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        }
        return u16string(text);
    };
    u16string folder = lineText(0);
    const auto append = [&folder](const u16string& part) {
        if (!folder.empty() && folder.back() != u'\\') {
            folder += u'\\';
        }
        folder += part;
    };
    LRESULT index = 1;
    // Open folders come first and each adds one level; the loop stops at the first line that is
    // not open. With "C:\", "jobs" and "may" open and the sub-folders "old" and "tmp" below,
    // selecting "tmp" gives "C:\jobs\may\tmp\": "old" is passed over because only the selected
    // line is added afterwards.
    for (; index <= selected && SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0) == 1;
         ++index) {
        append(lineText(index));
    }
    if (index <= selected) {
        append(lineText(selected));
    }
    // The closing backslash lets MakeAbsolute simply add the file name.
    if (!folder.empty() && folder.back() != u'\\') {
        folder += u'\\';
    }
    return folder;
}

// The name made a full path: a name starting with a backslash or holding a drive stays as it is,
// any other is put in the folder the folder list names.
u16string MakeAbsolute(HWND dialog, const u16string& name) {
    // "\\server\x" and "D:x.vst" both pass unchanged; only the first two characters are looked at.
    // Without a folder list, a plain name also comes back as it was.
    if ((!name.empty() && name[0] == u'\\') || (name.size() >= 2 && name[1] == u':')) {
        return name;
    }
    return FolderOfList(dialog) + name;
}

// The part of a path after its last backslash.
u16string_view LastComponent(u16string_view path) {
    const std::size_t slash = path.rfind(u'\\');
    return slash == u16string_view::npos ? path : path.substr(slash + 1);
}

// Only the part after the last backslash counts, so "C:\v1.2\job" has no extension although a
// folder has a dot. A dot at the very end counts as an extension.
bool HasExtension(u16string_view path) {
    return LastComponent(path).find(u'.') != u16string_view::npos;
}

// The page's extension (".vst") from its pattern; empty for "*.*" or no pattern.
u16string PageExtension(const PageRecord* page) {
    // No dialog is passed on, so the colour-profile page gives ".vcm" whatever its file type list
    // shows.
    const u16string_view pattern(FileFilterOfPage(page));
    if (pattern.size() < 2 || pattern == u"*.*") {
        return {};
    }
    return u16string(pattern.substr(1));
}

bool MatchesExtension(const PageRecord* page, u16string_view path) {
    const u16string_view name = LastComponent(path);
    // MatchesPageFilter compares four characters including the dot: "job.vst" gives ".vst". A
    // shorter name such as "a.b" is passed whole and fails, unless the pattern is "*.*".
    const u16string lastFour(name.size() >= 4 ? name.substr(name.size() - 4) : name);
    return MatchesPageFilter(page, lastFour.c_str()) == 1;
}

// The path with its extension replaced by the page's (added when it has none).
u16string ReplaceExtension(const PageRecord* page, u16string path) {
    const std::size_t slash = path.rfind(u'\\');
    const std::size_t dot = path.rfind(u'.');
    // The dot must lie after the last backslash: "C:\v1.2\job" keeps its folder and becomes
    // "C:\v1.2\job.vst", while "job.txt" becomes "job.vst".
    if (dot != u16string::npos && (slash == u16string::npos || dot > slash)) {
        path.resize(dot);
    }
    return path + PageExtension(page);
}

// SendMessageW returns only after the OK has been handled, so the hook and OnOk run again inside
// this call. The edit's text and the action must therefore be set before calling it.
void PressOk(HWND window) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
}

// BeginFileDialogHook stores the pointer at WM_INITDIALOG. Messages that arrive earlier get null,
// which the hook tests for.
SettingsContext* ContextOfDialog(HWND window) {
    return reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER));
}

// Returns a reference into the page state, so the page state must exist. The hook and
// RunPageFileDialog both test for that before they reach any use of it.
std::int32_t& ActionOf(SettingsContext* context) {
    return ContextPageState(context)->fileDialogAction;
}

int Warn(SettingsContext* context, HWND window, std::uint16_t message) {
    return ShowMessageStr(context, window, message);
}

// Asks the question (OK or Cancel, warning icon); true for OK.
bool Ask(SettingsContext* context, HWND window, std::uint16_t message) {
    return ShowMessageStrAlt(context, window, message) == IDOK;
}

// Tests the settings file by restoring it under an undo frame; true when it was taken.
bool TestSettingsFile(SettingsContext* context, const u16string& path, SettingsFileFlags mode, bool saveToo) {
    PushUndo(context);
    // Set before the restore so that the result of an earlier call cannot decide this one.
    SetSettingsFileResult(context, kSettingsFileTransferred);
    // The file is refused when the store's result says so (a file that lacks some of the fields
    // is still taken).
    SettingsFileRestoreUnder(ContextPrinterHandle(context), path.c_str(), mode, nullptr, context);
    // Read before the save below, which could leave a result of its own.
    const bool taken = GetSettingsFileResult(context) == kSettingsFileTransferred;
    // The save writes the settings just restored, so it has to come before PopUndo. It is skipped
    // when the printer carries the driver's own name.
    if (taken && saveToo &&
        u16string_view(PrinterNameOf(context)) != u16string_view(ContextDriverName(context))) {
        SettingsFileSave(ContextPrinterHandle(context), path.c_str(), mode, context);
    }
    PopUndo(context, 1);
    return taken;
}

// Several names at once on the open page: each is tested in turn.
UINT_PTR OkSeveralNames(HWND window, SettingsContext* context, const PageRecord* page,
                        const u16string& text) {
    // Splits at blanks and drops empty pieces, so "a.vst  b" gives "a.vst" and "b". A name that
    // itself holds a blank would be taken apart.
    std::vector<u16string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u' ', start);
        end = end == u16string::npos ? text.size() : end;
        if (end > start) {
            names.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    // The names count together with the presets already kept: with 14 presets, two more names
    // reach the limit of 16 and pass, while three are refused before any file is tested.
    if (static_cast<int>(names.size()) + PresetCount(context) > kMaxPresets) {
        Warn(context, window, kMessageTooManyFiles);
        return 1;
    }
    u16string edited;
    for (u16string& name : names) {
        // A wildcard in any of the names gives the whole text back to the dialog, before the edit
        // has been changed.
        if (HasWildcard(name)) {
            return 0;
        }
        if (!HasExtension(name)) {
            name += PageExtension(page);
        }
        edited += (edited.empty() ? u"" : u" ") + name;
    }
    SetDlgItemTextW(window, kFileNameEdit, edited.c_str());
    // The first file refused keeps the dialog open. The result becomes 1 only after every name has
    // passed, so a list that is partly good is not accepted.
    for (const u16string& name : names) {
        if (!TestSettingsFile(context, MakeAbsolute(window, name), SettingsFileFlags::kPreset, false)) {
            return 1;
        }
    }
    SetSubDialogResult(context, 1);
    return 0;
}

// The spool-folder page's OK: the folder the list names is stored, and the dialog ends as Cancel.
UINT_PTR OkSpoolFolder(HWND window, SettingsContext* context, const u16string& text) {
    // The pattern "*.*" counts as no name and lets the storing go on. Any other text is left to
    // the dialog, which can follow it as a folder, and nothing is stored on that OK.
    if (text == u"*.*") {
        SetDlgItemTextW(window, kFileNameEdit, u"");
    } else if (!text.empty()) {
        return 0;
    }
    u16string folder = FolderOfList(window);
    // Removes trailing backslashes but stops at three characters: "C:\jobs\" becomes "C:\jobs",
    // and the drive root "C:\" keeps the one it needs.
    while (folder.size() > 3 && folder.back() == u'\\') {
        folder.pop_back();
    }
    // Only an absolute local folder that exists is stored.
    if (!IsAcceptedFolderValue(folder) || !FolderExists(folder)) {
        Warn(context, window, kMessageBadName);
        return 1;
    }
    // The lengths are compared first because std::equal reads as many characters from the second
    // text as the first one has. Letters compare without regard to case.
    const bool standard = folder.size() == WindowsTemp().size() &&
                          std::equal(folder.begin(), folder.end(), WindowsTemp().begin(),
                                     [](char16_t a, char16_t b) { return Lower(a) == Lower(b); });
    // The default folder is stored as an empty value, which PrepareSpoolFolder turns back into the
    // Windows folder's "temp" when the dialog opens again.
    const u16string value = standard ? u16string() : folder;
    // The byte count includes the terminating character: "C:\jobs" has 7 characters and takes 16
    // bytes.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
    // The machine-wide value needs both the tick and administrator rights; otherwise the folder is
    // stored for this printer alone.
    const bool all = GetItemValue(context, FieldId::wdmSpoolDirectoryAll) == 1 && IsAdministrator();
    const int written =
        all ? WriteDriverRegistryValue(u"SpoolDirectory", value.c_str(), bytes)
            : SetPrinterDataString(ContextPrinterHandle(context), value.c_str(), bytes, u"SpoolDirectory");
    if (written != 1) {
        // The last error may be 0 although the write failed, so access denied stands in for it.
        ShowSystemError(context, GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED, window);
        return 1;
    }
    // No file was chosen, so the dialog ends as cancelled and RunFileDialog reports 0; the folder
    // itself has been stored above.
    EndDialog(window, IDCANCEL);
    return 1;
}

// The save page's checks of a settings file's name (absolute, length, overwrite, extension); true
// when the name in the edit is to be saved.
bool CheckSettingsFileName(HWND window, SettingsContext* context, const PageRecord* page, u16string path) {
    path = MakeAbsolute(window, path);
    if (path.size() > kMaxNameChars) {
        Warn(context, window, kMessageBadName);
        return false;
    }
    if (FileExistsAnsi(path.c_str()) && !Ask(context, window, kMessageOverwrite)) {
        return false;
    }
    if (!MatchesExtension(page, path)) {
        if (!Ask(context, window, kMessageReplaceExtension)) {
            return false;
        }
        path = ReplaceExtension(page, path);
    }
    // The dialog goes on with what stands in the edit once the hook returns 0, so the full path
    // has to be written back.
    SetDlgItemTextW(window, kFileNameEdit, path.c_str());
    return true;
}

// Declared early because the two functions reach each other: OkOneName starts the save button's
// checks, and the button presses OK, which leads back to OkOneName.
UINT_PTR OnButton(HWND window, SettingsContext* context, const PageRecord* page, int button);

// OK of every page but the open page's several names and the spool folder.
UINT_PTR OkOneName(HWND window, SettingsContext* context, const PageRecord* page, u16string text) {
    const KindRow* row = RowOfPage(page);
    // Tested before the extension is added, since a filter text such as "a*" must reach the dialog
    // unchanged.
    if (HasWildcard(text)) {
        return 0;
    }
    // The completed name also goes into the edit, so what the dialog takes is the name that is
    // checked below.
    if (!text.empty() && !HasExtension(text)) {
        text += PageExtension(page);
        SetDlgItemTextW(window, kFileNameEdit, text.c_str());
    }
    const FileDialogKind kind = row ? row->kind : FileDialogKind::kNone;
    switch (kind) {
    // An empty name is refused too: MakeAbsolute would turn it into the bare folder, which is not
    // a bitmap.
    case FileDialogKind::kBitmap: {
        const u16string path = MakeAbsolute(window, text);
        if (!text.empty() && IsUsableBitmapFile(path.c_str())) {
            SetDlgItemTextW(window, kFileNameEdit, path.c_str());
            SetSubDialogResult(context, 1);
            return 0;
        }
        Warn(context, window, kMessageFileUnusable);
        return 1;
    }
    case FileDialogKind::kOverlay: {
        if (text.empty()) {
            Warn(context, window, kMessageBadName);
            return 1;
        }
        u16string path = MakeAbsolute(window, text);
        // The extension is settled before the overwrite question, so the question concerns the
        // file that will be written.
        if (!MatchesExtension(page, path)) {
            if (!Ask(context, window, kMessageReplaceOverlayExtension)) {
                return 1;
            }
            path = ReplaceExtension(page, path);
        }
        if (FileExistsAnsi(path.c_str()) && !Ask(context, window, kMessageOverwrite)) {
            return 1;
        }
        SetDlgItemTextW(window, kFileNameEdit, path.c_str());
        SetSubDialogResult(context, 1);
        return 0;
    }
    case FileDialogKind::kOverlayReference:
    case FileDialogKind::kColorProfile: {
        const u16string path = MakeAbsolute(window, text);
        // The colour-profile dialog also offers "*.*", so any extension is taken as long as the
        // file can be opened. An overlay reference must carry the page's own extension.
        const bool kindMatches = kind == FileDialogKind::kColorProfile || MatchesExtension(page, path);
        if (text.empty() || !FileExistsAnsi(path.c_str()) || !kindMatches) {
            Warn(context, window, kMessageBadName);
            return 1;
        }
        SetDlgItemTextW(window, kFileNameEdit, path.c_str());
        SetSubDialogResult(context, 1);
        return 0;
    }
    // Saving takes two passes. The first OK finds no action and runs the save button's checks,
    // which set the action to save and press OK again; the second pass leaves the switch and ends
    // below with the result set to 1.
    case FileDialogKind::kSaveSettings:
        if (ActionOf(context) == kFileActionNone) {
            // The first OK is the save button's press, which sets the action only when it goes on
            // (a question answered Cancel leaves nothing to do at the next OK).
            return OnButton(window, context, page, kFileActionSave);
        }
        break;
    // This kind needs only one pass: its checks run at once and the action is set directly,
    // without the button.
    case FileDialogKind::kSaveSettingsFile:
        if (text.empty() || !CheckSettingsFileName(window, context, page, text)) {
            if (text.empty()) {
                Warn(context, window, kMessageBadName);
            }
            return 1;
        }
        ActionOf(context) = kFileActionSave;
        SetSubDialogResult(context, 1);
        return 0;
    case FileDialogKind::kOpenSettings:
    case FileDialogKind::kSpoolFolder:
    case FileDialogKind::kNone:
        break;
    }
    if (text.empty()) {
        return 0;
    }
    // The target of a save may not exist yet, so only the other actions restore the file as a
    // test. On the open page a good file may also be written back, as the last argument allows.
    if (ActionOf(context) != kFileActionSave) {
        const bool open = kind == FileDialogKind::kOpenSettings;
        if (!TestSettingsFile(context, MakeAbsolute(window, text),
                              SettingsFileFlags::kPreset | SettingsFileFlags::kDriverSection, open)) {
            return 1;
        }
    }
    SetSubDialogResult(context, 1);
    return 0;
}

// Keeps the edit's text as typed in the work text, then trims blanks at both ends and picks the
// handler by page. "  a.vst " becomes "a.vst", and a text of blanks alone becomes empty.
UINT_PTR OnOk(HWND window, SettingsContext* context, const PageRecord* page) {
    u16string text = WindowText(GetDlgItem(window, kFileNameEdit));
    CopyText(ContextPageState(context)->workText, EnginePageState::kWorkTextChars, text);
    const std::size_t first = text.find_first_not_of(u' ');
    text =
        first == u16string::npos ? u16string() : text.substr(first, text.find_last_not_of(u' ') - first + 1);
    // After trimming, a blank can only stand inside the text, which on this page means several
    // names.
    if (page && page->pageId == kOpenSettingsPage && text.find(u' ') != u16string::npos) {
        return OkSeveralNames(window, context, page, text);
    }
    if (page && page->pageId == kSpoolFolderPage) {
        return OkSpoolFolder(window, context, text);
    }
    return OkOneName(window, context, page, text);
}

// A name the buttons do not take: empty, a name whose last dot or backslash is its first
// character, one ending in a backslash, or one whose last dot directly follows a backslash.
bool IsBadButtonName(u16string_view name) {
    if (name.empty()) {
        return true;
    }
    // Examples of refused names are ".vst" and "\job" (the last mark comes first), "jobs\" (it
    // ends in a backslash) and "C:\jobs\.vst" (nothing before the dot). "C:\v1\job" passes, and so
    // does a name with neither mark, because then the position found matches no index.
    const std::size_t last = name.find_last_of(u".\\");
    if (last == 0 || (last == name.size() - 1 && name[last] == u'\\')) {
        return true;
    }
    const std::size_t dot = name.rfind(u'.');
    return dot != u16string_view::npos && dot > 0 && name[dot - 1] == u'\\';
}

// The page's buttons 5001 (save), 5002 (load) and 5003 (delete): the name is checked and asked
// about, then the button becomes the action and OK is pressed. A refusal or a question answered
// Cancel keeps the dialog open with nothing done.
UINT_PTR OnButton(HWND window, SettingsContext* context, const PageRecord* page, int button) {
    const u16string text = WindowText(GetDlgItem(window, kFileNameEdit));
    // The text is a filter, so OK is pressed without an action; the OK handler then lets the
    // dialog list the matching files.
    if (HasWildcard(text)) {
        PressOk(window);
        return 1;
    }
    if (IsBadButtonName(text)) {
        // Only save explains the refusal; load and delete leave the dialog as it is without a
        // message.
        if (button == kFileActionSave) {
            Warn(context, window, kMessageBadName);
        }
        return 1;
    }
    u16string path = MakeAbsolute(window, text);
    // Added before the length is tested, so the limit of 258 characters covers the extension too.
    if (!HasExtension(path)) {
        path += PageExtension(page);
    }
    if (path.size() > kMaxNameChars) {
        Warn(context, window, kMessageBadName);
        return 1;
    }
    const bool overlay = RowOfPage(page) && (RowOfPage(page)->kind == FileDialogKind::kOverlay ||
                                             RowOfPage(page)->kind == FileDialogKind::kOverlayReference);
    // Save asks whenever the extension differs. Load and delete ask only when a file of that exact
    // name exists; a missing one goes on to its own message below.
    if (!MatchesExtension(page, path) && (button == kFileActionSave || FileExistsAnsi(path.c_str()))) {
        if (!Ask(context, window, kMessageReplaceExtension)) {
            return 1;
        }
        path = ReplaceExtension(page, path);
    }
    // For save a missing file is the normal case and passes on to the end, while load and delete
    // stop with a message.
    if (!FileExistsAnsi(path.c_str())) {
        if (button == kFileActionLoad) {
            ShowMessageText(context, window, kMessageSettingsFileNotLoadable, path.c_str());
            return 1;
        }
        if (button == kFileActionDelete) {
            Warn(context, window, kMessageNoSuchFile);
            return 1;
        }
    } else {
        // The test for a writable settings file does not apply to overlay files.
        if (!overlay && !IsSettingsFileWritable(context, path.c_str())) {
            Warn(context, window, kMessageReadOnlyFile);
            return 1;
        }
        if (button == kFileActionSave && !Ask(context, window, kMessageOverwrite)) {
            return 1;
        }
        if (button == kFileActionDelete) {
            // A file that a preset or quality entry of this printer names cannot be deleted from
            // the dialog, since the entry would be left pointing at nothing.
            if (IsPresetDataFile(context, path.c_str())) {
                Warn(context, window, kMessagePresetFile);
                return 1;
            }
            if (!Ask(context, window, kMessageDeleteFile)) {
                return 1;
            }
            // An overlay is deleted at once while the dialog stays open. The page's pattern then
            // goes into the edit and OK is pressed, so that the list is read again without the
            // file; the action is not set, so nothing more happens after the dialog closes.
            if (overlay) {
                DeleteFileW(path.c_str());
                SetDlgItemTextW(window, kFileNameEdit, FileFilterOfPage(page));
                PressOk(window);
                return 1;
            }
        }
    }
    // The order matters: the OK that follows reads both the edit and the action before PressOk
    // returns. The file work waits until the dialog has closed, in RunPageFileDialog.
    SetDlgItemTextW(window, kFileNameEdit, path.c_str());
    ActionOf(context) = button;
    PressOk(window);
    return 1;
}

// Saves the settings into the chosen file: first a bundle of them, then the file itself.
void SaveChosenFile(SettingsContext* context, LPCWSTR file, HWND owner) {
    HANDLE printer = ContextPrinterHandle(context);
    WCHAR bundle[kBundlePathChars] = {};
    if (MakeBundlePath(file, bundle, context)) {
        // The bundle first receives a save of its own and then the export. If either fails its
        // folder is removed again, and the settings file is still saved below.
        const bool exported = SettingsFileSave(printer, bundle, SettingsFileFlags::kLanguageSave, context) &&
                              ExportSettingsBundle(file, bundle, context);
        if (!exported) {
            RemoveBundleFolder(bundle, printer);
        }
    }
    const int saved = SettingsFileSave(printer, file, SettingsFileFlags::kNone, context);
    // The change marks are cleared whether or not the save succeeded, and once more after the
    // transfer.
    ClearItemChangeBits(context);
    if (saved) {
        TransferSettingsFileAs(printer, file, SettingsFileFlags::kNone, context);
        ClearItemChangeBits(context);
        return;
    }
    // Results above this limit are shown as system error numbers. Those up to it belong to the
    // store and mean nothing to the system, so a write fault is shown in their place.
    const std::int32_t error = GetSettingsFileResult(context);
    ShowSystemError(
        context, error > kSettingsFileKeyItemsDiffer ? static_cast<DWORD>(error) : ERROR_WRITE_FAULT, owner);
}

// The spool-folder dialog starts in the stored spool folder (the registry's for all printers, else
// the printer's own; the Windows folder's "temp" when none is stored, the Windows folder when it
// does not exist), with no name, extension or filter row.
void PrepareSpoolFolder(SettingsContext* context, FileDialogBlock* block) {
    OPENFILENAMEW& ofn = block->ofn;
    // Starts as "this printer only" and becomes 1 below only when the registry holds a folder for
    // all printers.
    SetItemValue(context, FieldId::wdmSpoolDirectoryAll, 0);
    WCHAR stored[kFileDialogChars] = {};
    // The size is in bytes: 2050 makes 1025 characters. A value that cannot be read is created
    // empty and treated as no folder.
    if (!ReadDriverRegistryValue(u"SpoolDirectory", reinterpret_cast<BYTE*>(stored), 2050)) {
        stored[0] = u'\0';
        WriteDriverRegistryValue(u"SpoolDirectory", u"", sizeof(WCHAR));
    }
    // A registry string need not carry its terminating character, so one is forced before the text
    // is used.
    stored[kFileDialogChars - 1] = u'\0';
    if (stored[0]) {
        SetItemValue(context, FieldId::wdmSpoolDirectoryAll, 1);
    } else {
        DWORD type = 0;
        DWORD needed = 0;
        // One character less than the buffer is offered, which leaves room for the end if the
        // stored data has none.
        if (GetPrinterDataW(ContextPrinterHandle(context), u"SpoolDirectory", &type,
                            reinterpret_cast<LPBYTE>(stored), sizeof stored - sizeof(WCHAR),
                            &needed) != ERROR_SUCCESS) {
            stored[0] = u'\0';
            SetPrinterDataString(ContextPrinterHandle(context), u"", sizeof(WCHAR), u"SpoolDirectory");
        }
    }
    stored[kFileDialogChars - 1] = u'\0';
    u16string folder(stored);
    // An empty value stands for the default folder; OkSpoolFolder stores it that way.
    if (folder.empty()) {
        folder = WindowsTemp();
    }
    if (!FolderExists(folder)) {
        WCHAR windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        folder = windows;
    }
    CopyText(block->folder, kFileDialogChars, folder);
    // These lines replace the name, default extension and filter index that RunPageFileDialog set
    // for file kinds, because this dialog chooses a folder.
    block->file[0] = u'\0';
    ofn.lpstrDefExt = nullptr;
    ofn.lpstrCustomFilter = nullptr;
    ofn.nFilterIndex = 0;
}

} // namespace

FileDialogKind FileDialogKindOfPage(const PageRecord* page) {
    const KindRow* row = RowOfPage(page);
    return row ? row->kind : FileDialogKind::kNone;
}

// Page 1037 is answered before the table is searched, so it gets the overlay pattern whatever its
// flags. With a dialog given, the colour-profile page follows the file type list: entry 0 means
// "*.vcm", and any other answer, also no selection, means "*.*". The texts are constants that the
// caller must not free.
LPCWSTR FileFilterOfPage(const PageRecord* page, HWND dialog) {
    if (page && page->pageId == kOverlayCheckPage) {
        return u"*.vpo";
    }
    const KindRow* row = RowOfPage(page);
    if (!row) {
        return u"";
    }
    if (row->kind == FileDialogKind::kColorProfile && dialog) {
        HWND types = GetDlgItem(dialog, kFileTypeCombo);
        if (types && SendMessageW(types, CB_GETCURSEL, 0, 0) != 0) {
            return u"*.*";
        }
    }
    return row->pattern;
}

// Null for a kind without a key; its folder is then neither stored nor read.
LPCWSTR FilePathKeyOfPage(const PageRecord* page) {
    const KindRow* row = RowOfPage(page);
    return row ? row->key : nullptr;
}

int MatchesPageFilter(const PageRecord* page, LPCWSTR lastFour) {
    if (!page || !lastFour) {
        return 0;
    }
    const u16string_view pattern(FileFilterOfPage(page));
    if (pattern == u"*.*") {
        return 1;
    }
    const u16string_view name(lastFour);
    // Only a pattern of the form "*.vst" can be compared, and the name must be four characters
    // starting with its dot.
    if (pattern.size() != 5 || name.size() != 4 || name[0] != u'.') {
        return 0;
    }
    for (std::size_t i = 1; i < 4; ++i) {
        // The pattern has one more character in front, so name index 1 is compared with pattern
        // index 2. Each letter may be in either case, so ".VsT" matches "*.vst".
        const char16_t want = pattern[i + 1];
        const char16_t upper = want >= u'a' && want <= u'z' ? static_cast<char16_t>(want - 32) : want;
        if (name[i] != want && name[i] != upper) {
            return 0;
        }
    }
    return 1;
}

// Stores the folder of the path and not the file name, under the printer's section. A path without
// a backslash has no folder and leaves the old entry in place.
int RememberFolder(SettingsContext* context, const PageRecord* page, LPCWSTR path) {
    LPCWSTR key = FilePathKeyOfPage(page);
    if (!context || !key || !path) {
        return 0;
    }
    const u16string folder = FolderOfPath(path);
    if (folder.empty()) {
        return 0;
    }
    return IniWriteString(PrinterSectionOf(context).c_str(), key, folder.c_str(), ContextIniPath(context))
               ? 1
               : 0;
}

// The buffer must hold 260 characters, the size passed on below. It is emptied first, so every
// later failure leaves an empty text.
int ReadRememberedFolder(SettingsContext* context, const PageRecord* page, LPWSTR buffer) {
    if (!buffer) {
        return 0;
    }
    buffer[0] = u'\0';
    LPCWSTR key = FilePathKeyOfPage(page);
    if (!context || !key) {
        return 0;
    }
    return static_cast<int>(GetPrivateProfileStringW(PrinterSectionOf(context).c_str(), key, u"", buffer,
                                                     kRememberedFolderChars, ContextIniPath(context)));
}

// Builds the list the common dialog expects: description and pattern, each with its own end, and
// one more end after the last pair. Returns the characters used, including that last end; a page
// without rows gives 1.
std::size_t WriteFileFilter(SettingsContext* context, const PageRecord* page, LPWSTR buffer,
                            std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    std::size_t used = 0;
    const KindRow* row = RowOfPage(page);
    for (const FilterRow& filter : row ? row->rows : kNoFilterRows) {
        if (filter.nameId == 0) {
            break;
        }
        WCHAR name[kFileDialogChars] = {};
        ResLoadString(context, filter.nameId, name, kFileDialogChars, 0);
        const u16string_view nameText(name);
        const u16string_view pattern(filter.pattern);
        // The row, its two ends and the list's end must fit.
        if (used + nameText.size() + pattern.size() + 3 > capacity) {
            break;
        }
        for (u16string_view part : {nameText, pattern}) {
            std::copy(part.begin(), part.end(), buffer + used);
            used += part.size();
            buffer[used++] = u'\0';
        }
    }
    buffer[used] = u'\0';
    return used + 1;
}

// Fills the title, filter, starting name and starting folder. It writes into the block's buffers
// and does not set the pointers to them, so the caller must have pointed the dialog structure at
// the block.
int PrepareFileDialog(SettingsContext* context, PageRecord* page, FileDialogBlock* block) {
    const KindRow* row = RowOfPage(page);
    if (!context || !row || !block) {
        return 0;
    }
    OPENFILENAMEW& ofn = block->ofn;
    // Without OFN_EXPLORER the old-style dialog runs. Its hook sees the dialog's own commands, and
    // its template has the folder list that FolderOfList reads.
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    if (page->pageId == kOpenSettingsPage) {
        // In this form of the dialog several chosen names are separated by blanks, so short names
        // are asked for; OkSeveralNames splits at those blanks.
        ofn.Flags |= OFN_ALLOWMULTISELECT | OFN_NOLONGNAMES;
    }
    block->title[0] = u'\0';
    WriteFileFilter(context, page, block->filter, kFileDialogChars);
    if (row->titleId) {
        ResLoadString(context, row->titleId, block->title, kFileDialogChars, 0);
    }
    ofn.lpfnHook = row->kind == FileDialogKind::kColorProfile && g_colorProfileHook ? g_colorProfileHook
                                                                                    : FileDialogHook;

    // Must return before the file kinds' steps, which would put a pattern into the name that was
    // just emptied.
    if (row->kind == FileDialogKind::kSpoolFolder) {
        PrepareSpoolFolder(context, block);
        return 1;
    }

    // The starting name: the current file of the kind, else its pattern.
    u16string name;
    if (row->kind == FileDialogKind::kOverlay) {
        WCHAR text[kFileDialogChars] = {};
        GetFieldText(context, FieldId::wdmOvlPath, text, kFileDialogChars);
        name = text;
    } else if (row->resultControl) {
        WCHAR text[kFileDialogChars] = {};
        GetItemText(context, row->resultControl, text, kFileDialogChars);
        name = text;
    }
    // A settings dialog opens with its pattern, which lists the files; the other kinds do so only
    // when no file has been chosen yet.
    if (IsSettingsKind(row->kind) || name.empty()) {
        name = row->pattern;
    }
    CopyText(block->file, kFileDialogChars, name);

    // The starting folder: the remembered one for a pattern, else the folder of the current file.
    u16string folder;
    if (HasWildcard(name) || IsSettingsKind(row->kind)) {
        WCHAR remembered[kRememberedFolderChars] = {};
        ReadRememberedFolder(context, page, remembered);
        folder = remembered;
        // Without a remembered folder the choice falls to the user's Documents folder, then the
        // user's profile, then the system directory.
        if (folder.empty()) {
            WCHAR system[MAX_PATH] = {};
            if (IsOsVersion6OrLater()) {
                GetEnvironmentVariableW(u"USERPROFILE", system, MAX_PATH);
                if (system[0]) {
                    const u16string documents = u16string(system) + u"\\Documents";
                    folder = FolderExists(documents) ? documents : u16string(system);
                }
            }
            if (folder.empty()) {
                GetSystemDirectoryW(system, MAX_PATH);
                folder = system;
            }
        }
    } else if (FileExistsAnsi(name.c_str()) || row->kind == FileDialogKind::kOverlay) {
        // An overlay may be a file still to be written, so its folder is used even when the file
        // is missing. For the other kinds a missing file leaves the folder empty.
        folder = FolderOfPath(name);
    }
    CopyText(block->folder, kFileDialogChars, folder);
    return 1;
}

int RunFileDialog(SettingsContext* context, PageRecord* page, FileDialogBlock* block) {
    const KindRow* row = RowOfPage(page);
    if (!context || !row || !block) {
        return 0;
    }
    OPENFILENAMEW& ofn = block->ofn;
    const BOOL chosen = IsSaveKind(row->kind) ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    // The hook has already stored the folder, so no file name is kept or remembered.
    if (row->kind == FileDialogKind::kSpoolFolder) {
        return chosen ? 1 : 0;
    }
    if (!chosen) {
        // A cancelled dialog reports error 0; any other value means the dialog itself failed.
        if (CommDlgExtendedError() != 0) {
            ResetApplyState(context, 0, 0, 0, 1);
        }
        return 0;
    }
    block->file[kFileDialogChars - 1] = u'\0';
    if (row->kind == FileDialogKind::kOverlay) {
        SetFieldText(context, FieldId::wdmOvlPath, block->file);
    } else if (row->resultControl) {
        SetItemText(context, row->resultControl, block->file);
    }
    // Several names: the folder comes before the blank at the names' offset.
    u16string remembered(block->file);
    // For "C:\JOBS A.VST B.VST" the offset is 8 and the character before it is a blank, so the
    // text is cut to "C:\JOBS" and gets a closing backslash. FolderOfPath then yields "C:\JOBS";
    // from the uncut text it would yield "C:\". For a single file a backslash stands there, and
    // nothing changes.
    if (ofn.nFileOffset > 0 && ofn.nFileOffset <= remembered.size() &&
        remembered[ofn.nFileOffset - 1] == u' ') {
        remembered.resize(ofn.nFileOffset - 1);
        if (remembered.empty() || remembered.back() != u'\\') {
            remembered += u'\\';
        }
    }
    RememberFolder(context, page, remembered.c_str());
    // The path and the offset of its file name belong together and must be stored as a pair.
    CopyText(LastFilePath(context), kLastFilePathChars, block->file);
    SetLastFileNameOffset(context, ofn.nFileOffset);
    return 1;
}

// To be called at WM_INITDIALOG, when lParam points to the dialog structure. RunPageFileDialog put
// the context into its custom data, and from then on the window's user slot holds it for later
// messages.
SettingsContext* BeginFileDialogHook(HWND window, LPARAM lParam) {
    const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    auto* context = ofn ? reinterpret_cast<SettingsContext*>(ofn->lCustData) : nullptr;
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    if (IsOsVersion6OrLater()) {
        // Takes the question-mark button out of the title bar.
        SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
    }
    ResetForeignWindowProcs(context, window);
    return context;
}

// Returning 0 lets the common dialog handle a message itself, and 1 stops it. The page is found
// through the current page id, which RunPageFileDialog sets for as long as the dialog is open.
UINT_PTR FileDialogHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SettingsContext* context = BeginFileDialogHook(window, lParam);
        if (context && ContextCurrentPageId(context) == kSpoolFolderPage) {
            // All printers' folder is the machine's setting: only an administrator may choose it.
            CheckDlgButton(window, kAllPrintersCheck,
                           GetItemValue(context, FieldId::wdmSpoolDirectoryAll) == 1 ? BST_CHECKED
                                                                                     : BST_UNCHECKED);
            EnableWindow(GetDlgItem(window, kAllPrintersCheck), IsAdministrator() ? TRUE : FALSE);
        }
        return 1;
    }
    if (message == WM_HELP || message == WM_CONTEXTMENU) {
        return 1;
    }
    SettingsContext* context = ContextOfDialog(window);
    // Everything below needs the page state for the action and the work text, so a dialog without
    // it gets only the standard behaviour.
    if (message != WM_COMMAND || !context || !ContextPageState(context)) {
        return 0;
    }
    PageRecord* page = FindPageById(context, static_cast<std::int16_t>(ContextCurrentPageId(context)));
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
        ResetApplyState(context, message, wParam, lParam, 0);
        return OnOk(window, context, page);
    case IDCANCEL:
        ResetApplyState(context, message, wParam, lParam, 0);
        // The result is cleared so that an earlier accepted OK does not count, and 0 lets the
        // dialog close.
        SetSubDialogResult(context, 0);
        return 0;
    case kFileTypeCombo:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            // The new type's pattern goes into the edit and OK is pressed, which makes the dialog
            // list the files again by that pattern.
            SetDlgItemTextW(window, kFileNameEdit, FileFilterOfPage(page, window));
            PressOk(window);
        }
        return 0;
    case kDefaultFolderButton:
        // The folder is entered like a typed name. On the spool-folder page the OK that follows
        // sees a text and leaves it to the dialog, so the button moves to the folder and a later
        // OK stores it.
        SetDlgItemTextW(window, kFileNameEdit, DefaultSpoolFolder().c_str());
        SetSubDialogResult(context, 0);
        PressOk(window);
        return 1;
    case kAllPrintersCheck:
        // The rights are tested again although the box is disabled for other users, so the setting
        // does not rest on the window's state alone.
        SetItemValue(context, FieldId::wdmSpoolDirectoryAll,
                     IsDlgButtonChecked(window, kAllPrintersCheck) == BST_CHECKED && IsAdministrator() ? 1
                                                                                                       : 0);
        return 0;
    // The ids of these buttons are also the action values, so the id is handed on unchanged.
    case kFileActionSave:
    case kFileActionLoad:
    case kFileActionDelete:
        return OnButton(window, context, page, id);
    default:
        return 0;
    }
}

// Must be set before the dialog is prepared, since PrepareFileDialog reads it then. Null brings
// back FileDialogHook.
void SetColorProfileDialogHook(LPOFNHOOKPROC hook) {
    g_colorProfileHook = hook;
}

u16string FileDialogFullPath(HWND dialog, const u16string& name) {
    return MakeAbsolute(dialog, name);
}

// Tests by opening the file for reading, so one that exists but cannot be opened, such as a file
// held open for writing by another program, counts as missing. A folder counts as missing too,
// because CreateFileW opens one only with a special flag.
int FileExistsAnsi(LPCWSTR path) {
    if (!path || !path[0]) {
        return 0;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    CloseHandle(file);
    return 1;
}

namespace {

// A path as compared: separators made backslashes and runs of them one, "." parts dropped and
// ".." parts taking the part before them away, letters in lower case.
u16string NormalisedPath(u16string_view path) {
    std::vector<u16string> parts;
    u16string part;
    const auto flush = [&]() {
        if (part == u"..") {
            // The first part, usually the drive, is kept, so ".." cannot climb above it.
            // "C:/Jobs//x/../A.vst" becomes "c:\jobs\a.vst".
            if (parts.size() > 1) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char16_t c : path) {
        if (c == u'/' || c == u'\\') {
            flush();
        } else {
            part += Lower(c);
        }
    }
    // The last part has no separator after it and would be lost without this call.
    flush();
    u16string out;
    for (const u16string& p : parts) {
        out += (out.empty() ? u"" : u"\\") + p;
    }
    return out;
}

} // namespace

// Compares the path with the files that the printer's section of the INI names for its presets and
// qualities. Both sides are normalised as text, so two spellings of a path match, but a short name
// and its long form do not.
int IsPresetDataFile(SettingsContext* context, LPCWSTR path) {
    if (!context || !path || !path[0]) {
        return 0;
    }
    const u16string wanted = NormalisedPath(path);
    const u16string section = PrinterSectionOf(context);
    LPCWSTR ini = ContextIniPath(context);
    const auto names = [&](LPCWSTR key) {
        WCHAR value[kFileDialogChars] = {};
        GetPrivateProfileStringW(section.c_str(), key, u"", value, kFileDialogChars, ini);
        // An empty entry is passed over and cannot match.
        return value[0] && NormalisedPath(value) == wanted;
    };
    WCHAR key[kEngineListKeyChars] = {};
    // At most 16 entries are read, whatever the stored count says; the quality list has the same
    // limit.
    for (int n = 0, count = std::min(PresetCount(context), kMaxPresets); n < count; ++n) {
        if (names(PresetKey(key, n, 0))) {
            return 1;
        }
    }
    for (int n = 0, count = std::min(QualityCount(context), kMaxPresets); n < count; ++n) {
        if (names(QualityKey(key, n))) {
            return 1;
        }
    }
    return 0;
}

void SetLastFileNameOffset(SettingsContext* context, int offset) {
    if (std::int32_t* slot = LastFileNameOffsetSlot(context)) {
        *slot = offset;
    }
}

int GetLastFileNameOffset(SettingsContext* context) {
    const LPCWSTR path = LastFilePath(context);
    const std::int32_t* slot = LastFileNameOffsetSlot(context);
    if (!path || !slot) {
        return 0;
    }
    const int offset = *slot;
    const std::size_t length = std::char_traits<char16_t>::length(path);
    // The offset is checked against the path as it stands now, which may have been cut when it was
    // stored: offset 12 in a path of 10 characters gives 0. An offset equal to the length is valid
    // and points at the end.
    return offset >= 0 && static_cast<std::size_t>(offset) <= length ? offset : 0;
}

// Answers -1 when the dialog cannot be run, 0 when nothing was chosen and 1 for a choice. The
// dialog only records what to do; the file work follows after it has closed.
INT_PTR RunPageFileDialog(SettingsContext* context, PageRecord* page, HWND owner) {
    const KindRow* row = RowOfPage(page);
    HMODULE resources = context ? ResDllLoad(context) : nullptr;
    if (!resources || !row || !ContextPageState(context)) {
        return -1;
    }
    // The dialog structure points into this block's buffers, and the chosen path is read from it
    // after the dialog, so the block lives until the function returns. The braces zero it, which
    // leaves every text empty.
    std::unique_ptr<FileDialogBlock> block(new (std::nothrow) FileDialogBlock{});
    if (!block) {
        return -1;
    }
    // The hook learns its page from the context's current page id, so the id is switched for the
    // dialog and put back at the end.
    const std::uint16_t previousPage = ContextCurrentPageId(context);
    SetContextCurrentPageId(context, static_cast<std::uint16_t>(page->pageId));
    OPENFILENAMEW& ofn = block->ofn;
    ofn.lStructSize = sizeof(OPENFILENAMEW);
    ofn.hwndOwner = owner;
    ofn.hInstance = resources;
    ofn.lpTemplateName = MAKEINTRESOURCEW(page->pageId);
    ofn.lpstrTitle = block->title;
    ofn.lpstrFilter = block->filter;
    ofn.lpstrFile = block->file;
    ofn.lpstrInitialDir = block->folder;
    ofn.nMaxFile = kFileDialogChars;
    ofn.nFilterIndex = 1;
    // Skips "*." of the pattern: "*.vst" gives "vst", the form without a dot that the common
    // dialog wants.
    ofn.lpstrDefExt = row->pattern + 2;
    ofn.lCustData = reinterpret_cast<LPARAM>(context);
    // Comes after the defaults above because the spool-folder kind overrides some of them.
    PrepareFileDialog(context, page, block.get());
    // Cleared so that an action left from before cannot run on the file chosen now.
    ActionOf(context) = kFileActionNone;
    const int chosen = RunFileDialog(context, page, block.get());
    if (chosen && row->kind != FileDialogKind::kSpoolFolder) {
        HANDLE printer = ContextPrinterHandle(context);
        switch (ActionOf(context)) {
        case kFileActionSave:
            SaveChosenFile(context, block->file, owner);
            break;
        case kFileActionLoad:
            // The loaded file can change any of the settings behind these lists, so the controls
            // of other pages are filled anew.
            SettingsFileRestoreUnder(printer, block->file, SettingsFileFlags::kNone, nullptr, context);
            RefreshWatermarkList(context);
            RefreshImageListControls(context);
            RefreshInputTrayControls(context);
            RefreshPresetControls(context);
            RefreshOutputTrayControls(context);
            RefreshPaperSizeControls(context);
            break;
        case kFileActionDelete:
            // The bundle goes only when the file itself was deleted, so a file that stays keeps
            // its bundle.
            if (DeleteFileW(block->file)) {
                DeleteScenarioBundle(block->file, printer);
            }
            break;
        default:
            break;
        }
    }
    ActionOf(context) = kFileActionNone;
    SetContextCurrentPageId(context, previousPage);
    return chosen;
}

} // namespace gryn::ui
