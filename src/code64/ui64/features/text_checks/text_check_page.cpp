// The text-entry check module of the user interface: character and paste filters of the name,
// password and key edits, the second entry of a password or key, the job-merge file checks, the
// printer data of the hidden-function and disk-limit dialogs, the hand-over of the
// authentication data, and the control-specific work of a few other pages.
#include "features/text_checks/text_check_page.h"

#include "contexts/field_access.h"
#include "contexts/message_boxes.h"
#include "credentials/bidi_ui.h"
#include "credentials/job_credential_ui.h"
#include "features/summary/settings_summary.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/control_window.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/items/page_items.h"
#include "sheets/pages/file_dialogs.h"
#include "sheets/pages/page_dialog_steps.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/public/locale.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"
#include "settings/store/public/job_credentials.h"
#include "names/feature_event_codes.h"
#include "platform/wincodepage.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "ui/prsht.h"
#include "ui/wininput.h"
#include "ui/winuser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace gryn::ui {
namespace {

// Pages.
constexpr std::int16_t kPresetPage = 1001;
constexpr std::int16_t kBasicPage = 1002;
constexpr std::int16_t kFinishPage = 1004;
constexpr std::int16_t kDeviceInfoPage = 1010;
constexpr std::int16_t kPrintPostPage = 1015;
constexpr std::int16_t kPrintTypePage = 1019;
constexpr std::int16_t kVersionPage = 1025;
constexpr std::int16_t kUserCodePage = 1027;
constexpr std::int16_t kUserCodeConfirmPage = 1028;
constexpr std::int16_t kHiddenFunctionPage = 1065;
constexpr std::int16_t kPasswordInputPage = 4005;
constexpr std::int16_t kAdvancedPage = 4019;
constexpr std::int16_t kAuthPasswordPage = 4020;
constexpr std::int16_t kNetworkKeyPage = 4021;
constexpr std::int16_t kAuthenticationPage = 4022;
constexpr std::int16_t kVersion2Page = 4027;
constexpr std::int16_t kDiskLimitPage = 4029;

// Controls of the print-type dialog.
constexpr std::int16_t kUserIdEdit = 2241;
constexpr std::int16_t kMergeNameEdit = 2243;
constexpr std::int16_t kJobPasswordEdit = 2245;
constexpr std::int16_t kOwnerEdit = 2423;
constexpr std::int16_t kSecondPasswordEdit = 2527;
constexpr std::int16_t kDocumentEdit = 2532;
constexpr std::int16_t kStoredPasswordEdit = 2533;
constexpr std::int16_t kSaveJobNameEdit = 3058;
constexpr std::int16_t kPrintSaveJobNameEdit = 3059;
constexpr std::int16_t kSavePasswordEdit = 3060;
constexpr std::int16_t kHoldJobNameEdit = 3107;
constexpr std::int16_t kPrintSavePasswordEdit = 3108;
// The edits whose pastes are refused on the print-type dialog and whose changes raise
// kJobPasswordEdited. An edit left out of this list would take a paste, and a change to it would
// not lead to the second entry at OK.
constexpr std::int16_t kPasswordEdits[] = {kJobPasswordEdit, kStoredPasswordEdit, kSavePasswordEdit,
                                           kPrintSavePasswordEdit};
constexpr std::int16_t kJobNameEdits[] = {kDocumentEdit, kSaveJobNameEdit, kPrintSaveJobNameEdit,
                                          kHoldJobNameEdit};
// Other pages' controls.
constexpr std::int16_t kPresetBasicLists[] = {2007, 2017, 2023, 2053, 2070};
constexpr std::int16_t kFinishDefaultsButton = 2107;
constexpr std::int16_t kOptionButton = 2160;
constexpr std::int16_t kVersionButton = 2112;
constexpr std::int16_t kPrintAreaList = 2152;
constexpr std::int16_t kOptionGroup = 2159;
constexpr std::int16_t kTrayLabels[] = {2410, 2411, 2412, 2413, 2538, 2566, 2770, 2539, 2540};
constexpr std::int16_t kUserCodeButton = 2570;
constexpr std::int16_t kFitToPaperCheck = 2877;
constexpr std::int16_t kFirstPostTrayEdit = 2193;
constexpr std::int16_t kLastPostTrayEdit = 2209;
constexpr std::int16_t kDiskLimitEdit = 3110;
constexpr std::int16_t kAuthModeCheck = 2985;
constexpr std::int16_t kSecureModeCheck = 2986;
constexpr std::int16_t kNetworkKeyEdit = 2988;
constexpr std::int16_t kSecondKeyEdit = 2999;
constexpr std::int16_t kSecondAuthPasswordEdit = 2996;
constexpr std::int16_t kAuthenticationCheck = 3000;
constexpr std::int16_t kAuthUserEdit = 3003;
constexpr std::int16_t kAuthPasswordEdit = 3006;
constexpr std::int16_t kVersionStatusList = 3086;

// Messages and captions of the UI resource library.
constexpr std::uint16_t kMessagePasswordsDiffer = 10034;
constexpr std::uint16_t kMessageMergeFileExists = 10050;
constexpr std::uint16_t kMessageMergeNameInvalid = 10051;
constexpr std::uint16_t kMessagePrintAreaChanged = 10056;
constexpr std::uint16_t kMessageAuthPasswordsDiffer = 12013;
constexpr std::uint16_t kMessageNetworkKeysDiffer = 12014;
constexpr std::uint16_t kCaptionFitToPaper = 10100;
constexpr std::uint16_t kCaptionFitToPaperInch = 10101;
// Alerts of the print-type rules after which the user id (not the password) takes the focus.
constexpr std::uint16_t kUserIdAlerts[] = {10003, 10004, 12025, 12026, 12031};
// Compared with the WPARAM of the focus request itself, unlike kUserIdAlerts, which is compared
// with the message text that FindAlertMessage gives for the request's alert.
constexpr std::uint16_t kAlertFocusUser = 12015;
constexpr std::uint16_t kAlertFocusPassword = 12016;

// Change flags of the context.
constexpr std::uint32_t kJobPasswordEdited = 0x8000000u;
// Raised as soon as the key edit takes the focus, cleared when the sheet is cancelled, when the
// second entry agrees, or when no second entry is needed. While it is set, Apply runs
// AdvancedApply.
constexpr std::uint32_t kNetworkKeyEdited = 0x400000u;

// Kinds of text for the engine's typed-character check.
constexpr int kInputCharName = 1;
// The kind CharFilter::kPassword asks for; CharFilter::kUserText asks for kInputCharName.
constexpr int kInputCharText = 2;

// Commands of the module.
constexpr std::uint16_t kCommandVersion = 250;
constexpr std::uint16_t kCommandCallAlert = 324;
constexpr std::uint16_t kCommandCopyCopies = 901;

// Print types (vdmPrnMethod).
constexpr std::uint64_t kLockedPrint = 1;
constexpr std::uint64_t kStoredPrint = 3;
constexpr std::uint64_t kMergePrint = 5;
constexpr std::uint64_t kHoldPrint = 8;
constexpr std::uint64_t kSavePrint = 9;
constexpr std::uint64_t kPrintAndSave = 10;

constexpr int kSubDialogModal = 4;
// CBN_SELCHANGE and LBN_SELCHANGE are both 1, so this one code serves combo boxes and list boxes
// alike.
constexpr WORD kNotifySelectionChange = 1;
constexpr std::uint32_t kTextCheckFocusRequest = kFocusRequestMessage;
// A control counts as enabled when neither of these two state bits is set; see IsEnabled.
constexpr std::uint16_t kAccessBits = 0x0C;

// Buffer sizes in characters (with the terminator).
constexpr std::size_t kJobPasswordChars = 9;
// Like the other sizes here this counts the terminator: a key has at most 32 characters, and
// MaskSecondEntry limits the second edit to the same 32.
constexpr std::size_t kNetworkKeyChars = 33;
constexpr std::size_t kAuthPasswordChars = 193;
constexpr std::size_t kPathChars = 261;
// Counted in bytes of the ANSI code page, not in characters: eight bytes of text and the
// terminator. CutToVersionBytes measures against it.
constexpr std::size_t kVersionBytes = 9;

// The bytes each paste filter examines.
constexpr std::size_t kUserIdBytes = 8;
constexpr std::size_t kAuthUserBytes = 128;
constexpr std::size_t kOwnerBytes = 16;
constexpr std::size_t kJobNameBytes = 17;
constexpr std::size_t kMergeNameBytes = 65;

// The characters a job-merge file name may not hold.
constexpr char16_t kMergeNameForbidden[] = u"\\/:;,*?\"<>|";

// Set by SetTextCheckAllocationFailureForTests. While true, each new TextBuffer comes up empty and
// ClipboardText reports a lack of memory for a text that is not empty, so the refusal paths can be
// run without exhausting memory.
std::atomic<bool> g_failAllocation{false};

// A text buffer of the checks, allocated before the check runs; empty when memory is short.
class TextBuffer {
  public:
    // The array is value-initialised, so a fresh buffer already reads as an empty string. The
    // allocation does not throw; callers test the buffer before they use it.
    explicit TextBuffer(std::size_t chars)
        : chars_(chars), data_(g_failAllocation ? nullptr : new (std::nothrow) WCHAR[chars]()) {}
    ~TextBuffer() {
        // The buffer may have held a secret: it is cleared before it goes back.
        if (data_) {
            std::fill(data_.get(), data_.get() + chars_, WCHAR{0});
        }
    }
    // Copying is ruled out so that a secret read into one buffer stays in that one place until the
    // destructor overwrites it.
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    explicit operator bool() const { return data_ != nullptr; }
    WCHAR* get() { return data_.get(); }
    std::size_t chars() const { return chars_; }
    // Runs up to the first terminator, not over the whole buffer. The view points into the buffer
    // and must not outlive it; ConfirmSecret relies on its caller's buffer staying alive while the
    // dialog is open.
    std::u16string_view view() const {
        return data_ ? std::u16string_view(reinterpret_cast<const char16_t*>(data_.get()))
                     : std::u16string_view();
    }

