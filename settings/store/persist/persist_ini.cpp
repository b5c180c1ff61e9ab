// One persistent field in the settings INI: its key line read into the image and written from it,
// through the profile functions or the private INI text editor.
#include "settings/store/persist/persist_internal.h"
#include "settings/store/persist/persistent_settings.h"

#include "settings/core/field_key_text.h"
#include "settings/core/paths.h"
#include "settings/core/static_tables.h"
#include "settings/core/text_util.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Characters of the read buffer of a number.
constexpr DWORD kNumberChars = 16;
// Extra '*' characters of the default that tells a blank stored text from a missing key.
constexpr std::uint32_t kBlankMarkChars = 9;
// Characters of a text buffer kept on the stack (every text field of the dictionary with its
// blank marks fits); a longer text takes a block of its own.
constexpr std::size_t kStackTextChars = 1024;

// A buffer of a given number of characters: on the stack when it fits there, else on the heap.
class TextBuffer {
  public:
    explicit TextBuffer(std::size_t chars) {
        if (chars > kStackTextChars) {
            large_.assign(chars, u'\0');
            data_ = large_.data();
        }
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    WCHAR* data() { return data_; }

  private:
    WCHAR small_[kStackTextChars];
    std::u16string large_;
    WCHAR* data_ = small_;
};

// The single keys of the job actions, read once when the group value is missing.
struct ActionKey {
    FieldId id;
    const WCHAR* key;
};
constexpr ActionKey kActionKeys[] = {
    {FieldId::vdmActionSecurity, u"ACT_SECUREPRINT"},     {FieldId::vdmActionProof, u"ACT_PROOFPRINT"},
    {FieldId::vdmActionStored, u"ACT_LOCALSTORAGEPRINT"}, {FieldId::vdmActionMarge, u"ACT_FILEMERGEPRINT"},
    {FieldId::vdmActionRemote, u"ACT_REMOTEPRINT"},       {FieldId::vdmActionOverlay, u"ACT_FORMOVERLAY"},
};

// Where a value is read from: a section body of INI text with its cursor, a snapshot of the
// context's section, or else the file through the profile functions.
struct IniSource {
    LPCWSTR section;
    LPCWSTR path;
    const char* body;
    std::uint32_t* cursor;
    const IniSectionSnapshot* snapshot;
};

// A snapshot's value, or the fallback, cut to chars - 1 characters as the profile functions cut.
DWORD ReadSnapshotValue(const IniSectionSnapshot& snapshot, LPCWSTR key, LPCWSTR fallback, LPWSTR out,
                        DWORD chars) {
    std::u16string value;
    if (!snapshot.Find(key, &value)) {
        value = std::u16string(WView(fallback));
    }
    const std::size_t n = std::min<std::size_t>(value.size(), chars - 1);
    value.copy(out, n);
    out[n] = 0;
    return static_cast<DWORD>(n);
}

// One value of the row's key from its source.
DWORD ReadIniValue(const IniSource& source, const FieldDescriptor* row, LPCWSTR fallback, LPWSTR out,
                   DWORD chars) {
    const LPCWSTR key = row->key;
    if (source.body) {
        const auto capacity = static_cast<std::uint16_t>(std::min<DWORD>(chars, 0xFFFF));
        // The library's own keys are converted to 8-bit text once, not on every read, and measured
        // and hashed with it.
        const auto id = static_cast<std::uint16_t>(row->id);
        if (const LibraryKeyRef name = LibraryFieldKeyRef(id, key); name.text) {
            const IniKeyName iniKey{name.text, name.facts->length, name.facts->hash, name.facts->plain};
            return static_cast<DWORD>(
                GetIniTextStringOfKey(iniKey, fallback, out, capacity, source.body, source.cursor));
        }
        return static_cast<DWORD>(GetIniTextString(key, fallback, out, capacity, source.body, source.cursor));
    }
    if (source.snapshot) {
        return ReadSnapshotValue(*source.snapshot, key, fallback, out, chars);
    }
    return IniReadString(source.section, key, fallback, out, chars, source.path);
}

// A number read as text, narrowed by the type code (or, for the other codes, by the field size).
std::uint32_t NarrowNumber(std::uint32_t code, std::uint32_t size, std::uint32_t value) {
    switch (code) {
    case kTypeSigned8:
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(value)));
    case kTypeSigned16:
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(value)));
    case kTypeUnsigned8:
        return value & 0xFF;
    case kTypeUnsigned16:
        return value & 0xFFFF;
    case kTypeUnsigned32:
    case kTypeUnsigned32B:
        return value;
    default:
        break;
    }
    switch (size) {
    case 1:
        return value & 0xFF;
    case 2:
        return value & 0xFFFF;
    case 4:
        return value;
    default:
        return 0;
    }
}

