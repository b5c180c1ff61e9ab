// The job-credential items and their settings fields: reading one item into its field and sending
// one field to the library.
#include "settings/core/field_dictionary.h"
#include "settings/core/environment.h"
#include "settings/core/hook_list.h"
#include "settings/core/locale.h"
#include "settings/core/static_tables.h"
#include "settings/model/rule_eval.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/job_credentials/job_credentials_internal.h"
#include "settings/store/persist/persistent_settings.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstring>
#include <string>

namespace {

// Items exchanged in a fixed buffer of this many UTF-16 characters: the telephone line as
// decimal text, the product word and the driver version.
constexpr std::size_t kShortItemChars = 16;
// Four letters and the terminator, 10 bytes. FillText copies the whole array without a length
// test, so the word must stay within the kShortItemChars units of its buffer.
constexpr char16_t kProductWord[] = u"GRYN";

// Ties each library item to its mask bit and settings field. FieldOfItem searches it, and
// LoadJobCredentialFields loads fields in this row order. The product row bears kNoField because
// its text is a constant.
constexpr JobCredentialItemRow kItemRows[] = {
    {kJcItemUserCode, JobCredentialItems::kUserCode, FieldId::vdmUserCode},
    {kJcItemOwnerName, JobCredentialItems::kOwnerName, FieldId::vdmOwnerName},
    {kJcItemJobPassword, JobCredentialItems::kJobPassword, FieldId::vdmJOBPassword},
    {kJcItemUserId, JobCredentialItems::kUserId, FieldId::vdmUserID},
    {kJcItemDocumentName, JobCredentialItems::kDocumentName, FieldId::vdmDocumentName},
    {kJcItemTelNo, JobCredentialItems::kTelNo, FieldId::vdmTelNo},
    {kJcItemTelLine, JobCredentialItems::kTelLine, FieldId::vdmTelLine},
    {kJcItemStoredPassword, JobCredentialItems::kStoredPassword, FieldId::vdmStoredPassword},
    {kJcItemProduct, JobCredentialItems::kProduct, kNoField},
    {kJcItemDriverVersion, JobCredentialItems::kDriverVersion, FieldId::wdmDriverVersion},
    {kJcItemLanguage, JobCredentialItems::kLanguage, FieldId::vdmLanguageID},
    {kJcItemAuthUserName, JobCredentialItems::kAuthUserName, FieldId::wdmAuthenticationUserName},
    {kJcItemAuthPassword, JobCredentialItems::kAuthPassword, FieldId::wdmAuthenticationPassword},
    {kJcItemAuthNetworkKey, JobCredentialItems::kAuthNetworkKey, FieldId::wdmAuthenticationNetworkKey},
};
static_assert(sizeof(kItemRows) / sizeof(kItemRows[0]) == 14);

// A range test on the numbers, not a table lookup: an item that passes still needs a row, or
// FieldOfItem gives kNoField.
bool IsCredentialItem(DWORD item) {
    return item >= kJcItemUserCode && item <= kJcItemAuthNetworkKey;
}

// An unknown item and the product both give kNoField, so a caller that accepts the product must
// tell it apart beforehand.
FieldId FieldOfItem(DWORD item) {
    for (const JobCredentialItemRow& row : kItemRows) {
        if (row.item == item) {
            return row.field;
        }
    }
    return kNoField;
}

// A zero-filled UTF-16 buffer of an item that is wiped when it goes: a credential passes
// through it.
class ItemBuffer {
  public:
    // Allocation can fail without any sign here; Ok() has to be asked before Text() or Bytes() is
    // used.
    explicit ItemBuffer(std::size_t chars)
        : chars_(chars), bytes_(static_cast<BYTE*>(AllocZeroed(static_cast<std::uint32_t>(chars * 2)))) {}
    ~ItemBuffer() { WipeAndFree(bytes_, chars_ * 2); }
    // The destructor frees the block, so a copy would free it a second time.
    ItemBuffer(const ItemBuffer&) = delete;
    ItemBuffer& operator=(const ItemBuffer&) = delete;