  private:
    // Kept beside the array because the destructor needs the full length: it overwrites all the
    // characters, not just those before the terminator.
    std::size_t chars_;
    std::unique_ptr<WCHAR[]> data_;
};

// The saved driver version text of the version dialogs, by context.
struct SavedVersions {
    // Guards texts. An entry is made when a version dialog opens with a dummy version configured,
    // and it is taken out again at that dialog's OK.
    std::mutex lock;
    std::map<const SettingsContext*, std::u16string> texts;
};
// A function-local static is built on first use, and the language makes that first use safe
// between threads; the map's contents still need the lock.
SavedVersions& Saved() {
    static SavedVersions saved;
    return saved;
}

// The controls of the authentication dialogs whose model entries bind no setting, with the
// settings they show. They are bound when their page is made, unless something else bound them.
struct ControlBinding {
    // Page and control must both match: BindTextControls first compares the page id, then looks
    // the control up on that page.
    std::int16_t page;
    std::int16_t control;
    FieldId field;
};
constexpr ControlBinding kControlBindings[] = {
    {kAdvancedPage, kAuthModeCheck, FieldId::vdmPrnFuncAuthenticationMode},
    {kAdvancedPage, kSecureModeCheck, FieldId::vdmPrnFuncAuthenticationSecureMode},
    {kAdvancedPage, kNetworkKeyEdit, FieldId::wdmAuthenticationNetworkKey},
    {kAuthenticationPage, kAuthenticationCheck, FieldId::vdmPrnFuncAuthenticationMode},
    {kAuthenticationPage, kAuthUserEdit, FieldId::wdmAuthenticationUserName},
    {kAuthenticationPage, kAuthPasswordEdit, FieldId::wdmAuthenticationPassword},
};

// The second entry of a password or key whose edit has no setting of its own: taken from the
// edit when its dialog is confirmed and held only until the comparison, by context. The settings
// never hold it, so no copy of the secret reaches a devmode or a file.
struct SecondEntries {
    std::mutex lock;
    std::map<const SettingsContext*, std::u16string> texts;
};
// The one store of second entries. The key is the address of the context, so two property sheets
// open at once do not see each other's entry.
SecondEntries& Seconds() {
    static SecondEntries seconds;
    return seconds;
}

// Overwrites before clearing, because clear() only sets the length to zero and would leave the
// characters in the string's memory.
void Wipe(std::u16string& text) {
    std::fill(text.begin(), text.end(), u'\0');
    text.clear();
}

// Takes the lock itself, and std::mutex cannot be locked twice by one thread. It must therefore
// not be called with the lock held; ReadSecondEntry, which holds it, wipes and erases the entry on
// its own.
void ForgetSecondEntry(const SettingsContext* context) {
    std::lock_guard guard(Seconds().lock);
    auto found = Seconds().texts.find(context);
    if (found != Seconds().texts.end()) {
        Wipe(found->second);
        Seconds().texts.erase(found);
    }
}

bool IsOneOf(std::int16_t id, const auto& ids) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The page handlers get const records while the engine calls take mutable ones. The cast is valid
// as long as the records themselves were not created const.
PageRecord* Mutable(const PageRecord* page) {
    return const_cast<PageRecord*>(page);
}

ControlRecord* Mutable(const ControlRecord* control) {
    return const_cast<ControlRecord*>(control);
}

// The control's field text into the buffer; false when the control has no field.
bool ReadText(SettingsContext* context, std::int16_t controlId, TextBuffer& buffer) {
    // An empty buffer answers false as well. Callers that ignore the result must have tested the
    // buffer beforehand, since they go on to read it.
    if (!buffer) {
        return false;
    }
    // Emptied first, so that a caller that ignores a false result normally sees an empty text:
    // PrintTypeOk then takes it as no password and asks for no second entry.
    buffer.get()[0] = 0;
    if (!GetItemText(context, controlId, buffer.get(), buffer.chars())) {
        return false;
    }
    // Forces a terminator into the last place, whatever the read left there, so that view() ends
    // inside the buffer.
    buffer.get()[buffer.chars() - 1] = 0;
    return true;
}

void EmptyText(SettingsContext* context, std::int16_t controlId) {
    static const WCHAR empty[1] = {0};
    SetItemText(context, controlId, empty);
}

// Does nothing for a null page, a page whose window does not exist, or a control id that the
// window does not hold.
void Focus(const PageRecord* page, std::int16_t controlId) {
    if (HWND item = page && page->window ? GetDlgItem(page->window, controlId) : nullptr) {
        SetFocus(item);
    }
}

// Also shows the emptied text in the control's window at once.
void EmptyAndFocus(SettingsContext* context, const PageRecord* page, std::int16_t controlId) {
    // The setting is emptied before the window. A single-line edit reports a new text to its
    // dialog with EN_CHANGE before SetWindowTextW returns, and by then the setting already agrees
    // with the empty window.
    EmptyText(context, controlId);
    if (HWND item = page && page->window ? GetDlgItem(page->window, controlId) : nullptr) {
        SetWindowTextW(item, u"");
        SetFocus(item);
    }
}

// Binds the page's controls of the binding table that have no setting yet.
void BindTextControls(SettingsContext* context, const PageRecord* page) {
    for (const ControlBinding& binding : kControlBindings) {
        if (binding.page != page->pageId) {
            continue;
        }
        ControlRecord* control = FindControlById(context, Mutable(page), binding.control);
        // A control that already has a field keeps it, so running this again for the same page
        // changes nothing. Where FindField answers null the control simply stays unbound.
        if (control && !control->field) {
            control->field = FindField(context, binding.field);
        }
    }
}

// The edit of a second entry has no setting to take its length and display from: it shows the
// secret as password characters and holds no more than the first entry.
void MaskSecondEntry(const PageRecord* page, std::int16_t editId, std::size_t chars) {
    if (HWND edit = page->window ? GetDlgItem(page->window, editId) : nullptr) {
        SendMessageW(edit, EM_SETPASSWORDCHAR, u'*', 0);
        // EM_LIMITTEXT counts characters without the terminator: 33 for the network key gives a
        // limit of 32, and 193 for the authentication password gives 192.
        SendMessageW(edit, EM_LIMITTEXT, chars - 1, 0);
    }
}

// OK of a second-entry dialog: the edit's text is kept for the comparison that opened it.
void CaptureSecondEntry(SettingsContext* context, const PageRecord* page, std::int16_t editId,
                        std::size_t chars) {
    // The former entry goes first, before the buffer is allocated, so that a failure below leaves
    // no old entry that a later comparison could pick up. It also has to come before the lock is
    // taken, since ForgetSecondEntry locks.
    ForgetSecondEntry(context);
    TextBuffer text(chars);
    if (!text || !page->window) {
        return;
    }
    // The count includes the terminator, so at most chars - 1 characters are taken, the same limit
    // that MaskSecondEntry sets on the edit.
    GetDlgItemTextW(page->window, editId, text.get(), static_cast<int>(chars));
    std::lock_guard guard(Seconds().lock);
    // From here the map holds the entry; the copy in the local buffer is overwritten when the
    // function returns. ReadSecondEntry or ForgetSecondEntry removes the map's copy.
    Seconds().texts[context] = std::u16string(text.view());
}

// The second entry into the buffer: the edit's setting when it has one, else the text taken at
// the dialog's OK (which is then forgotten). Empty when neither is there.
void ReadSecondEntry(SettingsContext* context, std::int16_t editId, TextBuffer& buffer) {
    // When the edit has a setting, that text is the answer even if it is empty, and the map is not
    // looked at. An empty buffer leaves at once because there is nowhere to write.
    if (!buffer || ReadText(context, editId, buffer)) {
        return;
    }
    buffer.get()[0] = 0;
    std::lock_guard guard(Seconds().lock);
    auto found = Seconds().texts.find(context);
    if (found != Seconds().texts.end()) {
        // One place is held back for the terminator. A captured text longer than the buffer would
        // be cut, which does not happen while both sides use the same size.
        const std::size_t n = std::min(found->second.size(), buffer.chars() - 1);
        std::copy_n(found->second.begin(), n, buffer.get());
        buffer.get()[n] = 0;
        // An entry can be read once: it is wiped and erased under the same lock, so a second read
        // finds nothing and gives an empty text.
        Wipe(found->second);
        Seconds().texts.erase(found);
    }
}

// A null page gives a null owner, so callers can hand on the result of FindPageById without
// testing it.
HWND Owner(const PageRecord* page) {
    return page ? page->window : nullptr;
}

bool IsEnabled(const ControlRecord* control) {
    return (control->state & kAccessBits) == 0;
}

// --- Filters.

bool IsControlCharacter(std::uint32_t c) {
    return c < 0x20;
}

// The editing keys that reach an edit as characters but put nothing into its text: backspace,
// and copy, paste, cut and undo (whose paste is checked as WM_PASTE).
bool IsEditingKey(std::uint32_t c) {
    // Ctrl with a letter arrives in WM_CHAR as the letter's place in the alphabet: C is 3, V is 22
    // (0x16), X is 24 (0x18) and Z is 26 (0x1A). Refusing them would disable these shortcuts in
    // the filtered edits.
    return c == VK_BACK || c == 0x03 || c == 0x16 || c == 0x18 || c == 0x1A;
}

// The 8-bit form of the clipboard's text; false when the clipboard cannot be opened or holds no
// text (the paste then goes ahead). *shortOfMemory is set when the text could not be held.
bool ClipboardText(std::string* text, bool* shortOfMemory) {
    *shortOfMemory = false;
    // Once this succeeds, each path has to reach CloseClipboard below, or other programs could not
    // open the clipboard. For that reason nothing returns from inside the block.
    if (!OpenClipboard(nullptr)) {
        return false;
    }
    bool have = false;
    // Windows also offers text that was copied in an 8-bit format as CF_UNICODETEXT, so one
    // request covers both. The data belongs to the clipboard and is not freed here.
    if (auto* wide = static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT))) {
        std::size_t units = 0;
        while (wide[units] != 0) {
            ++units;
        }
        // Set before the length is looked at: an empty clipboard text counts as text, leaves the
        // string empty and goes to the filter like any other.
        have = true;
        if (units != 0) {
            // The first call only measures. As the length is passed without the terminator, the
            // byte count leaves it out too, and the string assigned below has exactly that many
            // bytes.
            const int bytes =
                WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
            std::unique_ptr<char[]> narrow(g_failAllocation || bytes <= 0
                                               ? nullptr
                                               : new (std::nothrow) char[static_cast<std::size_t>(bytes)]);
            // A conversion that yields no bytes ends here as well and is reported like a lack of
            // memory, so FilterPaste refuses a text that it could not examine.
            if (!narrow) {
                *shortOfMemory = true;
            } else {
                WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(units), narrow.get(), bytes, nullptr,
                                    nullptr);
                text->assign(narrow.get(), static_cast<std::size_t>(bytes));
            }
        }
    }
    CloseClipboard();
    return have;
}