// The decimal text of a number as its type code writes it, in 8-bit text of at most
// kNumberChars - 1 bytes (the longest, "-2147483648", takes 11) from text on; its length.
std::size_t PutNumberAnsi(std::uint32_t code, std::uint32_t value, char* text) {
    // Most settings hold a single digit, the same text whatever the type's sign.
    if (value < 10) {
        text[0] = static_cast<char>('0' + value);
        return 1;
    }
    const bool plain = code == kTypeUnsigned8 || code == kTypeUnsigned16 || code == kTypeUnsigned32B;
    char* const end = text + kNumberChars - 1;
    const std::to_chars_result done =
        plain ? std::to_chars(text, end, value) : std::to_chars(text, end, static_cast<std::int32_t>(value));
    return static_cast<std::size_t>(done.ptr - text);
}

std::size_t FormatNumberAnsi(std::uint32_t code, std::uint32_t value, char (&text)[kNumberChars]) {
    return PutNumberAnsi(code, value, text);
}

// AppendIniKeyLine of the key and the number's digits.
[[gnu::noinline]] int AppendDigitsLine(IniTextBuffer* output, std::string_view key, std::uint32_t code,
                                       std::uint32_t value) {
    char digits[kNumberChars];
    return AppendIniKeyLine(output, key, std::string_view(digits, FormatNumberAnsi(code, value, digits)));
}

// The same line, with the digits put straight into the output where the longest number fits (the
// common case, which then needs no room of its own for them).
int AppendNumberLine(IniTextBuffer* output, std::string_view key, std::uint32_t code, std::uint32_t value) {
    // "=", the longest digits and CR LF.
    constexpr std::size_t kMostAfterKey = 1 + (kNumberChars - 1) + 2;
    if (!output || !output->bytes || key.size() >= kIniNameBytes || output->offset >= output->capacity ||
        key.size() + kMostAfterKey >= output->capacity - output->offset) {
        return AppendDigitsLine(output, key, code, value);
    }
    char* at = output->bytes + output->offset;
    std::memcpy(at, key.data(), key.size());
    at += key.size();
    *at++ = '=';
    at += PutNumberAnsi(code, value, at);
    at[0] = '\r';
    at[1] = '\n';
    at += 2;
    output->offset = static_cast<std::uint32_t>(at - output->bytes);
    *at = 0;
    return 1;
}

// The same text in UTF-16, terminated.
void FormatNumber(std::uint32_t code, std::uint32_t value, WCHAR (&out)[kNumberChars]) {
    char text[kNumberChars] = {};
    const std::size_t length = FormatNumberAnsi(code, value, text);
    std::copy_n(text, length, out);
    out[length] = 0;
}

bool HasLineBreak(std::u16string_view text) {
    return HoldsAnyOf(text, u'\r', u'\n', u'\n');
}

int ReadTextField(SettingsContext* context, FieldDescriptor* row, const IniSource& source) {
    const std::uint32_t size = FieldSize(row);
    // The fields whose text may be blank read with a default that no stored text equals, so an
    // empty value can be told from a missing key.
    const bool blankAllowed = IsBlankAllowedField(static_cast<int>(row->id)) != 0;
    const std::size_t marks = blankAllowed ? size + kBlankMarkChars : 0;
    TextBuffer fallback(marks + 1);
    std::fill_n(fallback.data(), marks, u'*');
    fallback.data()[marks] = 0;
    const DWORD chars = size + 1 + (blankAllowed ? kBlankMarkChars : 0);
    TextBuffer buffer(chars);
    buffer.data()[0] = 0;
    const DWORD n = ReadIniValue(source, row, fallback.data(), buffer.data(), chars);
    const std::u16string_view text = WView(buffer.data());
    const bool present = blankAllowed ? (n == 0 || text != std::u16string_view(fallback.data(), marks))
                                      : (n >= 1 && !text.empty());
    if (!present) {
        return 0;
    }
    buffer.data()[std::min<std::size_t>(text.size(), size)] = 0;
    SetFieldText(context, row, buffer.data());
    return 1;
}

