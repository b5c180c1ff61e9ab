// The messages of the user-interface library outside the sheets' own controls: message boxes
// whose text is a string of the UI resource library framed by a prefix and a suffix and filled
// with one text or up to eight numbers, the modeless wait dialog, and the system's text for an
// error code.
//
// A message format comes from the resource library (and may carry item-value texts appended to
// it); it is filled by FormatMessageText, which fills only the arguments supplied. A text
// inserted (a file path, a name) is an argument and is never read as a format.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct SettingsContext;

namespace gryn::ui {

// Insertion kinds of a request.
inline constexpr std::int16_t kMessageInsertNone = 0;
inline constexpr std::int16_t kMessageInsertText = 1;
inline constexpr std::int16_t kMessageInsertNumbers = 2;
// The most numbers a format is filled with; a request with more shows only the first.
inline constexpr std::uint16_t kMessageMaxNumbers = 8;
// Message-box style bits the library uses.
inline constexpr std::uint16_t kMessageStyleOkCancel = 1;
inline constexpr std::uint16_t kMessageStyleWarning = 48;
// The wait dialog's template and its text control in the UI resource library.
inline constexpr std::uint16_t kWaitDialogTemplate = 4006;
inline constexpr int kWaitDialogTextControl = 5005;

// A message as its caller asks for it.
struct MessageRequest {
    std::uint16_t messageId;  // string id of the format
    std::uint16_t captionId;  // string id of the caption; 0: the printer's name
    std::uint16_t style;      // message-box style bits (buttons, icon)
    std::uint16_t extraStyle; // more style bits, combined with style by OR
    LPCWSTR prefix;           // shown first, then two line breaks; null: none
    std::int16_t insertionKind;
    std::uint16_t numberCount; // kind 2: how many numbers
    const void* insertion;     // kind 1: the text (LPCWSTR); kind 2: the 16-bit numbers
    LPCWSTR suffix;            // framed by two line breaks before and after; null: none
};

// One argument of a format: a text, or a number widened from 16 bits.
struct MessageArgument {
    bool isText;
    std::u16string_view text;
    std::uint32_t number;
};

// Fills the format with the arguments, in order: each conversion ("%s", "%d", "%u", "%x", with
// flags '-' and '0', a width, a precision and the size letters 'h', 'l' taken) takes the next
// argument, a text as text and a number in the conversion's base (a text given to a number
// conversion is inserted as text, a number given to "%s" as a decimal); "%%" is '%'. A
// conversion with no argument left, and any '%' sequence that is not a conversion of this list
// ("%n", "%p", ...), stays in the text as written. Never reads beyond the arguments supplied. The
// result is cut to the capacity and terminated; answers its length (0 for a null buffer or a
// capacity of 0).
std::size_t FormatMessageText(LPWSTR out, std::size_t capacity, std::u16string_view format,
                              const MessageArgument* arguments, std::size_t count);

// Shows the message box of the request and answers its button; 0 (nothing shown) for a null
// request, an insertion pointer with kind 0, kind 2 with a count of 0, or memory running out.
// The caption is the caption id's string, else the context's printer name; the message is the
// prefix and two line breaks (when there is a prefix), the format filled with the insertion
// (without an insertion pointer, or of another kind, the format unchanged), then two line breaks,
// the suffix and two line breaks (when there is a suffix).
int ShowMessage(SettingsContext* context, const MessageRequest* request, HWND owner);
// ShowMessage with the warning style (48) and the extra style, no caption id and no insertion;
// a null owner means the active window.
int ShowWarningMessage(SettingsContext* context, HWND owner, std::uint16_t messageId,
                       std::uint16_t extraStyle);
// ShowWarningMessage with extra style 0 / 1 (OK and Cancel).
int ShowMessageStr(SettingsContext* context, HWND owner, std::uint16_t messageId);
int ShowMessageStrAlt(SettingsContext* context, HWND owner, std::uint16_t messageId);
// The warning box with the format filled with the text (a null owner: the active window).
int ShowMessageText(SettingsContext* context, HWND owner, std::uint16_t messageId, LPCWSTR text);
// The box with the given style bits and the format unchanged (a null owner: the active window).
int ShowMessageNum(SettingsContext* context, HWND owner, std::uint16_t messageId, std::uint16_t style,
                   std::uint16_t extraStyle);

// The modeless wait dialog (the resource library's template 4006, owned by the active window):
// the message id's string goes into the context's text buffer and into the dialog's text control
// 5005, the printer's name into its title. Its window; null when the dialog cannot be made.
HWND ShowWaitDialog(SettingsContext* context, HWND ignored, std::uint16_t messageId);
// Destroys the wait dialog; the result of the destruction.
BOOL CloseWaitDialog(HWND ignored, HWND dialog);

// Shows the system's text for the error code, when the system has one, in a warning box with the
// printer's name as caption. Answers 1 either way.
int ShowSystemError(SettingsContext* context, DWORD errorCode, HWND owner);

} // namespace gryn::ui