    bool Ok() const { return bytes_ != nullptr; }
    LPWSTR Text() const { return reinterpret_cast<LPWSTR>(bytes_); }
    BYTE* Bytes() const { return bytes_; }
    std::size_t Chars() const { return chars_; }
    DWORD ByteSize() const { return static_cast<DWORD>(chars_ * 2); }

  private:
    std::size_t chars_;
    BYTE* bytes_;
};

// The characters of an item's buffer: the field's length, 16 for the short items.
std::size_t ItemChars(DWORD item, const FieldDescriptor* d) {
    if (item == kJcItemTelLine || item == kJcItemProduct || item == kJcItemDriverVersion) {
        return kShortItemChars;
    }
    // Both callers refuse a length of zero, so an item without a field never gets as far as a read
    // or a send.
    return d ? FieldSize(d) : 0;
}

// The telephone line of a decimal text: only digits, a value the field knows.
bool ParseTelLine(LPCWSTR text, std::uint32_t* value) {
    std::uint64_t number = 0;
    std::size_t i = 0;
    for (; text[i] != 0; ++i) {
        // The limit is tested before the multiplication: 429496729 may still take a digit,
        // 429496730 may not. The last step can therefore reach 4294967299, which is why the range
        // is tested again after the loop.
        if (text[i] < u'0' || text[i] > u'9' || number > 0xFFFFFFFFull / 10) {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(text[i] - u'0');
    }
    // Empty text fails through i == 0. Leading zeros pass, so "007" is read as 7.
    if (i == 0 || number > 0xFFFFFFFFull ||
        !IsValueInFieldEnumeration(FieldNumber(FieldId::vdmTelLine), static_cast<std::int32_t>(number))) {
        return false;
    }
    *value = static_cast<std::uint32_t>(number);
    return true;
}

// Reads the item's value into the buffer (through a larger block when the library needs more,
// of which the buffer keeps what fits); the answer of the last read.
DWORD ReadItemValue(JobCredentialBinding* b, DWORD item, ItemBuffer& buffer) {
    DWORD needed = 0;
    // A call without a buffer asks only for the size, so kJobCredentialMoreData is as good an
    // answer as 0. When the size is 0 the buffer keeps its zeros and the caller sees empty text.
    const DWORD sizeAnswer =
        b->table->getItem(b->connection, item, kJobCredentialKindText, nullptr, 0, &needed);
    if ((sizeAnswer != 0 && sizeAnswer != kJobCredentialMoreData) || needed == 0) {
        return sizeAnswer;
    }
    if (needed > kJobCredentialMaxItemBytes) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    DWORD again = 0;
    if (needed <= buffer.ByteSize()) {
        const DWORD answer =
            b->table->getItem(b->connection, item, kJobCredentialKindText, buffer.Bytes(), needed, &again);
        // The value need not come with a terminator. One that fills the buffer exactly loses its
        // last character to the zero.
        TerminateUnits(buffer.Bytes(), buffer.ByteSize());
        return answer;
    }
    // Rounding up covers an odd byte count: 67 bytes get 34 units, 68 bytes. This block wipes
    // itself on return as well.
    ItemBuffer block((needed + 1) / 2);
    if (!block.Ok()) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    const DWORD answer =
        b->table->getItem(b->connection, item, kJobCredentialKindText, block.Bytes(), needed, &again);
    if (answer == 0) {
        // needed is above buffer.ByteSize() on this path, so the block holds enough for the copy.
        // With a 64-byte buffer, 32 units are copied and the last is then zeroed, leaving 31
        // characters.
        std::memcpy(buffer.Bytes(), block.Bytes(), buffer.ByteSize());
    }
    TerminateUnits(buffer.Bytes(), buffer.ByteSize());
    return answer;
}

// Fills the buffer of a text item from its field (items 1-11, 256, 257).
void FillText(SettingsContext* context, DWORD item, FieldDescriptor* d, ItemBuffer& buffer) {
    if (item == kJcItemTelLine) {
        const std::string digits = std::to_string(static_cast<std::uint32_t>(GetFieldValue(context, d)));
        // Stops one unit early, so the zero-filled buffer supplies the terminator; a 32-bit number
        // has at most 10 digits and fits into 16 units.
        for (std::size_t i = 0; i < digits.size() && i + 1 < buffer.Chars(); ++i) {
            buffer.Text()[i] = static_cast<char16_t>(digits[i]);
        }
        return;
    }
    if (item == kJcItemProduct) {
        std::memcpy(buffer.Bytes(), kProductWord, sizeof kProductWord);
        return;
    }
    if (d) {
        GetFieldText(context, d, buffer.Text(), buffer.Chars());
    }
    if (item == kJcItemDriverVersion) {
        // A feature module may change the version text the library is told.
        JobCredentialVersionEvent record{buffer.Text(), static_cast<std::uint32_t>(buffer.Chars())};
        // The module gets the buffer itself and its length in characters, and may rewrite the text
        // in place; the termination below therefore has to come after the event.
        SendFeatureEvent(context, FeatureEvent::kJobCredentialDriverVersion, &record);
    }
    TerminateUnits(buffer.Bytes(), buffer.ByteSize());
}

// The Windows language identifier of vdmLanguageID: sublanguage << 10 | primary language.
DWORD WindowsLanguageOf(SettingsContext* context) {
    std::uint16_t sublanguage = 0;
    const std::uint16_t primary = FindLanguageEntry(
        static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmLanguageID)), &sublanguage);
    // Sublanguage 1 with primary language 9 gives 1 << 10 | 9 = 0x409.
    return static_cast<DWORD>(sublanguage) << 10 | primary;
}