// The ranges are written out so that the answer does not depend on the locale; accented letters
// fail.
bool IsAsciiLetterOrDigit(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// The quote scan of the owner, job-name and merge-name filters over the first `limit` bytes:
// double-byte characters are skipped whole; the scan ends at the first zero byte, and a lead
// byte directly before it ends the scan.
bool QuoteScanPasses(const std::string& text, std::size_t limit) {
    // Example with the 16 bytes of the owner filter: ab"c stops at index 2 and fails. A
    // double-byte character that starts at index 15 has its second byte read at index 16, beyond
    // the limit but still checked against the text's size, and the scan then ends.
    const std::size_t end = std::min(limit, text.size());
    for (std::size_t i = 0; i < end;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == 0) {
            break;
        }
        if (IsDBCSLeadByte(b)) {
            if (i + 1 >= text.size() || text[i + 1] == 0) {
                break;
            }
            // Stepping over both bytes keeps the scan on character boundaries. Advancing by one
            // could take a second byte for the start of another double-byte character and then
            // skip a quote that follows it.
            i += 2;
            continue;
        }
        if (b == '"') {
            return false;
        }
        ++i;
    }
    return true;
}

// These texts reach job text: no control character anywhere in what the paste would put in.
bool HoldsControlByte(const std::string& text) {
    // Goes over the whole text, not just the first bytes as the quote scan does, so tabs and line
    // breaks anywhere refuse the paste. Plain byte steps are enough: second bytes in the Windows
    // double-byte code pages lie above the control range.
    for (char c : text) {
        if (c == 0) {
            break;
        }
        if (IsControlCharacter(static_cast<unsigned char>(c))) {
            return true;
        }
    }
    return false;
}

// WM_PASTE with a filter: 1 refuses the paste.
std::int64_t FilterPaste(PasteFilter filter) {
    // Answered before the clipboard is opened, so password fields refuse a paste whatever the
    // clipboard holds and even when it cannot be opened.
    if (filter == PasteFilter::kNever) {
        return 1;
    }
    std::string text;
    bool shortOfMemory = false;
    if (!ClipboardText(&text, &shortOfMemory)) {
        return 0;
    }
    // The text is there but could not be copied for checking, so the paste is refused. Without any
    // text, above, the answer is 0 and the edit handles the message as usual.
    if (shortOfMemory) {
        return 1;
    }
    // The sense turns round here: the filters answer true for a text that may go in, while a
    // message answer of 1 keeps it out.
    return PasteTextPasses(filter, text) ? 0 : 1;
}

std::int64_t FilterChar(CharFilter filter, WPARAM wParam) {
    return CharPasses(filter, static_cast<std::uint32_t>(wParam)) ? 0 : 1;
}

// --- The job-merge folder.

std::u16string ReadIniText(SettingsContext* context, LPCWSTR key, LPCWSTR fallback) {
    // Answers an empty string when memory is short, not the fallback. The fallback comes from
    // GetPrivateProfileStringW when the section, named after the printer, or the key is missing; a
    // longer value is cut to 260 characters.
    TextBuffer value(kPathChars);
    if (!value) {
        return {};
    }
    std::u16string section(reinterpret_cast<const char16_t*>(ContextPrinterName(context)));
    std::u16string ini(reinterpret_cast<const char16_t*>(ContextIniPath(context)));
    GetPrivateProfileStringW(section.c_str(), key, fallback, value.get(), static_cast<DWORD>(value.chars()),
                             ini.c_str());
    return std::u16string(value.view());
}

