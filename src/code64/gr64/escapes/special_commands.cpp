// Option items of settings that the job text writes through a routine of their own (date and
// time, names, scaled margins, file names, chapters, page form), in the same two passes as the
// rest of the job text.
#include "gr64/job/command_text.h"

#include "gr64/escapes/escapes.h"
#include "gr64/job/job_settings.h"
#include "gdi/gdi.h"
#include "names/field_dictionary.h"
#include "settings/engine/render.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace gryn::render {

namespace {

// Special kinds of the field dictionary.
constexpr std::uint64_t kSpecialTime = 1;
constexpr std::uint64_t kSpecialMargin = 2;
constexpr std::uint64_t kSpecialNames = 3;
constexpr std::uint64_t kSpecialIniFile = 5;
constexpr std::uint64_t kSpecialLogFile = 6;
constexpr std::uint64_t kSpecialDriverFile = 7;
constexpr std::uint64_t kSpecialShiftX = 9;
constexpr std::uint64_t kSpecialShiftY = 10;
constexpr std::uint64_t kSpecialChapters = 11;
constexpr std::uint64_t kSpecialDriverDir = 12;
constexpr std::uint64_t kSpecialPageForm = 13;

// The longest file name or localized text written, in bytes.
constexpr std::size_t kFileTextBytes = 260;
// The printer-data log file name is read into this many bytes.
constexpr DWORD kLogFileNameBytes = 260;
// The resolution the margins are kept in.
constexpr std::uint64_t kMarginDpi = 1200;

// --- The texts of a job's two passes. The count pass takes a copy of the process-wide table
// of localized texts, and the write pass that follows it on the same thread reads that copy, with
// the texts the count pass loaded: both passes measure and write the same texts whatever another
// document does to the table in between.
struct PassTexts {
    bool held = false;
    bool loaded[kEscapeTextRows + 1] = {};
    EscapeStringTable table{};
};
// A pass is begun and written on the thread that prints the document (GrBeginJobTextPass takes
// no device state), so the texts are the calling thread's own.
thread_local PassTexts t_passTexts;

// --- Writers.

// A UTF-16 text in the ANSI code page, at most maxBytes bytes; empty for a null text or when
// memory is short.
struct AnsiCopy {
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
    const char* Text() const { return bytes ? bytes.get() : ""; }
};
AnsiCopy Ansi(LPCWSTR text, std::size_t maxBytes) {
    AnsiCopy copy;
    if (!text || text[0] == 0) {
        return copy;
    }
    copy.bytes.reset(new (std::nothrow) char[maxBytes + 1]);
    if (copy.bytes) {
        copy.length = GrAnsiText(text, copy.bytes.get(), maxBytes);
    }
    return copy;
}

// The longest name converted: any character fits in four bytes.
std::size_t NameBytes(LPCWSTR text) {
    std::size_t units = 0;
    while (text && text[units] != 0) {
        ++units;
    }
    return 4 * units;
}

// A text from outside the model in double quotes, between the affixes.
void AppendQuoted(const CommandOptionView& option, const char* text, JobTextSink& sink) {
    if (option.hasAffixes) {
        sink.Put(option.prefix);
    }
    sink.Put("\"", 1);
    sink.PutOutside(text);
    sink.Put("\"", 1);
    if (option.hasAffixes) {
        sink.Put(option.suffix);
    }
}

// A number written as a signed 32-bit decimal between the affixes.
void AppendNumber(const CommandOptionView& option, std::int32_t value, JobTextSink& sink) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    GrAppendText(option, digits, false, sink);
}

// Clamped to the digits of its field, so both passes give the same width whatever the clock says.
int Within(unsigned value, unsigned limit) {
    return static_cast<int>(value % limit);
}

// --- Kinds.

void TimeItem(const CommandOptionView& option, JobTextSink& sink) {
    ENG_TIME_FIELDS now{};
    EngQueryLocalTime(&now);
    char date[16];
    std::snprintf(date, sizeof date, "\"%04d/%02d/%02d\"", Within(now.usYear, 10000),
                  Within(now.usMonth, 100), Within(now.usDay, 100));
    sink.Put("@PJL SET DATE = ");
    sink.Put(date);
    sink.Put(" \r\n");
    char time[16];
    std::snprintf(time, sizeof time, "\"%02d:%02d:%02d\"", Within(now.usHour, 100), Within(now.usMinute, 100),
                  Within(now.usSecond, 100));
    GrAppendText(option, time, false, sink);
}