// Clears the field of a credential item: the telephone line takes its node's default, the texts
// become empty.
void ClearField(SettingsContext* context, DWORD item, FieldDescriptor* d) {
    if (item == kJcItemTelLine) {
        SetFieldValue(context, d,
                      static_cast<std::uint32_t>(GetNodeDefaultValue(FieldId::vdmTelLine, context)));
        return;
    }
    SetFieldText(context, d, u"");
}

} // namespace

const JobCredentialItemRow* JobCredentialItemRows(std::size_t* count) {
    *count = sizeof(kItemRows) / sizeof(kItemRows[0]);
    return kItemRows;
}

// An answer of 0 does not mean that the field changed: a missing connection, an item not marked
// readable, an empty value and a telephone line that ParseTelLine refuses all leave it as it was.
// Product, driver version and language are not taken in this direction.
DWORD JobCredentialItemToField(SettingsContext* context, DWORD item) {
    JobCredentialBinding* b = BindingOf(context);
    if (!b || !b->connection || !b->table) {
        return 0;
    }
    if (!IsCredentialItem(item)) {
        return kJobCredentialMoreData;
    }
    FieldDescriptor* d = FindField(context, FieldOfItem(item));
    if (!d) {
        return ERROR_INVALID_PARAMETER;
    }
    ItemBuffer buffer(ItemChars(item, d));
    if (!buffer.Ok() || buffer.Chars() == 0) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // Starts at zero so that a state the library leaves unwritten counts as not readable.
    DWORD state = 0;
    const DWORD stateAnswer = b->table->itemState(b->connection, item, &state);
    if (stateAnswer != 0 || (state & kJobCredentialItemReadable) == 0) {
        return stateAnswer;
    }
    const DWORD answer = ReadItemValue(b, item, buffer);
    if (answer != 0 || buffer.Text()[0] == 0) {
        return answer;
    }
    std::uint32_t line = 0;
    if (item != kJcItemTelLine) {
        SetFieldText(context, d, buffer.Text());
    } else if (ParseTelLine(buffer.Text(), &line)) {
        SetFieldValue(context, d, line);
    }
    return answer;
}

