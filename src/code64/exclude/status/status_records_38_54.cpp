// The status records of the colour adjustments with their alternates, the colour balance, the
// header and footer, the output options, the command status, folding, the job notifications and
// the authentication mode.
//
// Packets are little-endian; a set reads only the words its packet version's layout holds
// (LayoutWord), a get writes only the fields it names.
#include "status/status_records.h"

#include "api_globals.h"
#include "api_handles.h"
#include "api_helpers.h"
#include "status/status_record_support.h"

#include "platform/wincodepage.h"
#include "platform/winspool.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/environment.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/rules.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::api {

namespace {

using namespace status;

// Both the step from null packet to size and the value layout below rest on this: the gets of
// value-sized records return 32 whether or not they were given a packet to fill.
constexpr std::uint32_t kValuePacketBytes = 32;
constexpr std::uint32_t kSwitchOffset = 28;

// Each row pairs a packet size with the interface version it came with, and the row's place is the
// packet version. Row 0 is the layout without fields, so the 32-byte packet is version 1.
constexpr PacketVersionRow kOneLayout[] = {{0, 0}, {kValuePacketBytes, 1}};

// The capabilities some records answer to.
constexpr std::uint32_t kColourModeCapability = 61;
constexpr std::uint32_t kStampCapability = 32;
constexpr std::uint32_t kHeaderOrderCapability = 79;
constexpr std::uint32_t kJobCompleteCapability = 80;
constexpr std::uint32_t kJobErrorCapability = 81;
constexpr std::uint32_t kAuthenticationCapability = 82;

// The last-error codes of these records.
constexpr DWORD kFontMissing = 8;
constexpr DWORD kTextRefused = 11;
constexpr DWORD kCommandRefused = 12;
constexpr DWORD kCommandNotReadable = 13;
constexpr DWORD kNotAdministrator = 14;

// A list a capability answers: its count first, then the values into a buffer of that many. False
// when memory for the buffer is short; an empty list when the capability answers none.
bool CapabilityValues(const StatusCall& call, std::uint32_t id, std::vector<std::uint32_t>* values) {
    // The list is emptied first, so that no return leaves values from an earlier call in it.
    values->clear();
    // The call without a buffer asks for the count. Zero and negative answers both end as an empty
    // list and true, so a caller that looks for a value refuses it as not offered instead of
    // reporting a memory failure.
    const std::int32_t count = GetCaps(call.handle, id, nullptr);
    if (count <= 0) {
        return true;
    }
    try {
        values->resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::int32_t filled = GetCaps(call.handle, id, values->data());
    // The second answer decides how many values are kept. With a count of 5 and 3 filled, the list
    // shrinks to 3; otherwise two zeros from the resize would pass as offered values. An answer
    // below 1 or above the buffer's count gives an empty list.
    values->resize(filled > 0 && filled <= count ? static_cast<std::size_t>(filled) : 0);
    return true;
}

bool Contains(const std::vector<std::uint32_t>& values, std::uint32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// A signed 16-bit packet field as the 32-bit value the settings checks take.
std::uint32_t Half(const StatusCall& call, std::uint32_t offset) {
    // The word read at this offset also covers the next 16-bit field, so its upper half is cut off
    // before the sign is extended. A field of 0xFFFF becomes -1 and is returned as 0xFFFFFFFF,
    // while 0x0005 stays 5.
    const auto word = static_cast<std::int16_t>(LayoutWord(call, offset) & 0xFFFF);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(word));
}

// Exactly two bytes are copied, so the neighbouring 16-bit field keeps its value, and the copy
// asks for no alignment of the packet.
void PutHalf(BYTE* packet, std::size_t offset, std::uint32_t value) {
    const auto half = static_cast<std::uint16_t>(value & 0xFFFF);
    std::memcpy(packet + offset, &half, sizeof half);
}

// A setting's value as the 16 bits a packet field holds.
std::uint16_t Sixteen(const StatusCall& call, FieldId item) {
    return static_cast<std::uint16_t>(Value(call, item) & 0xFFFF);
}

std::u16string FieldText(SettingsContext* context, FieldId item) {
    // The buffer starts zeroed and one unit is held back from the limit, so up to 299 units fit
    // and the last one stays zero. The string built from it therefore ends within the buffer, and
    // is empty if nothing was written.
    WCHAR text[300] = {};
    GetFieldText(context, item, text, std::size(text) - 1);
    return std::u16string(text);
}

// The result tells whether the text was taken, and callers turn a false into a refused set.
bool StoreText(SettingsContext* context, FieldId item, const std::u16string& text) {
    return SetFieldText(context, item, text.c_str()) != nullptr;
}

// --- Status 39 to 42 and 46: a colour adjustment written to its alternate while the adjust mode
// is on; the get reports the item and its three alternates.

constexpr std::uint32_t kColourModeProfile = 255;

// The colour mode 255 (a colour profile) needs the profile among the colour modes offered, and
// no adjustment of text or lines going on.
bool ProfileModeAccepted(const StatusCall& call) {
    // A shortage of memory and a list without 255 are refused alike, and neither sets a last-error
    // code here.
    std::vector<std::uint32_t> modes;
    if (!CapabilityValues(call, kColourModeCapability, &modes) || !Contains(modes, kColourModeProfile)) {
        return false;
    }
    // With the adjust mode at 1, the profile is accepted just for adjust object 2. With any other
    // mode value the object does not matter.
    return !(Value(call, FieldId::vdmAdjustMode) == 1 && Value(call, FieldId::vdmAdjustObject) != 2);
}

// The item comes from the table row, so one function serves status 39 to 42 and 46. The value is
// checked against the item itself but stored where AdjustedItem points, and both checks come
// before the store, so a refused value changes nothing.
std::int32_t SetAdjusted(const StatusCall& call) {
    const FieldId item = FieldIdOf(call.entry->mainItem);
    const std::uint32_t value = Half(call, 8);
    if (!ValueAllowed(call, item, value)) {
        return 0;
    }
    // The profile test belongs to the colour mode alone. For the other adjustments 255 is an
    // ordinary number that ValueAllowed has already judged.
    if (call.id == 39 && value == kColourModeProfile && !ProfileModeAccepted(call)) {
        return 0;
    }
    Store(call, AdjustedItem(call.context, item), value);
    return 1;
}

// The target is worked out again from the present settings, so this finds what SetAdjusted stored
// as long as the adjust state has not changed in between. Both sides are compared as 16 bits.
std::int32_t VerifyAdjusted(const StatusCall& call) {
    const FieldId item = FieldIdOf(call.entry->mainItem);
    return Sixteen(call, AdjustedItem(call.context, item)) == (Half(call, 8) & 0xFFFF) ? 1 : 0;
}

// The item's own value goes to offset 8, and alternates 0, 1 and 2 to offsets 10, 12 and 14. This
// does not go through AdjustedItem, so the answer has the same shape whether or not the adjust
// mode is on. A null packet just gets the size.
std::int32_t GetAdjusted(const StatusCall& call) {
    if (call.packet) {
        const FieldId item = FieldIdOf(call.entry->mainItem);
        PutHalf(call.packet, 8, Value(call, item));
        for (std::int32_t column = 0; column < 3; ++column) {
            PutHalf(call.packet, 10 + 2 * static_cast<std::size_t>(column),
                    Value(call, ItemAlternate(item, column)));
        }
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 43: the colour balance, red, green and blue.

constexpr FieldId kBalance[] = {FieldId::vdmColorBalanceR, FieldId::vdmColorBalanceG,
                                FieldId::vdmColorBalanceB};

// All three values are checked before the first is stored, so a refused blue cannot leave a new
// red and green behind. Red, green and blue lie at offsets 8, 10 and 12.
std::int32_t SetBalance(const StatusCall& call) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (!ValueAllowed(call, kBalance[i], Half(call, 8 + 2 * i))) {
            return 0;
        }
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        Store(call, AdjustedItem(call.context, kBalance[i]), Half(call, 8 + 2 * i));
    }
    return 1;
}

// Each colour is looked up through AdjustedItem as in SetBalance, and the first difference ends
// the check.
std::int32_t VerifyBalance(const StatusCall& call) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (Sixteen(call, AdjustedItem(call.context, kBalance[i])) != (Half(call, 8 + 2 * i) & 0xFFFF)) {
            return 0;
        }
    }
    return 1;
}