// The folder as the INI gives it: "<OSDRIVE>" the Windows directory's drive, "<OS>" the Windows
// directory, otherwise as it stands.
std::u16string ExpandMergeFolder(std::u16string folder) {
    static constexpr std::u16string_view kDrive = u"<OSDRIVE>";
    static constexpr std::u16string_view kWindows = u"<OS>";
    WCHAR windows[kPathChars] = {};
    // With too small a buffer the call answers the size it needs instead of the length written.
    // Such an answer is not below the array's size, and the directory is then taken as empty.
    const UINT length = GetWindowsDirectoryW(windows, static_cast<UINT>(std::size(windows)));
    const std::u16string directory(reinterpret_cast<const char16_t*>(windows),
                                   length < std::size(windows) ? length : 0);
    // Only a placeholder at the very start is replaced. With Windows in C:\Windows,
    // <OSDRIVE>\Merge becomes C:\Merge and <OS>\Temp\Vmp becomes C:\Windows\Temp\Vmp. Neither
    // placeholder is the beginning of the other, so the order of the two tests does not matter.
    if (folder.starts_with(kDrive)) {
        return directory.substr(0, 2) + folder.substr(kDrive.size());
    }
    if (folder.starts_with(kWindows)) {
        return directory + folder.substr(kWindows.size());
    }
    return folder;
}

// --- Page work.

// The password control of the print type.
std::int16_t PasswordControlOf(std::uint64_t printType) {
    // The default covers kPrintAndSave and also each print type without a case of its own, so
    // callers get a control id for any value and need no check.
    switch (printType) {
    case kLockedPrint:
        return kJobPasswordEdit;
    case kStoredPrint:
        return kStoredPasswordEdit;
    case kSavePrint:
        return kSavePasswordEdit;
    default:
        return kPrintSavePasswordEdit;
    }
}

// Evaluates the rules of the page's OK button; true when they refuse.
bool OkRulesRefuse(SettingsContext* context, const PageRecord* page) {
    // A page without an OK control has no rules to refuse with and answers false. An answer of 1
    // from ControlValueChanged is the refusal.
    ControlRecord* ok = FindControlById(context, Mutable(page), IDOK);
    return ok && ControlValueChanged(context, Mutable(page), ok, 0, 0) == 1;
}

// Asks for the secret a second time in the sub-dialog and compares. 0 when the entries agree;
// otherwise the first entry is emptied and focused and 1 answered (after the message when they
// differ). The second entry is emptied either way, so no copy of the secret stays behind.
std::int64_t ConfirmSecret(SettingsContext* context, const PageRecord* page, std::int16_t firstEdit,
                           std::u16string_view first, std::int16_t secondEdit, std::int16_t dialog,
                           std::uint16_t differMessage, std::size_t chars) {
    // Allocated before the dialog opens, so a lack of memory shows before the user has typed
    // anything. This exit leaves the first entry as it is.
    TextBuffer second(chars);
    if (!second) {
        return 1;
    }
    // Both places that can hold a second entry, the edit's setting and the map, are cleared first,
    // so the comparison sees only what is typed this time.
    EmptyText(context, secondEdit);
    ForgetSecondEntry(context);
    const INT_PTR answer = OpenPageSubDialog(context, kSubDialogModal, dialog, Owner(page));
    bool agreed = false;
    if (answer == IDOK) {
        // Read after the dialog has closed, from the edit's setting or from the text kept at its
        // OK. The comparison is exact, upper and lower case included. Leaving the dialog without
        // OK skips this and shows no message, but still ends in emptying the first entry.
        ReadSecondEntry(context, secondEdit, second);
        agreed = second.view() == first;
        if (!agreed) {
            ShowMessageStr(context, Owner(page), differMessage);
        }
    }
    EmptyText(context, secondEdit);
    ForgetSecondEntry(context);
    if (agreed) {
        return 0;
    }
    // The caller's view of the first entry points into its own buffer, so emptying the setting
    // here does not disturb it.
    EmptyAndFocus(context, page, firstEdit);
    return 1;
}

// OK of the print-type dialog: the password confirmed, the job-merge name checked, the character
// set of the job names kept.
std::int64_t PrintTypeOk(SettingsContext* context, const PageRecord* page) {
    // The checks run in a fixed order: rules, second password entry, merge name, and last the
    // character set. Each refusal returns 1 at once, so the character set is left alone unless all
    // the checks before it passed.
    const std::uint64_t printType = GetItemValue(context, FieldId::vdmPrnMethod);
    // The rules of the OK button and the second entry are run here only when the password was
    // edited. A password left as it was is not asked for again.
    if (ChangeFlags(context) & kJobPasswordEdited) {
        if (OkRulesRefuse(context, page)) {
            return 1;
        }
        const std::int16_t edit = PasswordControlOf(printType);
        TextBuffer password(kJobPasswordChars);
        if (!password) {
            return 1;
        }
        ReadText(context, edit, password);
        if (!password.view().empty() &&
            ConfirmSecret(context, page, edit, password.view(), kSecondPasswordEdit, kPasswordInputPage,
                          kMessagePasswordsDiffer, kJobPasswordChars) != 0) {
            return 1;
        }
        // Reached only when the rules passed and the password was confirmed or is empty. After a
        // refusal the flag stays set, so the next OK checks again.
        ClearChangeFlags(context, kJobPasswordEdited);
    }
    if (printType == kMergePrint) {
        TextBuffer name(kPathChars);
        if (!name) {
            return 1;
        }
        ReadText(context, kMergeNameEdit, name);
        const std::u16string merge(name.view());
        // An empty merge name is accepted here without any check.
        if (!merge.empty()) {
            std::uint16_t message = 0;
            // The characters are checked before the path is built. As backslash, slash and colon
            // are among those refused, a name that passes cannot lead out of the merge folder.
            if (MergeNameRefused(merge)) {
                message = kMessageMergeNameInvalid;
            } else {
                // With the folder C:\Windows\Temp\Vmp, the name report and the extension vmp this
                // is C:\Windows\Temp\Vmp\report.vmp. The dot is added here, so the extension comes
                // from the INI without one.
                const std::u16string full =
                    JobMergeFolder(context) + u"\\" + merge + u"." + JobMergeExtension(context);
                if (FileExistsAnsi(full.c_str())) {
                    message = kMessageMergeFileExists;
                }
            }
            if (message != 0) {
                ShowMessageStr(context, Owner(page), message);
                Focus(page, kMergeNameEdit);
                return 1;
            }
        }
    }
    // The job-name edits that belong to the chosen print type; for a type without a case the list
    // stays empty and the character set is not touched.
    std::vector<std::int16_t> names;
    switch (printType) {
    case kStoredPrint:
        names = {kOwnerEdit, kDocumentEdit};
        break;
    case kMergePrint:
        names = {kMergeNameEdit};
        break;
    case kHoldPrint:
        names = {kSaveJobNameEdit};
        break;
    case kSavePrint:
        names = {kPrintSaveJobNameEdit};
        break;
    case kPrintAndSave:
        names = {kHoldJobNameEdit};
        break;
    default:
        break;
    }
    for (std::int16_t id : names) {
        TextBuffer text(kPathChars);
        // One text that is not empty is enough. With two names filled in, as stored print allows,
        // the same field is set twice. Too little memory makes ReadText answer false, and the name
        // is passed over without refusing the OK.
        if (ReadText(context, id, text) && !text.view().empty()) {
            SetTextCharsetField(context, FieldId::vdmCharSet);
        }
    }
    return 0;
}