int ReadNumberField(SettingsContext* context, FieldDescriptor* row, const IniSource& source) {
    WCHAR buffer[kNumberChars] = {};
    const DWORD n = ReadIniValue(source, row, u"", buffer, kNumberChars);
    if (n < 1 || buffer[0] == 0) {
        return 0;
    }
    const std::uint32_t value = NarrowNumber(FieldTypeCode(row), FieldSize(row), ParseIniDecimal(buffer));
    SetFieldValue(context, row, value);
    return 1;
}

// The key line of a value's text, terminated: into the output, else into the file unless the
// snapshot shows the key holding the value already (each write rewrites the file).
int WriteValueLine(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath, IniTextBuffer* output,
                   const IniSectionSnapshot* snapshot, LPCWSTR value, const char* keyAnsi) {
    if (output) {
        return ReplaceIniTextKey(output, row->key, value, keyAnsi);
    }
    std::u16string stored;
    if (snapshot && !row->section && snapshot->Find(row->key, &stored) && stored == WView(value)) {
        return 1;
    }
    const std::u16string section(WView(RowIniSection(context, row)));
    return IniWriteString(section.c_str(), row->key, value, iniPath) ? 1 : 0;
}

// The key line of a text field. A line break would end the key line early and make the rest a key
// or a section of its own; such a text is not written at all. Nor is, into the lines of a section
// (an output buffer), a text with another control character but tab, which would make the reader
// refuse the whole section.
FieldLine WriteTextLine(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                        IniTextBuffer* output, const IniSectionSnapshot* snapshot, const char* keyAnsi) {
    TextBuffer text(FieldSize(row) + 1);
    GetFieldText(context, row, text.data(), FieldSize(row) + 1);
    const std::u16string_view value = WView(text.data());
    if (HasLineBreak(value) || (output && HoldsControlCharacter(value))) {
        return FieldLine::kLeftOut;
    }
    return WriteValueLine(context, row, iniPath, output, snapshot, text.data(), keyAnsi) ? FieldLine::kWritten
                                                                                         : FieldLine::kFailed;
}

FieldLine AsFieldLine(int written) {
    return written ? FieldLine::kWritten : FieldLine::kFailed;
}

// The line of a number whose key is not known to stand as a key as it is: in 8-bit text when the
// key is the library's own, else through its 16-bit text.
FieldLine WriteOtherNumberLine(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                               IniTextBuffer* output, const IniSectionSnapshot* snapshot, std::uint32_t code,
                               std::uint32_t number) {
    if (const char* keyAnsi =
            output ? LibraryFieldKeyAnsi(static_cast<std::uint16_t>(row->id), row->key) : nullptr) {
        char digits[kNumberChars];
        return AsFieldLine(ReplaceIniTextKeyAnsi(
            output, keyAnsi, std::string_view(digits, FormatNumberAnsi(code, number, digits))));
    }
    WCHAR text[kNumberChars];
    FormatNumber(code, number, text);
    return AsFieldLine(WriteValueLine(context, row, iniPath, output, snapshot, text, nullptr));
}

// WriteFieldToIniWith with a refused text (left out) told from a failure.
FieldLine WriteFieldLine(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                         IniTextBuffer* output, const IniSectionSnapshot* snapshot) {
    if (!context || !row) {
        return FieldLine::kFailed;
    }
    // A line for an output buffer needs no path: no file is written for it.
    if ((!IsLocalIniPath(iniPath) && !(output && !iniPath)) || !row->key) {
        return FieldLine::kWritten;
    }
    const std::uint32_t code = FieldTypeCode(row);
    const BYTE* place = FieldAddress(context, row);
    if (!place || (IsBytesType(code) && !IsTextType(code))) {
        return FieldLine::kWritten;
    }
    // The library's own keys are converted to 8-bit text once, not on every write.
    const auto id = static_cast<std::uint16_t>(row->id);
    if (IsTextType(code)) {
        return WriteTextLine(context, row, iniPath, output, snapshot,
                             output ? LibraryFieldKeyAnsi(id, row->key) : nullptr);
    }
    const auto number32 = static_cast<std::uint32_t>(FieldValueAt(place, row));
    // A number's digits are the same bytes in every code page: with the key's 8-bit text at hand
    // the line is put together in 8-bit text. A key known to stand as a key needs no more checks,
    // nor do the digits.
    if (output) {
        if (const std::string_view keyLine = LibraryFieldKeyLine(id, row->key); !keyLine.empty()) {
            return AsFieldLine(AppendNumberLine(output, keyLine, code, number32));
        }
    }
    return WriteOtherNumberLine(context, row, iniPath, output, snapshot, code, number32);
}

} // namespace