void NamesItem(SettingsContext* context, const CommandOptionView& option, JobTextSink& sink) {
    LPCWSTR driver = ContextDriverName(context);
    AnsiCopy driverText = Ansi(driver, NameBytes(driver));
    if (driverText.length != 0) {
        sink.Put("@PJL SET GRYNDRIVERNAME = \"");
        sink.PutOutside(driverText.Text());
        sink.Put("\" \r\n");
    }
    LPCWSTR printer = PrinterNameOf(context);
    AnsiCopy printerText = Ansi(printer, NameBytes(printer));
    if (printerText.length != 0) {
        AppendQuoted(option, printerText.Text(), sink);
    }
}

// value x m x r / (d x 1200), all in 64 bits; negated when asked. A factor without a divisor
// gives no number, so nothing is written.
void ScaledLengthItem(SettingsContext* context, const CommandOptionView& option, bool negate,
                      JobTextSink& sink) {
    if (!option.hasNumericRecord || option.divisor == 0) {
        return;
    }
    // The output resolution in dots per inch (the stored value, not the option's symbol).
    const std::uint64_t resolution =
        static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmDstResolutionW, nullptr));
    const std::uint64_t divisor = std::uint64_t{option.divisor} * kMarginDpi;
    // A 16-bit length times two 16-bit factors: the product needs more than 32 bits.
    std::uint64_t n = option.value * option.multiplier * resolution / divisor;
    if (negate) {
        n = 0 - n;
    }
    AppendNumber(option, static_cast<std::int32_t>(static_cast<std::uint32_t>(n)), sink);
}

void FileTextItem(SettingsContext* context, std::uint64_t kind, const CommandOptionView& option,
                  JobTextSink& sink) {
    AnsiCopy text;
    switch (kind) {
    case kSpecialIniFile:
        text = Ansi(ContextIniPath(context), kFileTextBytes);
        break;
    case kSpecialDriverDir:
        text = Ansi(ContextDriverDir(context), kFileTextBytes);
        break;
    default: {
        WCHAR name[kLogFileNameBytes / sizeof(WCHAR)] = {};
        if (!GetLogFileName(name, kLogFileNameBytes, context)) {
            name[0] = 0;
        }
        name[kLogFileNameBytes / sizeof(WCHAR) - 1] = 0;
        text = Ansi(name, kFileTextBytes);
        if (kind == kSpecialDriverFile && text.length > 3) {
            std::memcpy(text.bytes.get() + text.length - 3, "DLL", 3);
        }
        break;
    }
    }
    if (text.length != 0) {
        GrAppendText(option, text.Text(), true, sink);
    }
}