std::int64_t PrintTypeMessage(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                              std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    // A null control marks a message of the dialog itself; the messages of its controls come with
    // their record.
    if (!control) {
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            return PrintTypeOk(context, page);
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            // Without this an edit that was cancelled would still count as one, and a later OK
            // would ask for the second entry.
            ClearChangeFlags(context, kJobPasswordEdited);
        }
        return 0;
    }
    const std::int16_t id = control->controlId;
    if (message == WM_CHAR && (id == kOwnerEdit || id == kMergeNameEdit || IsOneOf(id, kJobNameEdits))) {
        return FilterChar(CharFilter::kNoQuote, wParam);
    }
    if (message == WM_PASTE) {
        if (id == kUserIdEdit) {
            return FilterPaste(PasteFilter::kUserId);
        }
        if (IsOneOf(id, kPasswordEdits)) {
            return FilterPaste(PasteFilter::kNever);
        }
        if (id == kOwnerEdit) {
            return FilterPaste(PasteFilter::kOwner);
        }
        if (IsOneOf(id, kJobNameEdits)) {
            return FilterPaste(PasteFilter::kJobName);
        }
        if (id == kMergeNameEdit) {
            return FilterPaste(PasteFilter::kMergeName);
        }
        return 0;
    }
    // EN_UPDATE and EN_CHANGE both arrive for one keystroke. The value is read at each, and
    // raising the flag a second time changes nothing.
    if (message == WM_COMMAND && static_cast<std::int16_t>(LOWORD(wParam)) == id &&
        IsOneOf(id, kPasswordEdits) && (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == EN_UPDATE)) {
        // The window's text has to be in the setting before the test below, which asks whether the
        // setting has changed. An edit without a field, or one that is disabled, does not raise
        // the flag.
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        if (control->field && IsFieldChangedForRefresh(context, DescriptorFieldId(control->field)) &&
            IsEnabled(control)) {
            RaiseChangeFlags(context, kJobPasswordEdited);
        }
        return 1;
    }
    return 0;
}

// The focus request of the rule engine: the control the alert is about takes the focus.
std::int64_t FocusRequest(SettingsContext* context, const PageRecord* page, WPARAM wParam) {
    if (page->pageId == kPrintTypePage) {
        std::uint16_t text = 0;
        std::uint16_t caption = 0;
        // The low word is the alert's number and text receives the message id it stands for. A
        // number that is not found takes the same way as a user id alert: the user id gets the
        // focus.
        const bool alert = FindAlertMessage(context, LOWORD(wParam), &text, &caption) != 0;
        if (alert &&
            std::find(std::begin(kUserIdAlerts), std::end(kUserIdAlerts), text) == std::end(kUserIdAlerts)) {
            const std::int16_t edit = PasswordControlOf(GetItemValue(context, FieldId::vdmPrnMethod));
            // The password is emptied as well as focused, whereas the user id below keeps its
            // text.
            EmptyAndFocus(context, page, edit);
        } else {
            Focus(page, kUserIdEdit);
        }
    } else if (page->pageId == kAuthenticationPage) {
        if (wParam == kAlertFocusUser) {
            Focus(page, kAuthUserEdit);
        } else if (wParam == kAlertFocusPassword) {
            Focus(page, kAuthPasswordEdit);
        }
    }
    // Answers 1 for any page, also for those where the request moves no focus.
    return 1;
}

// Writes the 32-bit value to printer data, or deletes the value when it is 0. The system error,
// 0 on success (a value already absent counts as deleted).
DWORD WriteOrDeleteValue(SettingsContext* context, LPCWSTR name, std::uint32_t value) {
    HANDLE printer = ContextPrinterHandle(context);
    if (value != 0) {
        // The spooler call takes a pointer to bytes that are not const, hence the local copy. Its
        // size, four bytes, is what REG_DWORD requires.
        DWORD data = value;
        return SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<LPBYTE>(&data), sizeof data);
    }
    const DWORD result = DeletePrinterDataW(printer, name);
    // Deleting is repeatable: writing 0 twice finds nothing to delete the second time, and that
    // still counts as success.
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

// A failed write shows the system's text and keeps the dialog open.
bool WriteFailed(SettingsContext* context, const PageRecord* page, DWORD error) {
    if (error == ERROR_SUCCESS) {
        return false;
    }
    ShowSystemError(context, error, Owner(page));
    return true;
}

std::int64_t HiddenFunctionOk(SettingsContext* context, const PageRecord* page) {
    // The two values are written one after the other, with no undo. If the second write fails, the
    // first stays written and the dialog stays open; another OK writes both again.
    const auto vmf = static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmHidden2Func3));
    if (WriteFailed(context, page, WriteOrDeleteValue(context, u"VMFSave", vmf))) {
        return 1;
    }
    const auto vdf = static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmHidden2Func4));
    if (WriteFailed(context, page, WriteOrDeleteValue(context, u"VDFSave", vdf))) {
        return 1;
    }
    // The disk-limit dialog comes after both writes. Leaving it without OK keeps this dialog open
    // with its controls refreshed, but VMFSave and VDFSave have been written by then.
    if (GetItemValue(context, FieldId::vdmHidden2Func5) != 0 &&
        OpenPageSubDialog(context, kSubDialogModal, kDiskLimitPage, Owner(page)) != IDOK) {
        RefreshPageControls(context, Mutable(page), 1);
        return 1;
    }
    return 0;
}

std::int64_t DiskLimitMessage(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                              std::uint32_t message, WPARAM wParam) {
    if (control) {
        // Pastes into the limit edit are refused outright, whatever the clipboard holds.
        return message == WM_PASTE && control->controlId == kDiskLimitEdit ? 1 : 0;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) {
        return 0;
    }
    const auto limit = static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmDiskSpace));
    // The cast to a signed 32-bit number makes a stored 0xFFFFFFFF read as -1. That value is not
    // written; the edit takes the focus and the dialog stays open. A limit of 0 is written as 0,
    // unlike in WriteOrDeleteValue.
    if (limit == -1) {
        Focus(page, kDiskLimitEdit);
        return 1;
    }
    DWORD data = static_cast<std::uint32_t>(limit);
    const DWORD error = SetPrinterDataW(ContextPrinterHandle(context), u"DiskLimit", REG_DWORD,
                                        reinterpret_cast<LPBYTE>(&data), sizeof data);
    return WriteFailed(context, page, error) ? 1 : 0;
}

// The text cut so that its 8-bit form fits in the version's bytes (with the terminator), never
// within a double-byte character.
std::u16string CutToVersionBytes(std::u16string text) {
    // Drops one character at a time from the end and measures again. 1.2.3.4.5 takes nine bytes,
    // so the last 5 goes and eight bytes remain; five double-byte characters take ten bytes and
    // are cut to four.
    while (!text.empty()) {
        const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                              0, nullptr, nullptr);
        if (bytes >= 0 && static_cast<std::size_t>(bytes) < kVersionBytes) {
            break;
        }
        text.pop_back();
    }
    return text;
}

std::u16string DriverVersionText(SettingsContext* context) {
    // One character longer than the version's bytes, so up to nine characters are read and the cut
    // to eight bytes happens in CutToVersionBytes.
    WCHAR text[kVersionBytes + 1] = {};
    GetFieldText(context, FieldId::wdmDriverVersion, text, std::size(text));
    return CutToVersionBytes(reinterpret_cast<const char16_t*>(text));
}

std::int64_t VersionMessage(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                            std::uint32_t message, WPARAM wParam) {
    // With DummyVersion in the common section of the model INI, the dialog shows that text in
    // place of the driver version. The real text waits in Saved() and OK puts it back.
    if (!control && message == WM_INITDIALOG) {
        WCHAR dummy[kVersionBytes] = {};
        std::u16string ini(reinterpret_cast<const char16_t*>(ContextModelIniPath(context)));
        GetPrivateProfileStringW(u"common", u"DummyVersion", u"", dummy, static_cast<DWORD>(std::size(dummy)),
                                 ini.c_str());
        // Held over the field calls below. Nothing they set off may come back into a locked part
        // of this function, because the mutex cannot be taken twice by one thread.
        std::lock_guard guard(Saved().lock);
        if (dummy[0] != 0) {
            // Has to run before SetFieldText: afterwards the field holds the dummy text, and the
            // real version could no longer be read from it.
            Saved().texts[context] = DriverVersionText(context);
            SetFieldText(context, FieldId::wdmDriverVersion,
                         CutToVersionBytes(reinterpret_cast<const char16_t*>(dummy)).c_str());
        } else {
            // Without a dummy version the field is left alone, so an entry left from earlier must
            // go; otherwise OK would write it into the field.
            Saved().texts.erase(context);
        }
        return 0;
    }
    if (!control && message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        std::lock_guard guard(Saved().lock);
        auto saved = Saved().texts.find(context);
        // No entry means that the field was not replaced when the dialog opened, and there is
        // nothing to put back.
        if (saved != Saved().texts.end()) {
            SetFieldText(context, FieldId::wdmDriverVersion, saved->second.c_str());
            Saved().texts.erase(saved);
        }
        return 0;
    }
    if (control && page->pageId == kVersion2Page && message == WM_PAINT &&
        control->controlId == kVersionStatusList && control->window) {
        // The status list has no summary rows: the summary shows its own text, with the escaped line
        // breaks made line breaks in a multi-line control.
        BuildSettingsSummary(context, page, control);
    }
    return 0;
}