std::int32_t GetBalance(const StatusCall& call) {
    if (call.packet) {
        for (std::size_t i = 0; i < 3; ++i) {
            PutHalf(call.packet, 8 + 2 * i, Value(call, kBalance[i]));
            for (std::int32_t column = 0; column < 3; ++column) {
                // The alternates follow the three main values as groups of red, green and blue,
                // six bytes a group. Blue of column 1 lands at 14 + 6 + 4 = 24, and blue of column
                // 2 at 14 + 12 + 4 = 30, whose two bytes end exactly at the packet's 32.
                const std::size_t at = 14 + 6 * static_cast<std::size_t>(column) + 2 * i;
                PutHalf(call.packet, at, Value(call, ItemAlternate(kBalance[i], column)));
            }
        }
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 47: the header and footer, version 1 (104 bytes, interface version 8) and version 2
// with the order of the parts (108 bytes, interface version 10).

constexpr std::uint32_t kHeaderV1Bytes = 104;
// The four bytes that version 2 adds are the order word at offset 104, so the offsets of version 1
// hold for both.
constexpr std::uint32_t kHeaderV2Bytes = 108;
constexpr PacketVersionRow kHeaderLayouts[] = {{0, 0}, {kHeaderV1Bytes, 8}, {kHeaderV2Bytes, 10}};

// The offsets and slots are in bytes and must fit together: the font name takes 8 to 39 and the
// font size follows at 40, while the text takes 68 to 103 and the order word follows at 104.
constexpr std::uint32_t kPartsOffset = 4;
constexpr std::uint32_t kFontNameOffset = 8;
constexpr std::size_t kFontNameSlot = 32;
constexpr std::uint32_t kFontPointOffset = 40;
constexpr std::uint32_t kHeaderTextOffset = 68;
constexpr std::size_t kHeaderTextSlot = 36;
constexpr std::uint32_t kOrderOffset = 104;
// This is the sum of the part bits 0x1, 0x2 and 0x4. A further part in kHeaderParts needs its bit
// here too, or the mask would drop it.
constexpr std::uint32_t kAllParts = 0x7;
// In this form the string part takes its text from the packet, so the text slot is read and must
// hold a text.
constexpr std::uint32_t kOwnTextForm = 2;

// One part of the header and footer: its bit, its switch, and its position and form with their
// packet places.
struct HeaderPart {
    // This bit stands for the part in the packet's parts word at offset 4.
    std::uint32_t bit;
    FieldId select;
    FieldId position;
    FieldId form;
    // Both offsets are from the start of the packet. A part's form follows its position by 4
    // bytes, and the next part starts 8 bytes on.
    std::uint32_t positionOffset;
    std::uint32_t formOffset;
};
constexpr HeaderPart kHeaderParts[] = {
    {0x1, FieldId::vdmHFFuncSelectDate, FieldId::vdmHFDatePosi, FieldId::vdmHFDateForm, 44, 48},
    {0x2, FieldId::vdmHFFuncSelectPage, FieldId::vdmHFPagePosi, FieldId::vdmHFPageForm, 52, 56},
    {0x4, FieldId::vdmHFFuncSelectString, FieldId::vdmHFStrPosi, FieldId::vdmHFStrForm, 60, 64},
};

bool IsStringPart(const HeaderPart& part) {
    return part.select == FieldId::vdmHFFuncSelectString;
}

// The header's text or font name, read within its slot; false when the slot holds no terminator.
bool HeaderSlotText(const StatusCall& call, std::uint32_t offset, std::size_t slot, std::u16string* text) {
    return SlotText(call.packet + offset, slot, text);
}

// The order counts when the packet has the word for it and the capability answers. Set and verify
// share this test, so verify does not compare an order that set passed over.
bool HeaderOrderUsed(const StatusCall& call) {
    return SetVersion(call) >= 2 && CapabilityAnswers(call, kHeaderOrderCapability);
}

// The work is done in two passes. The first checks every chosen part, the font and the order; the
// second stores them. A value refused in the first pass thus leaves the settings as they were.
// Values of parts that are not chosen are not checked, so their words may hold anything.
std::int32_t SetHeader(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (!SetRowAllowed(call)) {
        return 0;
    }
    if (SetVersion(call) == 0) {
        return 1; // a layout without fields stores nothing
    }
    // The margin switch is turned on below when a part is chosen, so a hidden margin option
    // refuses the whole record. When the option has no node there is nothing to ask, and the set
    // goes on.
    if (const UiEntry* node = NodeOfItem(context, FieldId::vdmFuncSelectMargin);
        node && IsOptionHidden(node, 0, context) != 0) {
        return 0;
    }
    // Unknown bits are dropped and the cleaned word is written back into the caller's packet: 0xD
    // becomes 0x5, which means date and string.
    const std::uint32_t parts = Word(call.packet, kPartsOffset) & kAllParts;
    PutWord(call.packet, kPartsOffset, parts);
    // The texts are read, within their slots, only where the parts use them.
    std::u16string text;
    std::u16string fontName;
    for (const HeaderPart& part : kHeaderParts) {
        if (!(parts & part.bit)) {
            continue;
        }
        const std::uint32_t form = LayoutWord(call, part.formOffset);
        if (!ValueAllowed(call, part.position, LayoutWord(call, part.positionOffset)) ||
            !ValueAllowed(call, part.form, form)) {
            return 0;
        }
        // An own text must end within its slot and must not be empty. The copy read here is the
        // one that the second pass stores.
        if (IsStringPart(part) && form == kOwnTextForm &&
            (!HeaderSlotText(call, kHeaderTextOffset, kHeaderTextSlot, &text) || text.empty())) {
            return 0;
        }
    }
    // The answer is taken once, so the check and the later store of the order cannot disagree.
    const bool order = HeaderOrderUsed(call);
    // Font name, font size and order matter just when a part is printed. With no part chosen their
    // words are not looked at, and the record merely turns the parts off.
    if (parts != 0) {
        if (!HeaderSlotText(call, kFontNameOffset, kFontNameSlot, &fontName) || fontName.empty()) {
            return 0;
        }
        // The font lookup takes a narrow name, while the setting further down gets the UTF-16 name
        // as it was read.
        const std::string narrowName = Narrow(fontName);
        if (!IsFontInstalled(context, narrowName.c_str())) {
            SetCode(call, kFontMissing);
            return 0;
        }
        if (!ValueAllowed(call, FieldId::vdmHFFontPoint, LayoutWord(call, kFontPointOffset)) ||
            (order && !ValueAllowed(call, FieldId::vdmHFFuncSelectOrder, LayoutWord(call, kOrderOffset)))) {
            return 0;
        }
    }
    // A part that is not chosen has its switch cleared but keeps its stored position and form.
    for (const HeaderPart& part : kHeaderParts) {
        const bool on = (parts & part.bit) != 0;
        Store(call, part.select, on ? 1 : 0);
        if (!on) {
            continue;
        }
        const std::uint32_t form = LayoutWord(call, part.formOffset);
        Store(call, part.position, LayoutWord(call, part.positionOffset));
        Store(call, part.form, form);
        if (IsStringPart(part) && form == kOwnTextForm && !StoreText(context, FieldId::vdmHFString, text)) {
            return 0;
        }
    }
    // Without a part the margin switch, the font and the order stay as they were.
    if (parts == 0) {
        return 1;
    }
    Store(call, FieldId::vdmFuncSelectMargin, 1);
    if (!StoreText(context, FieldId::vdmHFFontName, fontName)) {
        return 0;
    }
    Store(call, FieldId::vdmHFFontPoint, LayoutWord(call, kFontPointOffset));
    if (order) {
        Store(call, FieldId::vdmHFFuncSelectOrder, LayoutWord(call, kOrderOffset));
    }
    return 1;
}

// The checks follow what SetHeader stores: positions, forms and the own text are compared for
// chosen parts alone, and font and order just when a part is on. A packet without fields passes,
// because its set stores nothing.
std::int32_t VerifyHeader(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (SetVersion(call) == 0) {
        return 1;
    }
    const std::uint32_t parts = Word(call.packet, kPartsOffset) & kAllParts;
    for (const HeaderPart& part : kHeaderParts) {
        const bool on = (parts & part.bit) != 0;
        // The switch is compared as on or off, so any stored value other than zero counts as on.
        if ((Value(call, part.select) != 0) != on) {
            return 0;
        }
        if (!on) {
            continue;
        }
        const std::uint32_t form = LayoutWord(call, part.formOffset);
        if (Value(call, part.position) != LayoutWord(call, part.positionOffset) ||
            Value(call, part.form) != form) {
            return 0;
        }
        std::u16string text;
        if (IsStringPart(part) && form == kOwnTextForm &&
            (!HeaderSlotText(call, kHeaderTextOffset, kHeaderTextSlot, &text) ||
             text != FieldText(context, FieldId::vdmHFString))) {
            return 0;
        }
    }
    if (parts == 0) {
        return 1;
    }
    std::u16string fontName;
    if (!HeaderSlotText(call, kFontNameOffset, kFontNameSlot, &fontName) ||
        fontName != FieldText(context, FieldId::vdmHFFontName) ||
        Value(call, FieldId::vdmHFFontPoint) != LayoutWord(call, kFontPointOffset)) {
        return 0;
    }
    if (HeaderOrderUsed(call) &&
        Value(call, FieldId::vdmHFFuncSelectOrder) != LayoutWord(call, kOrderOffset)) {
        return 0;
    }
    return 1;
}

std::int32_t GetHeader(const StatusCall& call) {
    std::uint32_t version = 0;
    // Without a layout for this call the answer is -1, even when the caller asks just for the
    // size. Otherwise the size is that of the chosen layout, 104 or 108.
    const PacketVersionRow* row = GetLayout(call, &version);
    if (!row) {
        return -1;
    }
    if (call.packet) {
        SettingsContext* context = call.context;
        std::uint32_t parts = 0;
        // Unlike set and verify, the get reports position and form for parts that are off as well;
        // the parts word alone tells which are on.
        for (const HeaderPart& part : kHeaderParts) {
            if (Value(call, part.select) != 0) {
                parts |= part.bit;
            }
            PutWord(call.packet, part.positionOffset, Value(call, part.position));
            PutWord(call.packet, part.formOffset, Value(call, part.form));
        }
        PutWord(call.packet, kPartsOffset, parts);
        WriteSlotText(call.packet + kHeaderTextOffset, kHeaderTextSlot,
                      FieldText(context, FieldId::vdmHFString));
        WriteSlotText(call.packet + kFontNameOffset, kFontNameSlot,
                      FieldText(context, FieldId::vdmHFFontName));
        PutWord(call.packet, kFontPointOffset, Value(call, FieldId::vdmHFFontPoint));
        // The order word starts at byte 104, where a version 1 packet ends, so it may be written
        // for version 2 only. Zero stands in when the capability does not answer.
        if (version >= 2) {
            PutWord(call.packet, kOrderOffset,
                    CapabilityAnswers(call, kHeaderOrderCapability)
                        ? Value(call, FieldId::vdmHFFuncSelectOrder)
                        : 0);
        }
    }
    return static_cast<std::int32_t>(row->size);
}

// --- Status 50: the command status; the sub-command at offset 4 chooses what a set or get does,
// each from the interface version it came with.

constexpr std::uint32_t kCommandPacketBytes = 300;
// The text slot at offset 40 with its 260 bytes ends exactly at the packet's 300.
constexpr PacketVersionRow kCommandLayout[] = {{0, 0}, {kCommandPacketBytes, 1}};

constexpr std::uint32_t kCommandOffset = 4;
constexpr std::uint32_t kDriverVersionOffset = 8;
constexpr std::size_t kDriverVersionSlot = 32;
// This word and the one at 28 lie inside the driver version slot, which covers 8 to 39. That works
// because a sub-command answers with either the driver version or these words, so an answer that
// needs both would overwrite itself.
constexpr std::uint32_t kCommandValueOffset = 24;
constexpr std::uint32_t kCommandExtraOffset = 28;
constexpr std::uint32_t kCommandTextOffset = 40;
constexpr std::size_t kCommandTextSlot = 260;

// The values 250 to 253 have no name here but are in use: GetCommand treats 249 to 253 as one run,
// indexed from kIndexRotation.
enum Command : std::uint32_t {
    kCoreVersion = 0,
    kUserCode = 246,
    kCopyStamp = 247,
    kPunchHoleNames = 248,
    kIndexRotation = 249,
    kJobBinderValue = 254,
    kTrackId = 256,
};

constexpr std::int32_t kUserCodeVersion = 13;
constexpr std::int32_t kStampCommandVersion = 12;
constexpr std::int32_t kTrackIdVersion = 10;
constexpr std::size_t kUserCodeMost = 8;
constexpr std::size_t kTrackIdMost = 20;
constexpr std::uint16_t kWorkPromptUserCode = 2570;
constexpr std::uint64_t kJobCodeUserCode = 0x1;
constexpr std::uint32_t kOwnStampNumber = 256;

// The core's version, as the marker in the library carries it between "=" and "*".
constexpr char kCoreVersionMarker[] = "********CoreVersion=6.649********";

// The search for the closing "*" starts behind the "=", because the marker itself opens with
// asterisks. For the marker above this cuts out "6.649". Both signs must stay in the marker, as
// their absence is not tested.
std::u16string CoreVersion() {
    const std::string_view marker(kCoreVersionMarker);
    const std::size_t start = marker.find('=') + 1;
    const std::size_t end = marker.find('*', start);
    const std::string_view version = marker.substr(start, end - start);
    return std::u16string(version.begin(), version.end());
}

// The settings that sub-commands 249 to 253 report, in sub-command order.
constexpr FieldId kReportedSwitches[] = {FieldId::vdmExtOutputIndexRotation,
                                         FieldId::vdmFuncSelectReverseCover, FieldId::vdmScaleCentering,
                                         FieldId::vdmFuncSelectChapter, FieldId::vdmFuncSelectBack};

bool FromVersion(std::int32_t version) {
    return GetDrvApiVersion() >= version;
}

// The answer is more than a yes or no to GetCommand, which puts it into the packet as it comes.
int UserCodeOffered(SettingsContext* context) {
    return IsItemUsable(context, FieldId::wdmCtrlWorkPrompt, kWorkPromptUserCode, 2);
}

// The command text's bytes up to its terminator within the slot; false without one.
bool CommandTextBytes(const StatusCall& call, std::string* bytes) {
    // The search is limited to the slot's 260 bytes, so a text without a terminator is reported
    // instead of being read past its end. The bytes are taken as they are, without conversion.
    const auto* slot = reinterpret_cast<const char*>(call.packet + kCommandTextOffset);
    const void* end = std::memchr(slot, 0, kCommandTextSlot);
    if (!end) {
        return false;
    }
    bytes->assign(slot, static_cast<const char*>(end));
    return true;
}

// The first characters of a UTF-16 text, a surrogate pair kept whole.
std::u16string FirstCharacters(const std::u16string& text, std::size_t most) {
    // The limit counts characters, not units: with a limit of 2, a surrogate pair followed by "AB"
    // gives the pair and "A", three units in all. A leading surrogate at the very end counts as
    // one unit, so the index cannot pass the text's end.
    std::size_t units = 0;
    for (std::size_t count = 0; units < text.size() && count < most; ++count) {
        const bool pair = text[units] >= 0xD800 && text[units] < 0xDC00 && units + 1 < text.size();
        units += pair ? 2 : 1;
    }
    return text.substr(0, units);
}

// The steps run from offer to rights to text, and the first that fails decides the last-error
// code. Nothing is stored before the text has passed as one to eight digits.
std::int32_t SetUserCode(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (!UserCodeOffered(context)) {
        return 0;
    }
    if (!IsAdministrator()) {
        SetCode(call, kNotAdministrator);
        return 0;
    }
    std::string code;
    if (!CommandTextBytes(call, &code)) {
        return 0; // longer than its slot
    }
    // An empty code passes this test, since no character of it fails, and is refused by the next
    // one without a code of its own.
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        SetCode(call, kTextRefused);
        return 0;
    }
    if (code.empty() || code.size() > kUserCodeMost) {
        return 0;
    }
    const std::u16string text(code.begin(), code.end());
    if (!StoreText(context, FieldId::vdmUserCode, text)) {
        return 0;
    }
    if (!ApiJobCredentialHasUserCode(context)) {
        StoreJobCode(context, kJobCodeUserCode);
        return 1;
    }
    // The printer data call takes a pointer to non-const bytes, hence the cast. A REG_SZ size is
    // in bytes and includes the terminator, so the code "1234" gives (4 + 1) * 2 = 10.
    auto* bytes = reinterpret_cast<LPBYTE>(const_cast<char16_t*>(text.c_str()));
    const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    SetPrinterDataW(ContextPrinterHandle(context), u"JCUserCode", REG_SZ, bytes, size);
    return 1;
}

// Copies a stored stamp as a new stored stamp; the settings stay as they were.
std::int32_t SetCopyStamp(const StatusCall& call) {
    SettingsContext* context = call.context;
    const std::uint32_t number = LayoutWord(call, kCommandValueOffset);
    // Stamp numbers in the packet start at 1, so 0 names none, and 256 is the place of the own
    // watermark, not a stored stamp.
    if (number == kOwnStampNumber || number == 0) {
        return 0;
    }
    std::vector<std::uint32_t> stamps;
    // A false here means that memory ran short, which is reported as an internal error. A number
    // missing from a list that was read is refused without a code.
    if (!CapabilityValues(call, kStampCapability, &stamps)) {
        SetCode(call, static_cast<DWORD>(DrvError::kInternal));
        return 0;
    }
    if (!Contains(stamps, number)) {
        return 0;
    }
    // The copy goes behind the stored stamps, so that the list gains it; the place of the stamp
    // that defines a watermark of its own (256) is never taken.
    const int copyNumber = ApiStampCount(context);
    if (copyNumber < 0 || copyNumber >= static_cast<int>(kOwnStampNumber)) {
        return 0;
    }
    // Loading a stamp goes through the settings, so they are put aside here and brought back by
    // PopUndo. The pop stands before the test of the result, so it runs on success and failure
    // alike; a return added between the two would leave the loaded stamp in the settings.
    PushUndo(context);
    // Both watermark texts are emptied so that neither stays behind from the caller's settings if
    // the load does not set it.
    StoreText(context, FieldId::wdmWmChar, u"");
    StoreText(context, FieldId::wdmWmImage, u"");
    // The packet's number counts from 1 and the load from 0, so stamp 1 is loaded as 0. The copy's
    // place is the stamp count itself: with five stored, it is 5. A failed load skips the save and
    // ends in the same error.
    const int loaded = ApiLoadStamp(context, static_cast<int>(number - 1));
    const int saved = loaded ? SaveStampOfList(context, copyNumber) : 0;
    PopUndo(context, 1);
    if (!saved) {
        SetCode(call, static_cast<DWORD>(DrvError::kInternal));
        return 0;
    }
    return 1;
}

std::int32_t SetTrackId(const StatusCall& call) {
    // The text is read within its slot; a slot without a terminator still gives its first
    // characters.
    char bytes[kCommandTextSlot + 1] = {};
    std::memcpy(bytes, call.packet + kCommandTextOffset, kCommandTextSlot);
    std::u16string text;
    if (!SlotText(reinterpret_cast<const BYTE*>(bytes), sizeof bytes, &text)) {
        return 0;
    }
    return StoreText(call.context, FieldId::vdmTrackID, FirstCharacters(text, kTrackIdMost)) ? 1 : 0;
}

// A sub-command that is unknown, or newer than the interface version, falls through to the end and
// succeeds without effect. For instance, 246 at interface version 12 matches no branch and returns
// 1.
std::int32_t SetCommand(const StatusCall& call) {
    const std::uint32_t command = LayoutWord(call, kCommandOffset);
    if (command == kUserCode && FromVersion(kUserCodeVersion)) {
        return SetUserCode(call);
    }
    // The whole run 247 to 254 came with one interface version. Of these, 247 and 254 can be set;
    // 248 to 253 just report, so setting them is refused with a code.
    if (command >= kCopyStamp && command <= kJobBinderValue && FromVersion(kStampCommandVersion)) {
        if (command == kCopyStamp) {
            return SetCopyStamp(call);
        }
        if (command == kJobBinderValue) {
            const std::uint32_t value = LayoutWord(call, kCommandValueOffset);
            if (!ValueAllowed(call, FieldId::vdmJobBinder, value)) {
                return 0;
            }
            Store(call, FieldId::vdmJobBinder, value);
            return 1;
        }
        SetCode(call, kCommandRefused);
        return 0;
    }
    if (command == kTrackId && FromVersion(kTrackIdVersion)) {
        return SetTrackId(call);
    }
    return 1; // accepted without effect
}

// The job binder value is the one sub-command with a packet value to compare. The others, the user
// code, stamp copy and track ID among them, pass unchecked.
std::int32_t VerifyCommand(const StatusCall& call) {
    if (LayoutWord(call, kCommandOffset) == kJobBinderValue && FromVersion(kStampCommandVersion)) {
        return Value(call, FieldId::vdmJobBinder) == LayoutWord(call, kCommandValueOffset) ? 1 : 0;
    }
    return 1;
}

// Sub-command 248 offers the size of the punch-hole option names only: the packet's 32-bit field
// cannot carry the address of a 64-bit caller's buffer, and an address taken from a packet is
// never written to.
std::int32_t GetPunchHoleNames(const StatusCall& call) {
    if (Word(call.packet, kCommandValueOffset) != 0) {
        SetCode(call, static_cast<DWORD>(DrvError::kRefused));
        return -1;
    }
    std::uint32_t size = 0;
    // The result has three cases: -1 is an error, 1 puts the size at offset 28, and anything else
    // leaves that word as the caller had it while the get still succeeds.
    const int found = ApiPunchHoleNamesSize(call.context, &size);
    if (found == -1) {
        SetCode(call, static_cast<DWORD>(DrvError::kInternal));
        return -1;
    }
    if (found == 1) {
        PutWord(call.packet, kCommandExtraOffset, size);
    }
    return static_cast<std::int32_t>(kCommandPacketBytes);
}

std::int32_t GetCommand(const StatusCall& call) {
    constexpr auto kAnswer = static_cast<std::int32_t>(kCommandPacketBytes);
    if (!call.packet) {
        return kAnswer;
    }
    SettingsContext* context = call.context;
    BYTE* packet = call.packet;
    const std::uint32_t command = Word(packet, kCommandOffset);
    // The driver version goes into the slot at 8 and the core's version into the text slot at 40.
    // A missing driver text is written as an empty one.
    if (command == kCoreVersion) {
        const LPCWSTR driver = DriverRecordText(context, EngineDriverSlot::kDriverVersion);
        WriteSlotText(packet + kDriverVersionOffset, kDriverVersionSlot,
                      driver ? std::u16string(driver) : u"");
        WriteSlotText(packet + kCommandTextOffset, kCommandTextSlot, CoreVersion());
        return kAnswer;
    }
    if (command == kUserCode && FromVersion(kUserCodeVersion)) {
        PutWord(packet, kCommandValueOffset, static_cast<std::uint32_t>(UserCodeOffered(context)));
        // The fetch stays ahead of the read, so that a user code it brings into the settings is
        // the one reported.
        FetchJobCodes(context, kJobCodeUserCode);
        const std::u16string code = FieldText(context, FieldId::vdmUserCode);
        // A code that is empty or longer than eight units is not reported, and the packet's text
        // slot then keeps what the caller put there.
        if (!code.empty() && code.size() <= kUserCodeMost) {
            WriteSlotText(packet + kCommandTextOffset, kCommandTextSlot, code);
        }
        return kAnswer;
    }
    if (command >= kCopyStamp && command <= kJobBinderValue && FromVersion(kStampCommandVersion)) {
        if (command == kCopyStamp) {
            SetCode(call, kCommandNotReadable);
            return -1;
        }
        if (command == kPunchHoleNames) {
            return GetPunchHoleNames(call);
        }
        if (command == kJobBinderValue) {
            PutWord(packet, kCommandValueOffset, Value(call, FieldId::vdmJobBinder));
            return kAnswer;
        }
        // Sub-commands 247, 248 and 254 have returned above, so 249 to 253 remain and the index
        // runs from 0 to 4. Sub-command 251, for example, picks entry 2, vdmScaleCentering. The
        // range test and the table's length must change together.
        const FieldId item = kReportedSwitches[command - kIndexRotation];
        // A setting that is not usable is reported as 0, whatever value is stored for it.
        PutWord(packet, kCommandValueOffset, IsItemUsable(context, item, 0, 3) ? Value(call, item) : 0);
        return kAnswer;
    }
    if (command == kTrackId && FromVersion(kTrackIdVersion)) {
        WriteSlotText(packet + kCommandTextOffset, kCommandTextSlot,
                      FirstCharacters(FieldText(context, FieldId::vdmTrackID), kTrackIdMost));
    }
    // Unknown or too new sub-commands also end here: the packet is left as it was and its size is
    // returned.
    return kAnswer;
}

// --- Status 51: folding, its type and the folding switch.

std::int32_t SetFold(const StatusCall& call) {
    // Turning folding off needs no valid type: the type word is not read and the stored type
    // stays. For turning it on, the type must be allowed and the trial must succeed before either
    // setting is stored.
    const std::uint32_t on = LayoutWord(call, kSwitchOffset);
    if (on == 0) {
        Store(call, FieldId::vdmFuncSelectFold, 0);
        return 1;
    }
    const std::uint32_t type = LayoutWord(call, 4);
    if (!ValueAllowed(call, FieldId::vdmFoldType, type) ||
        !TrialSwitchOn(call, FieldId::vdmFuncSelectFold, FieldId::vdmFoldType, type)) {
        return 0;
    }
    Store(call, FieldId::vdmFoldType, type);
    Store(call, FieldId::vdmFuncSelectFold, on);
    return 1;
}

std::int32_t VerifyFold(const StatusCall& call) {
    // The "or" binds before the "?", so the two tests together choose between 1 and 0.
    return LayoutWord(call, kSwitchOffset) == 0 || Value(call, FieldId::vdmFuncSelectFold) != 0 ? 1 : 0;
}

std::int32_t GetFold(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldId::vdmFoldType));
        PutWord(call.packet, kSwitchOffset, Value(call, FieldId::vdmFuncSelectFold));
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 52 and 53: the job notifications, each while its capability answers.