// The row of the pass's table with the key; -1 when none before the end row.
int PassRowOf(std::uint16_t key) {
    const EscapeStringTable& table = t_passTexts.table;
    for (std::size_t i = 0; i < kEscapeTextRows + 1 && table.rows[i].key != 0; ++i) {
        if (table.rows[i].key == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void PageFormItem(SettingsContext* context, const CommandOptionView& option, JobTextSink& sink) {
    if (!option.hasOption || !option.optionText) {
        return;
    }
    if (!t_passTexts.held) {
        GrBeginJobTextPass(true);
    }
    const auto key = static_cast<std::uint16_t>(option.value & 0xFFFF);
    const int row = PassRowOf(key);
    if (row < 0) {
        GrAppendText(option, option.optionText, false, sink);
        return;
    }
    EscapeStringRow& texts = t_passTexts.table.rows[row];
    if (!t_passTexts.loaded[row]) {
        // The localized text of the row's string id replaces what the table held, here and in the
        // process-wide table.
        WCHAR loaded[kEscapeTextChars] = {};
        if (ResLoadString(context, texts.stringId, loaded, kEscapeTextChars, 0) <= 0) {
            loaded[0] = 0;
        }
        loaded[kEscapeTextChars - 1] = 0;
        std::memcpy(texts.text, loaded, sizeof loaded);
        t_passTexts.loaded[row] = true;
        GrStoreEscapeString(key, loaded);
    }
    AnsiCopy text = Ansi(texts.text, kFileTextBytes);
    if (text.length != 0) {
        GrAppendText(option, text.Text(), true, sink);
    }
}

// --- Chapters.

// The decimal number at the start of a wide text (blanks skipped, an optional sign), clamped to
// 32 bits; 0 without digits.
std::int32_t WideNumber(const WCHAR* text, std::size_t length) {
    std::size_t i = 0;
    while (i < length && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < length && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t n = 0;
    for (; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        n = n * 10 + (text[i] - u'0');
        if (n > std::numeric_limits<std::int32_t>::max()) {
            n = std::numeric_limits<std::int32_t>::max();
        }
    }
    return static_cast<std::int32_t>(negative ? -n : n);
}

void PjlSetNumbered(const char* name, std::int32_t number, const char* value, JobTextSink& sink) {
    char key[48];
    std::snprintf(key, sizeof key, "%s%d", name, number);
    GrWritePjlSetLine(key, value, sink);
}

void PjlSetNumberedValue(const char* name, std::int32_t number, std::int32_t value, JobTextSink& sink) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    PjlSetNumbered(name, number, text, sink);
}

struct ChapterTray {
    std::int16_t tray;
    std::uint8_t duplexMark;
};

void ChapterItem(SettingsContext* context, const CommandOptionView& option, JobTextSink& sink) {
    if (!option.hasBooleanRecord) {
        return;
    }
    const char* onOff = option.value != 0 ? option.trueText : option.falseText;
    if (onOff) {
        GrAppendText(option, onOff, false, sink);
    }
    if (option.value == 0) {
        return;
    }
    const auto count =
        static_cast<std::uint32_t>(GetItemValue(context, FieldId::wdmChapterNum, nullptr) & 0xFFFF);
    const auto trayCap =
        static_cast<std::uint32_t>(GetItemValue(context, FieldId::wdmChapterTrayMax, nullptr) & 0xFFFF);
    if (count == 0 || trayCap == 0) {
        return;
    }
    std::unique_ptr<ChapterEntryView[]> entries(new (std::nothrow) ChapterEntryView[count]);
    std::unique_ptr<ChapterTray[]> trays(new (std::nothrow) ChapterTray[trayCap]);
    if (!entries || !trays) {
        return;
    }
    // Collect the entries and the trays of entries fed from a tray (kinds 0 and 3); the list
    // stops growing at its cap.
    std::uint32_t n = 0;
    std::uint32_t k = 0;
    for (; n < count; ++n) {
        ChapterEntryView& entry = entries[n];
        if (!ReadChapterEntry(context, static_cast<std::int32_t>(n), &entry)) {
            break;
        }
        if (entry.kind != 0 && entry.kind != 3) {
            continue;
        }
        std::uint32_t j = 0;
        while (j < k && trays[j].tray != entry.tray) {
            ++j;
        }
        if (j < k) {
            if (entry.print != 0) {
                trays[j].duplexMark = entry.print;
            }
        } else if (k < trayCap) {
            trays[k++] = ChapterTray{entry.tray, entry.print};
        }
    }
    const bool duplex = GetItemValue(context, FieldId::vdmFuncSelectDuplex, nullptr) != 0;
    for (std::uint32_t j = 0; j < k; ++j) {
        const auto number = static_cast<std::int32_t>(j + 1);
        const char* trayText = GetOptionInvocationByValue(context, FieldId::wdmChapterTray,
                                                          static_cast<std::uint16_t>(trays[j].tray));
        if (trayText) {
            PjlSetNumbered("CHAPTERPRINTTRAY", number, trayText, sink);
        }
        PjlSetNumbered("CHAPTERPRINTDUPLEX", number, duplex && trays[j].duplexMark == 1 ? "ON" : "OFF", sink);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const ChapterEntryView& entry = entries[i];
        const auto number = static_cast<std::int32_t>(i + 1);
        std::uint32_t trayIndex = 0;
        while (trayIndex < k && trays[trayIndex].tray != entry.tray) {
            ++trayIndex;
        }
        char trayName[32];
        std::snprintf(trayName, sizeof trayName, "CHAPTERPRINTTRAY%u", trayIndex + 1);
        if (entry.kind != 3) {
            PjlSetNumberedValue("CHAPTERPAGENUMBER", number, entry.page, sink);
        }
        if (entry.kind == 3) {
            std::size_t length = 0;
            while (length < sizeof entry.range / sizeof(WCHAR) && entry.range[length] != 0) {
                ++length;
            }
            std::size_t dash = 0;
            while (dash < length && entry.range[dash] != u'-') {
                ++dash;
            }
            const std::int32_t first = WideNumber(entry.range, dash < length ? dash : length);
            const std::int32_t last =
                dash < length ? WideNumber(entry.range + dash + 1, length - dash - 1) : first;
            PjlSetNumberedValue("CHAPTERPAGESTART", number, first, sink);
            PjlSetNumberedValue("CHAPTERPAGEEND", number, last, sink);
            PjlSetNumbered("CHAPTERPAGETRAY", number, trayName, sink);
        } else if (entry.kind == 0) {
            PjlSetNumbered("CHAPTERPAGE", number, entry.print == 1 || entry.print == 2 ? "COPY" : "BLANK",
                           sink);
            PjlSetNumbered("CHAPTERPAGETRAY", number, trayName, sink);
        } else {
            PjlSetNumbered("CHAPTERPAGE", number, "BREAK", sink);
        }
    }
}

} // namespace

void GrBeginJobTextPass(bool counting) {
    if (counting || !t_passTexts.held) {
        t_passTexts = PassTexts{};
        t_passTexts.table = GrEscapeStringSnapshot();
        t_passTexts.held = true;
    }
}

void GrEndJobTextPass(bool counting) {
    if (!counting) {
        t_passTexts = PassTexts{};
    }
}

void GrWritePjlSetLine(const char* name, const char* value, JobTextSink& sink) {
    // A control byte would end the command early and start another: such a line is not written
    // (in either pass, so both measure the same text).
    const auto holdsControlByte = [](const char* text) {
        for (; *text; ++text) {
            const auto b = static_cast<unsigned char>(*text);
            if (b < 0x20 || b == 0x7F) {
                return true;
            }
        }
        return false;
    };
    if (!name || !value || holdsControlByte(name) || holdsControlByte(value)) {
        return;
    }
    sink.Put("@PJL SET ");
    sink.Put(name);
    sink.Put(" = ");
    sink.Put(value);
    sink.Put(" \r\n");
}

int GrSpecialCommandItem(SettingsContext* context, const CommandOptionView& option, JobTextSink& sink) {
    if (!context || !option.field || option.specialKind == 0) {
        return 0;
    }
    switch (option.specialKind) {
    case kSpecialTime:
        TimeItem(option, sink);
        return 1;
    case kSpecialNames:
        NamesItem(context, option, sink);
        return 1;
    case kSpecialMargin:
        ScaledLengthItem(context, option, false, sink);
        return 1;
    case kSpecialShiftX:
    case kSpecialShiftY: {
        // The stored direction code (1 right-bottom, 2 left-bottom, 3 right-top, 4 left-top).
        const auto direction = GetItemValue(context, FieldId::vdmShiftDir, nullptr);
        const bool negate = option.specialKind == kSpecialShiftX ? direction == 2 || direction == 4
                                                                 : direction == 3 || direction == 4;
        ScaledLengthItem(context, option, negate, sink);
        return 1;
    }
    case kSpecialIniFile:
    case kSpecialLogFile:
    case kSpecialDriverFile:
    case kSpecialDriverDir:
        FileTextItem(context, option.specialKind, option, sink);
        return 1;
    case kSpecialChapters:
        ChapterItem(context, option, sink);
        return 1;
    case kSpecialPageForm:
        PageFormItem(context, option, sink);
        return 1;
    default:
        // Kinds this library has no routine for go through the generic formatters.
        return 0;
    }
}

} // namespace gryn::render