std::int64_t PresetBasicMessage(SettingsContext* context, const PageRecord* page,
                                const ControlRecord* control, std::uint32_t message, WPARAM wParam,
                                LPARAM lParam) {
    if (!control || message != WM_COMMAND ||
        static_cast<std::int16_t>(LOWORD(wParam)) != control->controlId ||
        HIWORD(wParam) != kNotifySelectionChange || !IsOneOf(control->controlId, kPresetBasicLists)) {
        return 0;
    }
    // The value is stored before the refresh below, so that the controls are redrawn from the new
    // selection. As the command has then been dealt with, the answer is 1.
    ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
    if (page->window) {
        if (HWND sheet = GetParent(page->window)) {
            // PSM_CHANGED marks the page as changed, and the property sheet enables its Apply
            // button.
            SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page->window), 0);
        }
    }
    RefreshPageControls(context, Mutable(page), 1);
    return 1;
}

std::int64_t FinishMessage(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                           std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!control || message != WM_COMMAND || control->controlId != kFinishDefaultsButton ||
        static_cast<std::int16_t>(LOWORD(wParam)) != control->controlId) {
        return 0;
    }
    // Runs first, so that the staple and punch tests below see the settings as the button leaves
    // them.
    ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
    if (IsDefaultLocked(context)) {
        // Only a function that is switched on gets its type evaluated again; with staple or punch
        // off its type is left as it is.
        if (GetItemValue(context, FieldId::vdmFuncSelectStaple) != 0) {
            EvalNodeDefaultOf(context, FieldId::vdmStapleType);
        }
        if (GetItemValue(context, FieldId::vdmFuncSelectPunch) != 0) {
            EvalNodeDefaultOf(context, FieldId::vdmPunchType);
        }
    }
    return 1;
}

std::int64_t DeviceInfoMessage(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                               std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!control) {
        return 0;
    }
    const std::int16_t id = control->controlId;
    const bool ownCommand = message == WM_COMMAND && static_cast<std::int16_t>(LOWORD(wParam)) == id;
    if (id == kOptionButton) {
        // The event is sent only for the button's own command, because the test before it ends the
        // expression for other messages. An answer of 0 leads to the work byte and the message
        // box; with any other answer the command goes on to its usual handling.
        if (ownCommand && SendDeviceInfoQueryEvent(context, nullptr) == 0) {
            SetContextWorkByte(context, FieldId::vdmBiDirect, 1);
            ShowBidiMessage(context, Owner(page));
            return 1;
        }
        return 0;
    }
    if (id == kVersionButton) {
        if (ownCommand) {
            StartBidiQuery(context, Owner(page));
            JobCredentialExchangeIfEnabled(context, JobCredentialItems::kUserCode);
        }
        return 0;
    }
    if (id == kPrintAreaList) {
        if (ownCommand && HIWORD(wParam) == kNotifySelectionChange && control->window) {
            const LRESULT row = SendMessageW(control->window, CB_GETCURSEL, 0, 0);
            // CB_GETCURSEL answers -1 when nothing is selected; the row's data is then not asked
            // for and no message is shown.
            const LRESULT data = row >= 0 ? SendMessageW(control->window, CB_GETITEMDATA, row, 0) : -1;
            // Works only while the field still holds the former choice, so it has to run before
            // the new one is stored. The 0 returned below lets the command go on. Choosing the
            // same area again shows no message.
            if (row >= 0 && static_cast<std::uint64_t>(data) != FieldGetByItem(context, control)) {
                ShowMessageStr(context, Owner(page), kMessagePrintAreaChanged);
            }
        }
        return 0;
    }
    if (id == kOptionGroup) {
        // The group's message is passed on to each tray label found on the page, so that the
        // labels are drawn again along with the group around them. A model without some of them is
        // served by skipping the null ones.
        for (std::int16_t label : kTrayLabels) {
            if (ControlRecord* tray = FindControlById(context, Mutable(page), label)) {
                PaintTrayLabel(context, Mutable(page), tray, message);
            }
        }
        return 0;
    }
    // The same control id as on the print-type dialog, with the same paste filter.
    if (id == kUserIdEdit) {
        return message == WM_PASTE ? FilterPaste(PasteFilter::kUserId) : 0;
    }
    if (id == kUserCodeButton) {
        if (ownCommand) {
            // The language call has to stand between start and stop of the plug-in.
            StartJobCredentialPlugin(context);
            JobCredentialSetLanguage(context);
            StopJobCredentialPlugin(context);
        }
        return 0;
    }
    if (id == kFitToPaperCheck) {
        // The caption depends on whether the paper is measured in inches, so it is loaded again at
        // each paint and follows a change of paper. An invisible control is passed over.
        if (message == WM_PAINT && control->window && IsWindowVisible(control->window)) {
            WCHAR caption[256] = {};
            ResLoadString(context, UsesInchPaper(context) ? kCaptionFitToPaperInch : kCaptionFitToPaper,
                          caption, std::size(caption), 1);
            SetWindowTextW(control->window, caption);
        }
        return 0;
    }
    (void)lParam;
    return PaintTrayLabel(context, Mutable(page), Mutable(control), message);
}

std::int64_t PrintPostMessage(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                              std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!control) {
        return 0;
    }
    const std::int16_t id = control->controlId;
    // The tray edits have every second id from 2193 to 2209; the ids between them are not tray
    // edits and are left to their usual handling.
    if (id < kFirstPostTrayEdit || id > kLastPostTrayEdit || (id - kFirstPostTrayEdit) % 2 != 0) {
        return 0;
    }
    // Turns the id into a tray number that starts at 1: 2193 gives 1, 2195 gives 2 and 2209 gives
    // 16 / 2 + 1 = 9.
    const int tray = (id - kFirstPostTrayEdit) / 2 + 1;
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        // When the focus moves from one tray edit to another, Windows sends WM_KILLFOCUS to the
        // old edit before WM_SETFOCUS to the new one. The 0 is therefore written first and the new
        // tray's number stands at the end.
        SetItemValue(context, FieldId::wdmPrintPostTrayNo, message == WM_SETFOCUS ? tray : 0);
        RefreshPageControls(context, Mutable(page), 0);
        return 0;
    }
    if (message == WM_COMMAND && static_cast<std::int16_t>(LOWORD(wParam)) == id &&
        HIWORD(wParam) == EN_CHANGE) {
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        // Comes after the read, so that the output tray controls are refreshed with the number
        // just typed.
        RefreshOutputTrayControls(context);
        return 1;
    }
    return 0;
}

// Whether the check box shows another state than its field holds.
bool CheckDiffersFromField(SettingsContext* context, const ControlRecord* control) {
    if (!control->window) {
        return false;
    }
    const bool checked = SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const std::uint64_t value = FieldGetByItem(context, control);
    // A field value other than 0 and 1 counts as agreeing with either state of the box, so it is
    // not overwritten here.
    return (checked && value == 0) || (!checked && value == 1);
}