// Sends the field's present content; kJcClearAndSendItems is the one mode that makes a difference
// here, and it changes the context too, not just what is sent.
DWORD JobCredentialFieldToItem(SettingsContext* context, DWORD item, std::uint32_t mode) {
    JobCredentialBinding* b = BindingOf(context);
    if (!b || !b->connection || !b->table) {
        return 0;
    }
    if (!IsCredentialItem(item) && (item < kJcItemProduct || item > kJcItemLanguage)) {
        return kJobCredentialMoreData;
    }
    // The language goes as a DWORD of the value kind, so it leaves before the text buffer is set
    // up.
    if (item == kJcItemLanguage) {
        const DWORD language = WindowsLanguageOf(context);
        return b->table->setItem(b->connection, item, kJobCredentialKindValue, &language, sizeof language);
    }
    FieldDescriptor* d = item == kJcItemProduct ? nullptr : FindField(context, FieldOfItem(item));
    if (item != kJcItemProduct && !d) {
        return ERROR_INVALID_PARAMETER;
    }
    ItemBuffer buffer(ItemChars(item, d));
    if (!buffer.Ok() || buffer.Chars() == 0) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // Must run before FillText, which reads the field again and so picks up the cleared value. The
    // range test keeps the product, which has no field to clear, away from ClearField.
    if (mode == kJcClearAndSendItems && IsCredentialItem(item)) {
        ClearField(context, item, d);
    }
    FillText(context, item, d, buffer);
    // The whole buffer is sent, zeros after the text included: always 32 bytes for a short item,
    // whatever the length of its text.
    return b->table->setItem(b->connection, item, kJobCredentialKindText, buffer.Bytes(), buffer.ByteSize());
}

// The pointer leads into the context's work data and is good only as long as that lives.
JobCredentialBinding* BindingOf(SettingsContext* context) {
    return context && context->work ? &context->work->jobCredentials : nullptr;
}

void TerminateUnits(BYTE* block, std::size_t bytes) {
    if (block && bytes >= 2) {
        // Finds the last whole unit: 7 bytes give offset 4, so bytes 4 and 5 are cleared and the
        // odd byte 6 is left alone.
        const std::size_t last = (bytes / 2 - 1) * 2;
        block[last] = 0;
        block[last + 1] = 0;
    }
}

void WipeBytes(void* bytes, std::size_t count) {
    // Without volatile the compiler could drop these stores, since the memory is freed right
    // afterwards and not read again.
    volatile BYTE* p = static_cast<volatile BYTE*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        p[i] = 0;
    }
}

// The size must be that of the allocation, as the block does not tell it. Null is accepted, which
// lets ItemBuffer's destructor run after a failed allocation.
void WipeAndFree(void* block, std::size_t bytes) {
    if (block) {
        WipeBytes(block, bytes);
        FreeGlobal(block);
    }
}

namespace {

// The passwords and the authentication network key: never read from printer data.
bool IsPrinterDataForbidden(FieldId field) {
    return field == FieldId::vdmJOBPassword || field == FieldId::vdmStoredPassword ||
           field == FieldId::wdmAuthenticationPassword || field == FieldId::wdmAuthenticationNetworkKey;
}

} // namespace

// Takes the fields from printer data rather than from the library, and needs no open connection.
// The answer is 0 on every path, so it tells nothing about what was loaded.
std::int32_t LoadJobCredentialFields(SettingsContext* context, JobCredentialItems mask) {
    if (!context || !context->work) {
        return 0;
    }
    for (const JobCredentialItemRow& row : kItemRows) {
        // The forbidden fields are skipped even when the mask asks for them; in this code they are
        // filled through JobCredentialItemToField instead.
        if (!HasAnyFlag(row.maskBit, mask) || row.field == kNoField || IsPrinterDataForbidden(row.field)) {
            continue;
        }
        LoadFieldByAltName(context->printer, context, FindField(context, row.field));
    }
    return 0;
}