std::uint32_t NotificationCapability(std::uint32_t id) {
    // Just the rows 52 and 53 lead here, so any number but 52 is taken as 53. A further
    // notification would need its own case.
    return id == 52 ? kJobCompleteCapability : kJobErrorCapability;
}

// The capability is asked first, and the shared value-record functions do the rest. Without it a
// set answers 0 and a get -1, the latter even when the caller passes no packet and wants the size.
std::int32_t SetNotification(const StatusCall& call) {
    return CapabilityAnswers(call, NotificationCapability(call.id)) ? SetValueRecord(call) : 0;
}

std::int32_t GetNotification(const StatusCall& call) {
    return CapabilityAnswers(call, NotificationCapability(call.id)) ? GetValueRecord(call) : -1;
}

// --- Status 54: the authentication mode, 0 off, 1 on, 2 on with the secure mode.

std::int32_t GetAuthentication(const StatusCall& call) {
    // The capability is tested before the packet, so a caller asking for the size also gets -1
    // when it does not answer.
    if (!CapabilityAnswers(call, kAuthenticationCapability)) {
        return -1;
    }
    if (call.packet) {
        std::uint32_t mode = 0;
        // Two settings are folded into one number, and the secure mode counts just while
        // authentication is on: off with secure set gives 0, on without it 1, and both together 2.
        // The record has no set or verify in its row.
        if (Value(call, FieldId::vdmPrnFuncAuthenticationMode) != 0) {
            mode = Value(call, FieldId::vdmPrnFuncAuthenticationSecureMode) != 0 ? 2 : 1;
        }
        PutWord(call.packet, 4, mode);
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// The short name keeps the rows readable, and being constexpr it lets the row helpers below build
// their entries as constants.
constexpr std::uint16_t N(FieldId id) {
    return FieldNumber(id);
}

// A value record of one setting.
constexpr DrvStatusEntry ValueRow(std::uint32_t id, FieldId item) {
    // The main item is also the single related item. Set, verify and get find it through the
    // entry, so the row alone decides which setting they work on.
    return {id, 1, 1, N(item), SetValueRecord, VerifyValueRecord, GetValueRecord, {N(item)}, kOneLayout};
}

// A colour adjustment with alternates.
constexpr DrvStatusEntry AdjustedRow(std::uint32_t id, FieldId item) {
    // Rows built here share the three adjustment functions, which read the item from the entry's
    // main item. A setting placed here must therefore have alternates that ItemAlternate knows for
    // columns 0 to 2.
    return {id, 1, 1, N(item), SetAdjusted, VerifyAdjusted, GetAdjusted, {N(item)}, kOneLayout};
}

// The rows: id, enabled, newest packet layout, main item, set, verify, get, related items, layouts.
const DrvStatusEntry kRecords[] = {
    ValueRow(38, FieldId::vdmAdjustMode),
    AdjustedRow(39, FieldId::vdmColorMode),
    AdjustedRow(40, FieldId::vdmBrightness),
    AdjustedRow(41, FieldId::vdmContrast),
    AdjustedRow(42, FieldId::vdmSaturation),
    {43,
     1,
     1,
     N(FieldId::vdmColorBalanceR),
     SetBalance,
     VerifyBalance,
     GetBalance,
     {N(FieldId::vdmColorBalanceR), N(FieldId::vdmColorBalanceG), N(FieldId::vdmColorBalanceB)},
     kOneLayout},
    ValueRow(45, FieldId::vdmExtOutput2A4Fit),
    AdjustedRow(46, FieldId::vdmQualityFuncColorRevision),
    {47,
     1,
     2,
     0,
     SetHeader,
     VerifyHeader,
     GetHeader,
     {N(FieldId::vdmHFFuncSelectDate), N(FieldId::vdmHFFuncSelectPage), N(FieldId::vdmHFFuncSelectString),
      N(FieldId::vdmHFFuncSelectOrder), N(FieldId::vdmHFFontPoint)},
     kHeaderLayouts},
    ValueRow(48, FieldId::vdmExtOutputEMFSpool),
    ValueRow(49, FieldId::vdmImagePrint),
    {50, 1, 1, 0, SetCommand, VerifyCommand, GetCommand, {N(FieldId::vdmJobBinder)}, kCommandLayout},
    {51,
     1,
     1,
     N(FieldId::vdmFoldType),
     SetFold,
     VerifyFold,
     GetFold,
     {N(FieldId::vdmFoldType), N(FieldId::vdmFuncSelectFold)},
     kOneLayout},
    {52,
     1,
     1,
     N(FieldId::vdmFunc2SelectJobComplete),
     SetNotification,
     VerifyValueRecord,
     GetNotification,
     {N(FieldId::vdmFunc2SelectJobComplete)},
     kOneLayout},
    {53,
     1,
     1,
     N(FieldId::vdmFunc2SelectJobErr),
     SetNotification,
     VerifyValueRecord,
     GetNotification,
     {N(FieldId::vdmFunc2SelectJobErr)},
     kOneLayout},
    {54,
     1,
     1,
     N(FieldId::vdmPrnFuncAuthenticationMode),
     nullptr,
     nullptr,
     GetAuthentication,
     {N(FieldId::vdmPrnFuncAuthenticationMode), N(FieldId::vdmPrnFuncAuthenticationSecureMode)},
     kOneLayout},
};

} // namespace

// The span points into a table that lives as long as the program, so callers may keep it. Records
// are to be found by their id, not by place: there is no row 44, so from 45 on a row sits one
// place earlier than its id less 38.
std::span<const DrvStatusEntry> StatusRecords38To54() {
    return kRecords;
}

} // namespace gryn::api