// Apply of the advanced page while the network key was edited: its page rules, then the key
// asked for a second time.
std::int64_t AdvancedApply(SettingsContext* context, const PageRecord* page) {
    HWND window = Owner(page);
    // The common way out for a refused Apply. A property sheet takes the answer from
    // DWLP_MSGRESULT and looks there only when the message counts as handled, hence the 1.
    // PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open on the page that is showing.
    const auto refuse = [&]() {
        RefreshPageControls(context, Mutable(page), 1);
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
        return std::int64_t{1};
    };
    if (!ValidatePageRules(context, Mutable(page))) {
        return refuse();
    }
    // Set once the rules have passed, for the exits below that accept. A later refuse() writes its
    // own result over it.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
    TextBuffer key(kNetworkKeyChars);
    if (!key) {
        return refuse();
    }
    ReadText(context, kNetworkKeyEdit, key);
    // The key is confirmed only with both authentication modes on. With either one off, or with an
    // empty key, Apply goes ahead and the flag is cleared.
    const bool modes = GetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode) != 0 &&
                       GetItemValue(context, FieldId::vdmPrnFuncAuthenticationSecureMode) != 0;
    if (!modes || key.view().empty()) {
        ClearChangeFlags(context, kNetworkKeyEdited);
        return 0;
    }
    // Taken before the sub-dialog opens, which is a page with an id of its own.
    const bool current = ContextCurrentPageId(context) == kAdvancedPage;
    TextBuffer second(kNetworkKeyChars);
    if (!second) {
        return refuse();
    }
    // The same steps as in ConfirmSecret, written out here because a refusal must also set the
    // sheet's result and because the focus may move only when this page is the current one.
    EmptyText(context, kSecondKeyEdit);
    ForgetSecondEntry(context);
    bool agreed = false;
    if (OpenPageSubDialog(context, kSubDialogModal, kNetworkKeyPage, window) == IDOK) {
        ReadSecondEntry(context, kSecondKeyEdit, second);
        agreed = second.view() == key.view();
        if (!agreed) {
            ShowMessageStr(context, window, kMessageNetworkKeysDiffer);
        }
    }
    EmptyText(context, kSecondKeyEdit);
    ForgetSecondEntry(context);
    if (agreed) {
        ClearChangeFlags(context, kNetworkKeyEdited);
        return 0;
    }
    EmptyText(context, kNetworkKeyEdit);
    // The sheet sends PSN_APPLY to all the pages it has created, so this page may be hidden behind
    // another. The focus is moved only when the page was current.
    if (current) {
        Focus(page, kNetworkKeyEdit);
    }
    return refuse();
}

std::int64_t AdvancedMessage(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                             std::uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (!control) {
        if (message != WM_NOTIFY || lParam == 0) {
            return 0;
        }
        // Runs for each notification of the sheet, before the code is looked at.
        UpdatePopupTip(context, nullptr, Owner(page), 0, 0);
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == PSN_RESET) {
            ClearChangeFlags(context, kNetworkKeyEdited);
            return 0;
        }
        if (header->code == PSN_APPLY && (ChangeFlags(context) & kNetworkKeyEdited)) {
            return AdvancedApply(context, page);
        }
        return 0;
    }
    const std::int16_t id = control->controlId;
    const bool ownCommand = message == WM_COMMAND && static_cast<std::int16_t>(LOWORD(wParam)) == id;
    if (id == kNetworkKeyEdit) {
        switch (message) {
        case WM_SETFOCUS:
            // Taking the focus is enough, even without a change. With both modes on and a key
            // present, the next Apply then asks for the second entry.
            RaiseChangeFlags(context, kNetworkKeyEdited);
            return 0;
        case WM_CHAR:
            return FilterChar(CharFilter::kPrintable, wParam);
        case WM_PASTE:
            // The key has to be typed; a paste is refused without looking at the clipboard.
            return 1;
        default:
            break;
        }
        if (ownCommand && (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == EN_UPDATE)) {
            ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
            return 1;
        }
    }
    // A command that leaves the box as the field has it needs no read and goes on to its usual
    // handling. When the two differ, the new state is stored at once and the command counts as
    // handled.
    if (ownCommand && CheckDiffersFromField(context, control)) {
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        return 1;
    }
    return 0;
}

// OK of the authentication dialog: the password confirmed, then the data handed to the
// job-credential plug-in.
std::int64_t AuthenticationOk(SettingsContext* context, const PageRecord* page) {
    // Rules and confirmation come before the plug-in is started, so a refused dialog hands nothing
    // over.
    if (OkRulesRefuse(context, page)) {
        return 1;
    }
    TextBuffer password(kAuthPasswordChars);
    if (!password) {
        return 1;
    }
    ReadText(context, kAuthPasswordEdit, password);
    // The second entry is asked for only with the authentication mode on and a password present.
    // The hand-over below happens in either case.
    if (GetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode) != 0 && !password.view().empty() &&
        ConfirmSecret(context, page, kAuthPasswordEdit, password.view(), kSecondAuthPasswordEdit,
                      kAuthPasswordPage, kMessageAuthPasswordsDiffer, kAuthPasswordChars) != 0) {
        return 1;
    }
    // Bit 1 stands for the user name and bit 2 for the password; the mask 3 asks about both.
    const std::uint32_t present = TextItemsPresent(context, 3);
    // Paired with StopJobCredentialPlugin at the end. No path between the two returns early, and
    // one added there would have to stop the plug-in first.
    StartJobCredentialPlugin(context);
    if (present & 1) {
        RequestJobCredentialSend(context, JobCredentialItems::kAuthUserName);
        SetAuthTextCharsets(context, 1);
    } else {
        CallJobCredentialInterface(context, 9);
        SetFieldText(context, FieldId::wdmAuthenticationUserName, u"");
    }
    if (present & 2) {
        RequestJobCredentialSend(context, JobCredentialItems::kAuthPassword);
        SetAuthTextCharsets(context, 2);
    } else {
        // Emptied before the request, the other way round from a password that is present: the
        // field is already empty when the send is asked for.
        SetFieldText(context, FieldId::wdmAuthenticationPassword, u"");
        RequestJobCredentialSend(context, JobCredentialItems::kAuthPassword);
    }
    StopJobCredentialPlugin(context);
    return 0;
}

std::int64_t AuthenticationMessage(SettingsContext* context, const PageRecord* page,
                                   const ControlRecord* control, std::uint32_t message, WPARAM wParam) {
    if (!control) {
        return message == WM_COMMAND && LOWORD(wParam) == IDOK ? AuthenticationOk(context, page) : 0;
    }
    const std::int16_t id = control->controlId;
    if (message == WM_CHAR && id == kAuthUserEdit) {
        return FilterChar(CharFilter::kUserText, wParam);
    }
    if (message == WM_CHAR && id == kAuthPasswordEdit) {
        return FilterChar(CharFilter::kPassword, wParam);
    }
    if (message == WM_PASTE && id == kAuthUserEdit) {
        return FilterPaste(PasteFilter::kAuthUser);
    }
    if (message == WM_PASTE && id == kAuthPasswordEdit) {
        return 1;
    }
    return 0;
}

// The password and key entry dialogs: typed characters filtered, the entry kept at OK for the
// comparison.
std::int64_t SecondEntryMessage(SettingsContext* context, const PageRecord* page,
                                const ControlRecord* control, std::uint32_t message, WPARAM wParam,
                                std::int16_t editId, CharFilter filter, std::size_t chars) {
    if (!control) {
        if (message == WM_INITDIALOG) {
            // Must wait for WM_INITDIALOG, since the edit has to exist before it can be masked and
            // limited.
            MaskSecondEntry(page, editId, chars);
        } else if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            // Done at the OK command, while the dialog's window and its edit still exist. The 0
            // returned afterwards lets the dialog close in the usual way.
            CaptureSecondEntry(context, page, editId, chars);
        }
        return 0;
    }
    return message == WM_CHAR && control->controlId == editId ? FilterChar(filter, wParam) : 0;
}

} // namespace

bool CharPasses(CharFilter filter, std::uint32_t c) {
    switch (filter) {
    case CharFilter::kPrintable:
        // Printable ASCII from space to tilde, and backspace so that typing errors can be
        // corrected. The Ctrl shortcuts that kNoQuote lets through are refused here.
        return (c >= 0x20 && c <= 0x7E) || c == VK_BACK;
    case CharFilter::kUserText:
        return ApiIsAllowedInputChar(static_cast<WCHAR>(c), kInputCharName) != 0;
    case CharFilter::kPassword:
        return ApiIsAllowedInputChar(static_cast<WCHAR>(c), kInputCharText) != 0;
    case CharFilter::kNoQuote:
        return c != '"' && (!IsControlCharacter(c) || IsEditingKey(c));
    }
    return false;
}