LPCWSTR OwnMemberKey(const FieldDescriptor* member, LPCWSTR groupName) {
    if (!member) {
        return nullptr;
    }
    if (WView(groupName) == kActionGroupName) {
        for (const ActionKey& action : kActionKeys) {
            if (FieldNumber(action.id) == member->id) {
                return action.key;
            }
        }
        return nullptr;
    }
    return member->key && WView(member->key) != WView(groupName) ? member->key : nullptr;
}

bool IsLocalIniPath(LPCWSTR path) {
    return path && path[0] != 0 && path[1] == u':';
}

LPCWSTR RowIniSection(SettingsContext* context, const FieldDescriptor* row) {
    return row->section ? row->section : PrinterNameOf(context);
}

std::u16string IniPathCopy(SettingsContext* context) {
    return std::u16string(WView(IniPathOf(context)));
}

namespace {

// The read of a row's value from its source. Out of line: most rows of a walk end before it, at
// the index of the section, and need none of its locals.
[[gnu::noinline]] int ReadFieldValue(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                                     const char* iniText, std::uint32_t* cursor,
                                     const IniSectionSnapshot* snapshot, bool text) {
    // The snapshot holds the context's own section only. The section's name is taken only for a
    // read through the profile functions.
    const IniSectionSnapshot* ownSnapshot = row->section ? nullptr : snapshot;
    std::optional<std::u16string> section;
    if (!iniText && !ownSnapshot) {
        section.emplace(WView(RowIniSection(context, row)));
    }
    const IniSource source{section ? section->c_str() : u"", iniPath, iniText, cursor, ownSnapshot};
    return text ? ReadTextField(context, row, source) : ReadNumberField(context, row, source);
}

} // namespace

int ReadFieldFromIniWith(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath, const char* iniText,
                         std::uint32_t* cursor, const IniSectionSnapshot* snapshot) {
    if (!context || !row) {
        return 0;
    }
    if ((!iniText && !IsLocalIniPath(iniPath)) || !row->key) {
        return 1;
    }
    const std::uint32_t code = FieldTypeCode(row);
    const bool text = IsTextType(code);
    // Raw byte fields have no INI form.
    if (!text && IsBytesType(code)) {
        return 0;
    }
    // A library key that the indexed section has no line of is not found, whatever the field's
    // type: the read ends at once, with the cursor where the search would have left it.
    if (iniText) {
        const LibraryKeyRef name = LibraryFieldKeyRef(static_cast<std::uint16_t>(row->id), row->key);
        if (name.text && IniTextIndexLacksKey(std::string_view(name.text, name.facts->length),
                                              name.facts->hash, name.facts->plain, iniText, cursor)) {
            return 0;
        }
    }
    return ReadFieldValue(context, row, iniPath, iniText, cursor, snapshot, text);
}

int ReadFieldFromIni(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath, const char* iniText,
                     std::uint32_t* cursor) {
    return ReadFieldFromIniWith(context, row, iniPath, iniText, cursor, nullptr);
}

int WriteFieldToIniWith(HANDLE, SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                        IniTextBuffer* output, const IniSectionSnapshot* snapshot) {
    return WriteFieldLine(context, row, iniPath, output, snapshot) == FieldLine::kWritten ? 1 : 0;
}

int WriteFieldToIni(HANDLE printer, SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                    IniTextBuffer* output) {
    return WriteFieldToIniWith(printer, context, row, iniPath, output, nullptr);
}

FieldLine WriteFieldLineToIni(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                              IniTextBuffer* output) {
    return WriteFieldLine(context, row, iniPath, output, nullptr);
}
