// Message boxes, the wait dialog and the system's error texts of the user-interface library.
#include "contexts/message_boxes.h"

#include "platform/winbase.h"
#include "platform/winresource.h"
#include "settings/engine/ui.h"
#include "ui/winuser.h"

#include <cstring>
#include <string>

namespace gryn::ui {

namespace {

// Characters of the caption and of the format, with the terminator.
constexpr std::size_t kCaptionChars = 261;
// Caps the loaded format at 1024 characters and the terminator, however large the work buffers
// are.
constexpr std::size_t kFormatChars = 1025;
// A line break and the two that frame the prefix and the suffix.
constexpr char16_t kLineBreaks[] = u"\r\n\r\n";
// Counts the characters of kLineBreaks without the terminator and feeds the buffer size in
// ShowMessage, so it must change together with that string.
constexpr std::size_t kLineBreakChars = 4;

// Appends to a terminated buffer, cutting at its capacity.
class TextWriter {
  public:
    // The capacity must be at least 1: one place is set aside for the terminator, and 0 would wrap
    // round to a huge limit. The buffer is borrowed and must outlive the writer.
    TextWriter(LPWSTR buffer, std::size_t capacity) : buffer_(buffer), limit_(capacity - 1) {
        buffer_[0] = 0;
    }
    void Put(char16_t c) {
        // The terminator is renewed after each character, so the buffer is a valid string at any
        // moment; characters beyond the limit are dropped without a sign.
        if (length_ < limit_) {
            buffer_[length_++] = c;
            buffer_[length_] = 0;
        }
    }
    void Put(std::u16string_view text) {
        for (char16_t c : text) {
            Put(c);
        }
    }
    void Repeat(char16_t c, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            Put(c);
        }
    }
    // Counts the characters stored, not those offered, so it never exceeds capacity - 1.
    std::size_t Length() const { return length_; }