bool PasteTextPasses(PasteFilter filter, const std::string& text) {
    switch (filter) {
    case PasteFilter::kUserId:
        // Stops at the eighth byte, the end of the text or a zero byte, whichever comes first.
        // user01 passes; ab-1 fails at the hyphen; an empty text passes.
        for (std::size_t i = 0; i < std::min(kUserIdBytes, text.size()) && text[i] != 0; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (IsDBCSLeadByte(b) || !IsAsciiLetterOrDigit(b)) {
                return false;
            }
        }
        return true;
    case PasteFilter::kAuthUser:
        for (std::size_t i = 0; i < std::min(kAuthUserBytes, text.size()) && text[i] != 0; ++i) {
            const auto b = static_cast<unsigned char>(text[i]);
            // Applies the check that typed characters go through to each pasted byte, so typing
            // and pasting follow one rule. Any double-byte character refuses the paste.
            if (IsDBCSLeadByte(b) || !CharPasses(CharFilter::kUserText, b)) {
                return false;
            }
        }
        return true;
    case PasteFilter::kOwner:
        return QuoteScanPasses(text, kOwnerBytes) && !HoldsControlByte(text);
    case PasteFilter::kJobName:
        return QuoteScanPasses(text, kJobNameBytes) && !HoldsControlByte(text);
    case PasteFilter::kMergeName:
        return QuoteScanPasses(text, kMergeNameBytes) && !HoldsControlByte(text);
    case PasteFilter::kNever:
        return false;
    }
    return false;
}

bool MergeNameRefused(const std::u16string& name) {
    for (char16_t c : name) {
        // Beyond the characters that Windows itself does not allow in file names, the list also
        // refuses the semicolon and the comma. An empty name is not refused here.
        if (c < 0x20 || std::u16string_view(kMergeNameForbidden).find(c) != std::u16string_view::npos) {
            return true;
        }
    }
    return false;
}

std::u16string JobMergeFolder(SettingsContext* context) {
    // Read from the INI at each call and not kept, so a changed entry takes effect at the next
    // check.
    return ExpandMergeFolder(ReadIniText(context, u"DrvDefJobMergePath", u"<OS>\\Temp\\Vmp"));
}

std::u16string JobMergeExtension(SettingsContext* context) {
    return ReadIniText(context, u"DrvDefJobMergeFileExt", u"vmp");
}

void SetTextCheckAllocationFailureForTests(bool fail) {
    // Holds for the whole process until it is called again with false.
    g_failAllocation = fail;
}

std::int32_t RunTextCheckUiCommand(SettingsContext* context, std::uint16_t command, void* data) {
    if (!context) {
        return 0;
    }
    switch (command) {
    case kCommandVersion: {
        // There may be no current page; Owner then gives a null window and the query still starts.
        const PageRecord* page =
            FindPageById(context, static_cast<std::int16_t>(ContextCurrentPageId(context)));
        StartBidiQuery(context, Owner(page));
        JobCredentialExchangeIfEnabled(context, JobCredentialItems::kUserCode);
        return 1;
    }
    case kCommandCallAlert: {
        PageRecord* page = FindPageById(context, static_cast<std::int16_t>(ContextCurrentPageId(context)));
        // Evaluates the choice rules again for the control of the last command on the current
        // page. If the page, the state, the control or its node is missing, nothing is evaluated,
        // and the command still answers 1.
        const EnginePageState* state = ContextPageState(context);
        ControlRecord* control =
            page && state ? FindControlById(context, page, static_cast<std::int16_t>(state->lastCommandId))
                          : nullptr;
        if (control && control->node) {
            EvaluateChoiceRules(context, page, control->node);
        }
        return 1;
    }
    case kCommandCopyCopies:
        return EngineTextCheckCommand(context, command, data);
    default:
        return 0;
    }
}

std::int64_t HandleTextCheckPageMessage(SettingsContext* context, const PageRecord* page,
                                        const ControlRecord* control, std::uint32_t message,
                                        std::uint64_t wparam, std::int64_t lparam, void*) {
    if (!context || !page) {
        return 0;
    }
    const auto wParam = static_cast<WPARAM>(wparam);
    const auto lParam = static_cast<LPARAM>(lparam);
    // Looked at before the switch by page, so that FocusRequest answers it for all pages,
    // including those without a case below.
    if (message == kTextCheckFocusRequest) {
        return FocusRequest(context, page, wParam);
    }
    // Does not return: the page's own WM_INITDIALOG work still follows, with the controls already
    // bound.
    if (message == WM_INITDIALOG && !control) {
        BindTextControls(context, page);
    }
    switch (page->pageId) {
    case kPresetPage:
    case kBasicPage:
        return PresetBasicMessage(context, page, control, message, wParam, lParam);
    case kFinishPage:
        return FinishMessage(context, page, control, message, wParam, lParam);
    case kDeviceInfoPage:
        return DeviceInfoMessage(context, page, control, message, wParam, lParam);
    case kPrintPostPage:
        return PrintPostMessage(context, page, control, message, wParam, lParam);
    case kPrintTypePage:
        return PrintTypeMessage(context, page, control, message, wParam, lParam);
    case kVersionPage:
    case kVersion2Page:
        return VersionMessage(context, page, control, message, wParam);
    case kUserCodePage:
        if (!control && message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            // Only a No in the confirmation dialog keeps the OK from going on; any other answer,
            // cancelling included, lets it through.
            return OpenPageSubDialog(context, kSubDialogModal, kUserCodeConfirmPage, Owner(page)) == IDNO ? 1
                                                                                                          : 0;
        }
        return 0;
    case kHiddenFunctionPage:
        return !control && message == WM_COMMAND && LOWORD(wParam) == IDOK ? HiddenFunctionOk(context, page)
                                                                           : 0;
    case kDiskLimitPage:
        return DiskLimitMessage(context, page, control, message, wParam);
    case kAdvancedPage:
        return AdvancedMessage(context, page, control, message, wParam, lParam);
    case kAuthPasswordPage:
        return SecondEntryMessage(context, page, control, message, wParam, kSecondAuthPasswordEdit,
                                  CharFilter::kPassword, kAuthPasswordChars);
    case kNetworkKeyPage:
        return SecondEntryMessage(context, page, control, message, wParam, kSecondKeyEdit,
                                  CharFilter::kPrintable, kNetworkKeyChars);
    case kAuthenticationPage:
        return AuthenticationMessage(context, page, control, message, wParam);
    default:
        return 0;
    }
}

std::int32_t HandleTextCheckPageEvent(SettingsContext* context, FeatureEvent event, void* argument,
                                      void* data) {
    if (!context) {
        return 0;
    }
    // Of the events, only the control gesture is handled here; the engine's part of the module
    // answers the others.
    if (event != FeatureEvent::kControlGesture) {
        return EngineTextCheckEvent(context, event, argument, data);
    }
    const auto* record = static_cast<const PageControlEvent*>(argument);
    // The dialog opens only while this work byte is 1. The gesture itself is answered with 1
    // either way.
    if (GetContextWorkByte(context, FieldId::vdmCallSrc) == 1) {
        HWND owner = record && record->page ? record->page->window : nullptr;
        OpenPageSubDialog(context, kSubDialogModal, kHiddenFunctionPage, owner);
        // Tested after the dialog has closed. The current page's sheet is then told of a change,
        // which enables its Apply button; without a page window or a sheet nothing is sent.
        if (SheetApplied(context) == 1) {
            const PageRecord* current =
                FindPageById(context, static_cast<std::int16_t>(ContextCurrentPageId(context)));
            if (current && current->window) {
                if (HWND sheet = GetParent(current->window)) {
                    SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(current->window), 0);
                }
            }
        }
    }
    return 1;
}

} // namespace gryn::ui