  private:
    LPWSTR buffer_;
    std::size_t limit_;
    std::size_t length_ = 0;
};

// A conversion of a format as FormatMessageText reads it.
struct Conversion {
    bool left = false;
    bool zero = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
    char16_t type = 0; // 's', 'S', 'd', 'i', 'u', 'x', 'X'
    // Index just past the type letter, where the caller resumes reading the format.
    std::size_t end = 0;
};

// Widths and precisions beyond this are taken as this: every text is cut to its buffer anyway.
constexpr std::size_t kMaxFieldWidth = 1024;

// Reads digits from *at and leaves *at on the first character that is none; without digits the
// answer is 0 and *at stays put.
std::size_t ReadNumber(std::u16string_view format, std::size_t* at) {
    std::size_t value = 0;
    while (*at < format.size() && format[*at] >= u'0' && format[*at] <= u'9') {
        value = value * 10 + (format[*at] - u'0');
        // Clamping after each digit keeps the next multiplication small, so a digit run of any
        // length cannot overflow, and its remaining digits are still consumed.
        if (value > kMaxFieldWidth) {
            value = kMaxFieldWidth;
        }
        ++*at;
    }
    return value;
}

// The conversion that begins with the '%' at `at`; false when the sequence is none of ours.
bool ParseConversion(std::u16string_view format, std::size_t at, Conversion* conversion) {
    // Reads flags, width, precision, size letters and type in this fixed order. "%-08.3ld" gives
    // left, zero, width 8, precision 3, type 'd' and an end 8 characters after the '%'. On failure
    // the conversion may be partly filled and must not be used.
    std::size_t i = at + 1;
    // The flags '+', ' ' and '#' are accepted so that the sequence still counts as a conversion,
    // but they have no effect on the output.
    while (i < format.size() && std::u16string_view(u"-0+ #").find(format[i]) != std::u16string_view::npos) {
        conversion->left |= format[i] == u'-';
        conversion->zero |= format[i] == u'0';
        ++i;
    }
    conversion->width = ReadNumber(format, &i);
    if (i < format.size() && format[i] == u'.') {
        ++i;
        conversion->hasPrecision = true;
        // A '.' without digits gives precision 0, which cuts a text to nothing.
        conversion->precision = ReadNumber(format, &i);
    }
    for (int sizeLetters = 0;
         i < format.size() && sizeLetters < 2 && (format[i] == u'h' || format[i] == u'l'); ++sizeLetters) {
        ++i;
    }
    if (i >= format.size() || std::u16string_view(u"sSdiuxX").find(format[i]) == std::u16string_view::npos) {
        return false;
    }
    conversion->type = format[i];
    conversion->end = i + 1;
    return true;
}

// The digits of the number in base 10 or 16.
std::u16string Digits(std::uint32_t value, char16_t type) {
    const bool hex = type == u'x' || type == u'X';
    const char16_t* digits = type == u'X' ? u"0123456789ABCDEF" : u"0123456789abcdef";
    const std::uint32_t base = hex ? 16 : 10;
    std::u16string text;
    // The loop runs at least once, so 0 yields "0" and not an empty text. Each remainder goes in
    // front: 255 in base 16 gives 'f', then "ff".
    do {
        text.insert(text.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}

// The argument's own kind decides how it is written, not the letter in the format, so a mismatch
// between the two cannot make a number be taken for a pointer.
void WriteArgument(TextWriter& writer, const Conversion& c, const MessageArgument& argument) {
    std::u16string text;
    bool number = false;
    if (argument.isText) {
        text = std::u16string(argument.text);
        // Precision has two meanings: for a text it is the most characters kept, for a number the
        // fewest digits shown.
        if (c.hasPrecision && text.size() > c.precision) {
            text.resize(c.precision);
        }
    } else {
        const char16_t type = (c.type == u's' || c.type == u'S') ? u'u' : c.type;
        text = Digits(argument.number, type);
        if (c.hasPrecision && text.size() < c.precision) {
            text.insert(0, c.precision - text.size(), u'0');
        }
        number = true;
    }
    const std::size_t pad = c.width > text.size() ? c.width - text.size() : 0;
    if (c.left) {
        writer.Put(text);
        writer.Repeat(u' ', pad);
    } else {
        // Zeros pad only numbers without a precision that are aligned right. With 42, "%05u" gives
        // "00042", "%5.3u" gives two spaces and "042", and "%-05u" gives "42" and three spaces.
        writer.Repeat(number && c.zero && !c.hasPrecision ? u'0' : u' ', pad);
        writer.Put(text);
    }
}

// The owner a box of the simple forms takes: the caller's, else the active window.
HWND OwnerOrActive(HWND owner) {
    // The active window is that of the calling thread and may itself be null, in which case the
    // box has no owner.
    return owner ? owner : GetActiveWindow();
}

// The zero-filled work buffers of one message.
class MessageBuffers {
  public:
    explicit MessageBuffers(std::size_t bytes) : bytes_(bytes) {
        for (LPWSTR& b : buffers_) {
            // GPTR gives fixed, zeroed memory, so each buffer starts as an empty string and the
            // pointer can be passed straight to GlobalFree.
            b = static_cast<LPWSTR>(GlobalAlloc(GPTR, bytes));
        }
    }
    ~MessageBuffers() {
        for (LPWSTR b : buffers_) {
            if (b) {
                GlobalFree(b);
            }
        }
    }
    // The object owns its three blocks; a copy would free them a second time.
    MessageBuffers(const MessageBuffers&) = delete;
    MessageBuffers& operator=(const MessageBuffers&) = delete;
    // Must be tested before any buffer is used. If only some allocations succeeded, the destructor
    // still frees those.
    bool Ok() const { return buffers_[0] && buffers_[1] && buffers_[2]; }
    LPWSTR Message() const { return buffers_[0]; }
    LPWSTR Body() const { return buffers_[1]; }
    LPWSTR Format() const { return buffers_[2]; }
    std::size_t Chars() const { return bytes_ / sizeof(WCHAR); }

  private:
    std::size_t bytes_;
    LPWSTR buffers_[3] = {};
};

std::size_t TextLength(LPCWSTR text) {
    return text ? static_cast<std::size_t>(lstrlenW(text)) : 0;
}

} // namespace

std::size_t FormatMessageText(LPWSTR out, std::size_t capacity, std::u16string_view format,
                              const MessageArgument* arguments, std::size_t count) {
    if (!out || capacity == 0) {
        return 0;
    }
    // Without an array no argument can be read, so every conversion stays in the text as written,
    // while "%%" still becomes '%'.
    if (!arguments) {
        count = 0;
    }
    TextWriter writer(out, capacity);
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != u'%') {
            writer.Put(format[i++]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            writer.Put(u'%');
            i += 2;
            continue;
        }
        Conversion conversion;
        // The count is tested first, so a conversion is parsed only while an argument is left. An
        // argument is used up only by a sequence that parses: "%s: %d" with the single text "A"
        // gives "A: %d".
        if (next >= count || !ParseConversion(format, i, &conversion)) {
            // Not ours to fill: the '%' stays, and the rest is read on as text.
            writer.Put(format[i++]);
            continue;
        }
        WriteArgument(writer, conversion, arguments[next++]);
        i = conversion.end;
    }
    return writer.Length();
}

// Works in stages: check the request, size and allocate the buffers, choose the caption, then
// build the message from prefix, filled format and suffix. Unlike the short forms below, it passes
// a null owner on as it is.
int ShowMessage(SettingsContext* context, const MessageRequest* request, HWND owner) {
    if (!request) {
        return 0;
    }
    const std::int16_t kind = request->insertionKind;
    // A count of 0 is refused for kind 2 even when the insertion pointer is null, so a caller that
    // wants the plain format must use another kind.
    if ((request->insertion && kind == kMessageInsertNone) ||
        (kind == kMessageInsertNumbers && request->numberCount == 0)) {
        return 0;
    }
    const bool textInsertion = request->insertion && kind == kMessageInsertText;
    const bool numberInsertion = request->insertion && kind == kMessageInsertNumbers;
    const auto* insertedText = textInsertion ? static_cast<LPCWSTR>(request->insertion) : nullptr;

    // The work buffers: each text's characters with a terminator, 32 bytes a number, 2048 bytes
    // for the format, and the six line breaks that frame the prefix and the suffix.
    std::size_t bytes = 2048 + 3 * kLineBreakChars * sizeof(WCHAR);
    if (request->prefix) {
        // Two bytes for each character and two for the terminator: a prefix of 10 characters adds
        // 22 bytes. All three buffers get the same total size; wide fields in a format can still
        // exceed it and are then cut.
        bytes += 2 * TextLength(request->prefix) + 2;
    }
    if (textInsertion) {
        bytes += 2 * TextLength(insertedText) + 2;
    } else if (numberInsertion) {
        bytes += 32 * static_cast<std::size_t>(request->numberCount);
    }
    if (request->suffix) {
        bytes += 2 * TextLength(request->suffix) + 2;
    }
    MessageBuffers buffers(bytes);
    if (!buffers.Ok()) {
        return 0;
    }

    WCHAR caption[kCaptionChars] = {};
    if (request->captionId != 0) {
        ResLoadString(context, request->captionId, caption, kCaptionChars, 1);
    } else {
        // Copies at most 260 characters and terminates, so a longer printer name is cut to fit the
        // caption.
        lstrcpynW(caption, PrinterNameOf(context), static_cast<int>(kCaptionChars));
    }

    TextWriter message(buffers.Message(), buffers.Chars());
    if (request->prefix) {
        message.Put(std::u16string_view(request->prefix));
        message.Put(kLineBreaks);
    }
    const std::size_t formatChars = buffers.Chars() < kFormatChars ? buffers.Chars() : kFormatChars;
    ResLoadString(context, request->messageId, buffers.Format(), formatChars, 1);
    const std::u16string_view format(buffers.Format());
    if (textInsertion) {
        const MessageArgument argument{true, std::u16string_view(insertedText), 0};
        // The filled text goes to its own buffer because the format is still being read from
        // Format() during the call; only the finished text is appended to the message.
        FormatMessageText(buffers.Body(), buffers.Chars(), format, &argument, 1);
        message.Put(std::u16string_view(buffers.Body()));
    } else if (numberInsertion) {
        const auto* numbers = static_cast<const std::uint16_t*>(request->insertion);
        // Keeps the loop within the array of eight: 8 numbers are all used, but 9 leave just the
        // first, and the later conversions then stay as written.
        const std::size_t count = request->numberCount <= kMessageMaxNumbers ? request->numberCount : 1;
        MessageArgument arguments[kMessageMaxNumbers] = {};
        for (std::size_t n = 0; n < count; ++n) {
            arguments[n] = MessageArgument{false, {}, numbers[n]};
        }
        FormatMessageText(buffers.Body(), buffers.Chars(), format, arguments, count);
        message.Put(std::u16string_view(buffers.Body()));
    } else {
        // The format is appended without a pass through FormatMessageText, so a "%%" in it stays
        // doubled here.
        message.Put(format);
    }
    if (request->suffix) {
        message.Put(kLineBreaks);
        message.Put(std::u16string_view(request->suffix));
        message.Put(kLineBreaks);
    }
    const UINT style = static_cast<UINT>(request->style | request->extraStyle);
    return MessageBoxW(owner, buffers.Message(), caption, style);
}

int ShowWarningMessage(SettingsContext* context, HWND owner, std::uint16_t messageId,
                       std::uint16_t extraStyle) {
    // The zeroed request means no caption id, prefix, suffix or insertion, which ShowMessage
    // accepts and shows under the printer's name.
    MessageRequest request{};
    request.messageId = messageId;
    request.style = kMessageStyleWarning;
    request.extraStyle = extraStyle;
    return ShowMessage(context, &request, OwnerOrActive(owner));
}

int ShowMessageStr(SettingsContext* context, HWND owner, std::uint16_t messageId) {
    return ShowWarningMessage(context, owner, messageId, 0);
}

int ShowMessageStrAlt(SettingsContext* context, HWND owner, std::uint16_t messageId) {
    return ShowWarningMessage(context, owner, messageId, kMessageStyleOkCancel);
}

int ShowMessageText(SettingsContext* context, HWND owner, std::uint16_t messageId, LPCWSTR text) {
    MessageRequest request{};
    request.messageId = messageId;
    request.style = kMessageStyleWarning;
    request.insertionKind = kMessageInsertText;
    // A null text does not suppress the box: ShowMessage then treats the request as one without
    // insertion and shows the format unfilled.
    request.insertion = text;
    return ShowMessage(context, &request, OwnerOrActive(owner));
}

int ShowMessageNum(SettingsContext* context, HWND owner, std::uint16_t messageId, std::uint16_t style,
                   std::uint16_t extraStyle) {
    // Marked as a text insertion without a text: the format is shown as it stands.
    MessageRequest request{};
    request.messageId = messageId;
    request.style = style;
    request.extraStyle = extraStyle;
    request.insertionKind = kMessageInsertText;
    return ShowMessage(context, &request, OwnerOrActive(owner));
}

HWND ShowWaitDialog(SettingsContext* context, HWND, std::uint16_t messageId) {
    // The call returns at once because the dialog is modeless; the caller goes on working and must
    // close it later with CloseWaitDialog.
    HWND dialog = CreateDialogParamW(ResDllLoad(context), MAKEINTRESOURCEW(kWaitDialogTemplate),
                                     GetActiveWindow(), nullptr, 0);
    LPWSTR text = ContextTextBuffer(context);
    if (text) {
        // Overwrites whatever the context's text buffer held, and does so even when the dialog
        // could not be created.
        ResLoadString(context, messageId, text, kEngineUiTextChars, 1);
    }
    if (dialog) {
        SetWindowTextW(dialog, PrinterNameOf(context));
        SetDlgItemTextW(dialog, kWaitDialogTextControl, text ? text : u"");
    }
    return dialog;
}

BOOL CloseWaitDialog(HWND, HWND dialog) {
    // A modeless dialog is ended by destroying its window, not by EndDialog, and this has to
    // happen on the thread that created it.
    return DestroyWindow(dialog);
}

int ShowSystemError(SettingsContext* context, DWORD errorCode, HWND owner) {
    LPWSTR text = nullptr;
    // With the allocate flag the system stores the address of a new buffer in text, hence the cast
    // and the size of 0. Inserts are ignored because none are supplied and a system text may
    // contain placeholders such as %1.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        errorCode, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length != 0 && text) {
        MessageBoxW(owner, text, PrinterNameOf(context), kMessageStyleWarning);
    }
    if (text) {
        // The buffer was allocated by FormatMessageW and belongs to this function, so it is
        // released here once the box has closed.
        LocalFree(text);
    }
    return 1;
}

} // namespace gryn::ui
