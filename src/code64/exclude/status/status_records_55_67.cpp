// The status records of the security pattern, presets, preview printing, the manual tray's
// orientation, user authentication and the network key, load sharing, index rotation, tray
// information, back and reverse covers, cover media and chapters.
//
// Packets are little-endian; a set reads only the words of its packet version's layout, a get
// writes only the fields it names, and every text slot is read within its bound and written
// within it.
#include "status/status_records.h"

#include "api_globals.h"
#include "api_handles.h"
#include "api_helpers.h"
#include "status/status_record_support.h"

#include "platform/wincodepage.h"
#include "platform/winfile.h"
#include "settings/core/public/environment.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"

#include <cstring>
#include <string>
#include <vector>

namespace gryn::api {

namespace {

using namespace status;

// Size in kValueLayout, the layout of the records that carry plain words; those records read no
// word past offset 12, so 32 bytes leave room after the last one.
constexpr std::uint32_t kValuePacketBytes = 32;
constexpr std::uint32_t kSwitchOff = 0;

// These numbers go to SetCode as they stand, so they are what a refused set reports. A refusal
// that names none of them returns 0 or false without setting a code here.
constexpr DWORD kCodeFontMissing = 8;
constexpr DWORD kCodeBadCharacter = 11;
constexpr DWORD kCodeNotAdministrator = 14;
constexpr DWORD kCodeRuleConflict = 15;
constexpr DWORD kCodeOperationFailed = 100;

// Records the code and nothing else: it neither returns for the caller nor undoes any store. Each
// use therefore has to be followed by its own return of 0 or false.
void Refuse(const StatusCall& call, DWORD code) {
    SetCode(call, code);
}

// The interface version gates parts of several records: 11 for setting a preset, 12 for the
// password rule of SetUser, 14 for asking after the current preset, 15 for the range kind of
// chapters. It is asked for anew at each call and not kept.
std::int32_t InForce() {
    return GetDrvApiVersion();
}

// The text of a packet slot: false when the slot holds no terminator (or the packet's layout does
// not reach it).
bool PacketText(const StatusCall& call, std::uint32_t offset, std::uint32_t bytes, std::string* text) {
    // The slot has to lie wholly inside the layout of the set's version. The password slot is the
    // tightest case: 265 + 259 = 524, exactly the size of its packet, so it just passes. Without a
    // row only the slot's own length bounds the read.
    const PacketVersionRow* row = PacketRowOf(*call.entry, SetVersion(call));
    if (!call.packet || (row && offset + bytes > row->size)) {
        return false;
    }
    // The search for the terminator stops at the slot's end, so a slot filled to its last byte
    // without a zero is refused and the read does not run on into the next field.
    const auto* slot = reinterpret_cast<const char*>(call.packet + offset);
    const void* end = std::memchr(slot, 0, bytes);
    if (!end) {
        return false;
    }
    // Takes the bytes before the terminator. On the false paths above the caller's string is left
    // as it was, which is why callers pass in an empty one.
    text->assign(slot, static_cast<const char*>(end));
    return true;
}

// Turns packet bytes into wide text through SlotText. The zero is added because a std::string
// copied into the vector brings no terminator along; empty text skips the conversion and comes
// back empty.
std::u16string Wide(const std::string& text) {
    std::u16string wide;
    if (!text.empty()) {
        std::vector<BYTE> slot(text.begin(), text.end());
        slot.push_back(0);
        SlotText(slot.data(), slot.size(), &wide);
    }
    return wide;
}

// The field's text as it stands (empty for a field the context lacks).
std::u16string FieldText(const StatusCall& call, FieldId item) {
    // The buffer starts as zeros, so a field that GetFieldText leaves unwritten reads as the empty
    // string.
    char16_t text[520] = {};
    GetFieldText(call.context, item, text, std::size(text));
    return text;
}

// SetFieldText answers with a null pointer when it fails; this turns that into false, which
// SetUser treats as a refusal.
bool StoreText(const StatusCall& call, FieldId item, const std::u16string& text) {
    return SetFieldText(call.context, item, text.c_str()) != nullptr;
}

// --- Status 55: the security pattern, a copy guard and a text pattern on the page.

constexpr std::uint32_t kPatternCapability = 84;
// The two text slots follow each other without a gap: 24 + 65 = 89 is where the font name starts
// and 89 + 35 = 124 is where the words go on. Changing one slot's length moves all that lies
// behind it.
constexpr std::uint32_t kPatternBytes = 172;
constexpr std::uint32_t kPatternTextOffset = 24;
constexpr std::uint32_t kPatternTextSlot = 65;
constexpr std::uint32_t kPatternFontOffset = 89;
constexpr std::uint32_t kPatternFontSlot = 35;
// A position word of 64 does not name a place on the page. It asks for the repeated pattern and is
// kept as the repeat switch; WritePattern does not store the 64 in the position field.
constexpr std::uint32_t kRepeatPosition = 64;
// One packet word covers two settings. 0 means outline and white background both off, 3 means
// outline on and white off, 255 means white on and outline off.
constexpr std::uint32_t kOutlineNone = 0;
constexpr std::uint32_t kOutlineOn = 3;
constexpr std::uint32_t kOutlineWhite = 255;
// The colour, density, mask and switch pattern words count in mode 2 only. In mode 3 they are
// neither checked, stored nor compared.
enum PatternMode : std::uint32_t { kPatternOff = 0, kGuardOnly = 1, kTextOnly = 2, kGuardAndText = 3 };

// Whether the value lies within the range of the item's Numeric node (unsigned comparison).
bool InNodeRange(const StatusCall& call, FieldId item, std::uint32_t value) {
    // Fails when the node yields no range. Because the comparison is unsigned, a packet word of
    // 0xFFFFFFFF is not taken for -1: it lies above any non-negative maximum and is refused.
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    return ApiNodeRange(call.context, item, &minimum, &maximum) &&
           value >= static_cast<std::uint32_t>(minimum) && value <= static_cast<std::uint32_t>(maximum);
}

// The pattern packet taken apart, shared by the set and the verify so that both read the same
// offsets. The two strings are not filled with the words: PatternAllowed reads them during a set
// and VerifyPattern reads them for its comparison.
struct PatternPacket {
    std::uint32_t mode, colour, density, mask, switchPattern;
    std::string text, fontName;
    std::uint32_t fontPoint, fontStyle, angle, position, linePitch, reverse, outline;
    bool Repeat() const { return position == kRepeatPosition; }
    // The angle counts for the repeated pattern and for position 0. For other positions
    // WritePattern stores 0 whatever the packet says, and VerifyPattern leaves the angle out.
    bool WithAngle() const { return Repeat() || position == 0; }
};

// Reads the words only and checks nothing. Text and font name stay empty, since reading them can
// fail and the modes without a text have no need of them.
PatternPacket ReadPattern(const StatusCall& call) {
    PatternPacket p{};
    p.mode = LayoutWord(call, 4);
    p.colour = LayoutWord(call, 8);
    p.density = LayoutWord(call, 12);
    p.mask = LayoutWord(call, 16);
    p.switchPattern = LayoutWord(call, 20);
    p.fontPoint = LayoutWord(call, 124);
    p.fontStyle = LayoutWord(call, 128);
    p.angle = LayoutWord(call, 132);
    p.position = LayoutWord(call, 136);
    p.linePitch = LayoutWord(call, 140);
    p.reverse = LayoutWord(call, 144);
    p.outline = LayoutWord(call, 148);
    return p;
}

// The checks of a text pattern (modes 2 and 3); false refuses (with code 8 for a missing font).
bool PatternAllowed(const StatusCall& call, PatternPacket* p) {
    // These four words are checked for the text-only mode, the one mode that stores them. A mask
    // of 0 skips the check of allowed masks because it means that no mask pattern is wanted.
    if (p->mode == kTextOnly &&
        (!ValueAllowed(call, FieldId::vdmCopyProtectColor, p->colour) ||
         !ValueAllowed(call, FieldId::vdmCopyProtectDensity, p->density) ||
         (p->mask != 0 && !ValueAllowed(call, FieldId::vdmCopyProtectTileMask, p->mask)) ||
         p->switchPattern > 1)) {
        return false;
    }
    // The text holds at most 64 characters: its slot ends with the terminator.
    if (!PacketText(call, kPatternTextOffset, kPatternTextSlot, &p->text) ||
        !PacketText(call, kPatternFontOffset, kPatternFontSlot, &p->fontName) || p->fontName.empty()) {
        return false;
    }
    // The one check here that sets a code itself. It comes after the font name is known to be
    // present and not empty.
    if (!IsFontInstalled(call.context, p->fontName.c_str())) {
        Refuse(call, kCodeFontMissing);
        return false;
    }
    if (!InNodeRange(call, FieldId::vdmCopyProtectFontPoint, p->fontPoint) ||
        !ValueAllowed(call, FieldId::vdmCopyProtectFontStyle, p->fontStyle)) {
        return false;
    }
    // Position 64 has to be let through by hand, as it is a packet value and need not be among the
    // positions the field allows.
    if (!ValueAllowed(call, FieldId::vdmCopyProtectPosi, p->position) && !p->Repeat()) {
        return false;
    }
    // Line pitch and reverse are used by the repeated pattern alone. With a fixed position they
    // may hold anything, because WritePattern does not store them then.
    if (p->Repeat() &&
        (!InNodeRange(call, FieldId::vdmCopyProtectLinePitch, p->linePitch) || p->reverse > 1)) {
        return false;
    }
    if (p->WithAngle() && !InNodeRange(call, FieldId::vdmCopyProtectAngle, p->angle)) {
        return false;
    }
    // Nothing but 0, 3 and 255 is accepted, so WritePattern and PatternOutlineHolds need to handle
    // just these three.
    return p->outline == kOutlineNone || p->outline == kOutlineOn || p->outline == kOutlineWhite;
}

// Stores a packet that has passed PatternAllowed; it checks nothing again. SetPattern has switched
// the whole function on before this runs.
void WritePattern(const StatusCall& call, const PatternPacket& p) {
    Store(call, FieldId::vdmCopyProtectFuncSelectCopyGuard, p.mode == kGuardAndText ? 1 : 0);
    if (p.mode == kTextOnly) {
        Store(call, FieldId::vdmCopyProtectColor, p.colour);
        Store(call, FieldId::vdmCopyProtectDensity, p.density);
        // Mask 0 switches the mask pattern off and leaves the stored tile mask alone. Any other
        // value switches it on and is stored. GetPattern mirrors this and reports 0 while the
        // switch is off.
        Store(call, FieldId::vdmCopyProtectFuncSelectMaskPattern, p.mask != 0 ? 1 : 0);
        if (p.mask != 0) {
            Store(call, FieldId::vdmCopyProtectTileMask, p.mask);
        }
        Store(call, FieldId::vdmCopyProtectFuncSelectSwitchPattern, p.switchPattern);
        // White background and outline exclude each other, so both are written together. In mode 3
        // an outline of 255 writes neither of them here or further down.
        if (p.outline == kOutlineWhite) {
            Store(call, FieldId::vdmCopyProtectFuncSelectWhiteBackground, 1);
            Store(call, FieldId::vdmCopyProtectFuncSelectOutline, 0);
        }
    }
    // The position field keeps its old value while repeat is on. GetPattern looks at the repeat
    // switch first and answers 64, so the old position does not show.
    if (p.Repeat()) {
        Store(call, FieldId::vdmCopyProtectFuncSelectRepeat, 1);
        Store(call, FieldId::vdmCopyProtectFuncSelectReverse, p.reverse);
        Store(call, FieldId::vdmCopyProtectLinePitch, p.linePitch);
    } else {
        // Here it is line pitch and reverse that keep their old values; switching repeat off is
        // what makes the position count again in GetPattern.
        Store(call, FieldId::vdmCopyProtectPosi, p.position);
        Store(call, FieldId::vdmCopyProtectFuncSelectRepeat, 0);
    }
    Store(call, FieldId::vdmCopyProtectAngle, p.WithAngle() ? p.angle : 0);
    if (p.outline == kOutlineOn || p.outline == kOutlineNone) {
        Store(call, FieldId::vdmCopyProtectFuncSelectOutline, p.outline == kOutlineOn ? 1 : 0);
        Store(call, FieldId::vdmCopyProtectFuncSelectWhiteBackground, 0);
    }
    StoreText(call, FieldId::vdmCopyProtectChar, Wide(p.text));
    StoreText(call, FieldId::vdmCopyProtectFontName, Wide(p.fontName));
    Store(call, FieldId::vdmCopyProtectFontPoint, p.fontPoint);
    Store(call, FieldId::vdmCopyProtectFontStyle, p.fontStyle);
}

// Sorts the packet by mode: 0 switches the function off and leaves the other pattern settings as
// they are, 1 needs no checks, 2 and 3 go through PatternAllowed and then WritePattern. A mode
// above 3 is refused.
std::int32_t SetPattern(const StatusCall& call) {
    PatternPacket p = ReadPattern(call);
    if (p.mode == kPatternOff) {
        Store(call, FieldId::vdmFuncSelectCopyProtect, 0);
        return 1;
    }
    // The function goes on before the mode and the values are checked, so the checks run on
    // settings with the pattern in use. A refusal further down returns with this store made;
    // putting settings back is not done in this function.
    Store(call, FieldId::vdmFuncSelectCopyProtect, 1);
    if (p.mode == kGuardOnly) {
        // The text has to be emptied as well. GetPattern and VerifyPattern tell the modes apart by
        // guard and text, so a text left from an earlier set would make guard only (1) read as
        // guard and text (3).
        Store(call, FieldId::vdmCopyProtectFuncSelectCopyGuard, 1);
        StoreText(call, FieldId::vdmCopyProtectChar, u"");
        return 1;
    }
    if (p.mode != kTextOnly && p.mode != kGuardAndText) {
        return 0;
    }
    if (!PatternAllowed(call, &p)) {
        return 0;
    }
    WritePattern(call, p);
    return 1;
}

// Compares the two stored switches with the one packet word, the reverse of what WritePattern
// does. The default branch stands for 255, since PatternAllowed lets no further value through.
bool PatternOutlineHolds(const StatusCall& call, const PatternPacket& p) {
    const std::uint32_t outline = Value(call, FieldId::vdmCopyProtectFuncSelectOutline);
    const std::uint32_t white = Value(call, FieldId::vdmCopyProtectFuncSelectWhiteBackground);
    switch (p.outline) {
    case kOutlineOn:
        return outline == 1 && white == 0;
    case kOutlineNone:
        return outline == 0 && white == 0;
    default:
        return p.mode != kTextOnly || white == 1; // the white background is written in mode 2 only
    }
}

std::int32_t VerifyPattern(const StatusCall& call) {
    PatternPacket p = ReadPattern(call);
    if (p.mode == kPatternOff) {
        return 1;
    }
    if (Value(call, FieldId::vdmFuncSelectCopyProtect) == 0) {
        return 0;
    }
    // The mode is not stored as such. It is worked out from the guard switch and from whether the
    // text is empty, as in GetPattern.
    const bool guard = Value(call, FieldId::vdmCopyProtectFuncSelectCopyGuard) != 0;
    const std::u16string text = FieldText(call, FieldId::vdmCopyProtectChar);
    if (p.mode == kGuardOnly) {
        return guard && text.empty() ? 1 : 0;
    }
    // An empty text cannot stand for a text pattern, because the settings would then look like
    // guard only or like no pattern. PatternAllowed accepts an empty text slot, so this is where
    // such a set is turned down.
    if (text.empty() || (p.mode == kGuardAndText && !guard)) {
        return 0;
    }
    // The results need no look: the stored text is known not to be empty here, so a slot that
    // could not be read leaves p.text empty and fails the comparison at the end.
    PacketText(call, kPatternTextOffset, kPatternTextSlot, &p.text);
    PacketText(call, kPatternFontOffset, kPatternFontSlot, &p.fontName);
    auto equal = [&](FieldId item, std::uint32_t value) { return Value(call, item) == value; };
    // With mask 0 the switch is compared, as the tile mask was not written and may hold an older
    // value. With any other mask it is the tile mask itself that must match.
    if (p.mode == kTextOnly && (!equal(FieldId::vdmCopyProtectColor, p.colour) ||
                                !equal(FieldId::vdmCopyProtectDensity, p.density) ||
                                (p.mask == 0 ? !equal(FieldId::vdmCopyProtectFuncSelectMaskPattern, 0)
                                             : !equal(FieldId::vdmCopyProtectTileMask, p.mask)) ||
                                !equal(FieldId::vdmCopyProtectFuncSelectSwitchPattern, p.switchPattern))) {
        return 0;
    }
    if (p.Repeat() ? !equal(FieldId::vdmCopyProtectFuncSelectRepeat, 1) ||
                         !equal(FieldId::vdmCopyProtectFuncSelectReverse, p.reverse) ||
                         !equal(FieldId::vdmCopyProtectLinePitch, p.linePitch)
                   : !equal(FieldId::vdmCopyProtectPosi, p.position)) {
        return 0;
    }
    if (p.WithAngle() && !equal(FieldId::vdmCopyProtectAngle, p.angle)) {
        return 0;
    }
    // The packet texts go through Wide before they are compared, the same conversion WritePattern
    // used to store them, so both sides are in the same form.
    return PatternOutlineHolds(call, p) && text == Wide(p.text) &&
                   FieldText(call, FieldId::vdmCopyProtectFontName) == Wide(p.fontName) &&
                   equal(FieldId::vdmCopyProtectFontPoint, p.fontPoint) &&
                   equal(FieldId::vdmCopyProtectFontStyle, p.fontStyle)
               ? 1
               : 0;
}

// Answers -1 when the capability does not, the packet size when no packet is given, and otherwise
// fills the packet and returns that same size. A caller can thus ask for the size first.
std::int32_t GetPattern(const StatusCall& call) {
    if (!CapabilityAnswers(call, kPatternCapability)) {
        return -1;
    }
    BYTE* packet = call.packet;
    if (!packet) {
        return static_cast<std::int32_t>(kPatternBytes);
    }
    const std::u16string text = FieldText(call, FieldId::vdmCopyProtectChar);
    const bool guard = Value(call, FieldId::vdmCopyProtectFuncSelectCopyGuard) != 0;
    std::uint32_t mode = kPatternOff;
    if (Value(call, FieldId::vdmFuncSelectCopyProtect) != 0) {
        // Guard on with a text gives 3, a text alone 2, the guard alone 1. With neither, the
        // answer is 0 even though the function switch is on, because there is nothing to print.
        mode = guard && !text.empty() ? kGuardAndText
               : !text.empty()        ? kTextOnly
               : guard                ? kGuardOnly
                                      : kPatternOff;
    }
    PutWord(packet, 4, mode);
    PutWord(packet, 8, Value(call, FieldId::vdmCopyProtectColor));
    PutWord(packet, 12, Value(call, FieldId::vdmCopyProtectDensity));
    PutWord(packet, 16,
            Value(call, FieldId::vdmCopyProtectFuncSelectMaskPattern) != 0
                ? Value(call, FieldId::vdmCopyProtectTileMask)
                : 0);
    PutWord(packet, 20, Value(call, FieldId::vdmCopyProtectFuncSelectSwitchPattern));
    WriteSlotText(packet + kPatternTextOffset, kPatternTextSlot, text);
    WriteSlotText(packet + kPatternFontOffset, kPatternFontSlot,
                  FieldText(call, FieldId::vdmCopyProtectFontName));
    PutWord(packet, 124, Value(call, FieldId::vdmCopyProtectFontPoint));
    PutWord(packet, 128, Value(call, FieldId::vdmCopyProtectFontStyle));
    PutWord(packet, 132, Value(call, FieldId::vdmCopyProtectAngle));
    // Repeat wins over the stored position, which may be left from an earlier fixed placement. The
    // 64 reported here is the same value SetPattern takes for repeat, so a packet can be read and
    // set again.
    PutWord(packet, 136,
            Value(call, FieldId::vdmCopyProtectFuncSelectRepeat) != 0
                ? kRepeatPosition
                : Value(call, FieldId::vdmCopyProtectPosi));
    PutWord(packet, 140, Value(call, FieldId::vdmCopyProtectLinePitch));
    PutWord(packet, 144, Value(call, FieldId::vdmCopyProtectFuncSelectReverse));
    // Outline is asked first. WritePattern keeps the two switches from both being on, but should
    // they be, the packet reports outline (3).
    PutWord(packet, 148,
            Value(call, FieldId::vdmCopyProtectFuncSelectOutline) != 0           ? kOutlineOn
            : Value(call, FieldId::vdmCopyProtectFuncSelectWhiteBackground) != 0 ? kOutlineWhite
                                                                                 : kOutlineNone);
    return static_cast<std::int32_t>(kPatternBytes);
}

// --- Status 56: presets, chosen by number (counted from 1); the get reads a preset's name and
// comment from the settings INI.

constexpr std::uint32_t kPresetCapability = 85;
// Name and comment lie side by side: 264 + 37 = 301 and 301 + 513 = 814. Two bytes stay free
// before the number at 816, which ends at 820.
constexpr std::uint32_t kPresetBytes = 824;
constexpr std::uint32_t kPresetNameOffset = 264;
constexpr std::uint32_t kPresetNameChars = 37;
constexpr std::uint32_t kPresetCommentOffset = 301;
constexpr std::uint32_t kPresetCommentChars = 513;
constexpr std::uint32_t kPresetNumberOffset = 816;
// Interface 11 is needed both to set a preset and for packet layout 2, the row below uses this
// same constant. Interface 14 is needed only for a get with number 0, which asks for the preset in
// use.
constexpr std::int32_t kPresetInterface = 11;
constexpr std::int32_t kCurrentPresetInterface = 14;

// Selects a preset, loads it and saves the result. The number is taken as signed so that a word
// such as 0xFFFFFFFF turns into -1 and fails the test against 1.
std::int32_t SetPreset(const StatusCall& call) {
    const auto number = static_cast<std::int32_t>(LayoutWord(call, kPresetNumberOffset));
    if (SetVersion(call) < 2 || InForce() < kPresetInterface || number < 1 ||
        number > ApiPresetCount(call.context)) {
        return 0;
    }
    // The packet counts presets from 1, the field and the loader from 0: packet number 3 is stored
    // and loaded as 2.
    Store(call, FieldId::vdmPresetNo, static_cast<std::uint32_t>(number - 1));
    // A preset that cannot be loaded is refused (its settings would not be the preset's).
    if (!ApiLoadPreset(call.context, number - 1)) {
        return 0;
    }
    // Saved only after the preset has loaded, so a failed load does not get into the saved
    // settings.
    SaveWorkAreaSettings(call.context);
    return 1;
}

// Same shift as in SetPreset: packet number 3 matches a stored 2. The preset's own settings are
// not compared.
std::int32_t VerifyPreset(const StatusCall& call) {
    const std::uint32_t number = LayoutWord(call, kPresetNumberOffset);
    return Value(call, FieldId::vdmPresetNo) == number - 1 ? 1 : 0;
}

// A value of the printer's section of the settings INI, at most `chars` characters.
std::u16string PresetText(const StatusCall& call, int index, const char* what, std::size_t chars) {
    // The key joins a fixed word, the index counted from 0 and the kind of text: preset 3 has
    // index 2, so its name is read under PresetList2Name. The characters are plain ASCII, which is
    // why they can be widened one by one.
    const std::string key = "PresetList" + std::to_string(index) + what;
    const std::u16string wideKey(key.begin(), key.end());
    // One element more than the text may hold, for the terminator that GetPrivateProfileStringW
    // adds after cutting a longer value. A missing key or section gives the empty default.
    std::vector<WCHAR> text(chars + 1, 0);
    GetPrivateProfileStringW(ApiIniSection(call.context), wideKey.c_str(), u"", text.data(),
                             static_cast<DWORD>(text.size()), ApiIniPath(call.context));
    return text.data();
}

std::int32_t GetPreset(const StatusCall& call) {
    if (!CapabilityAnswers(call, kPresetCapability)) {
        return -1;
    }
    // The layout is checked by hand: versions 0 and 1 have rows of size 0 and are refused just
    // like an unknown version, and version 2 is refused while the interface in force is below 11.
    const PacketVersionRow* row = PacketRowOf(*call.entry, call.version);
    if (!row || row->size == 0 || static_cast<std::int32_t>(row->lowestVersion) > InForce()) {
        SetCode(call, static_cast<DWORD>(DrvError::kPacketVersion));
        return -1;
    }
    // The size is given only once the version has passed, so asking for the size with a version
    // that has no layout fails too.
    if (!call.packet) {
        return static_cast<std::int32_t>(kPresetBytes);
    }
    PutWord(call.packet, 0, call.version);
    // The number is an input of the get: the caller fills in offset 816 before the call. 0 stands
    // for the preset in use.
    auto number = static_cast<std::int32_t>(Word(call.packet, kPresetNumberOffset));
    if (number == 0) {
        if (InForce() < kCurrentPresetInterface) {
            SetCode(call, static_cast<DWORD>(DrvError::kRefused));
            return -1;
        }
        const std::uint32_t current = Value(call, FieldId::vdmPresetNo);
        // Tested before 1 is added, as the value for no preset is not an index. The call succeeds
        // and leaves both text slots as the caller passed them.
        if (current == kPresetNoneValue) {
            return static_cast<std::int32_t>(kPresetBytes); // no preset in use: no texts
        }
        // Back to counting from 1, so that the range check below serves a number from the packet
        // and one from the settings alike. With 2 stored this becomes 3.
        number = static_cast<std::int32_t>(current) + 1;
    }
    if (number < 1 || number > ApiPresetCount(call.context)) {
        SetCode(call, static_cast<DWORD>(DrvError::kRefused));
        return -1;
    }
    const std::u16string name = PresetText(call, number - 1, "Name", kPresetNameChars);
    std::u16string comment;
    // The INI keeps a comment on one line, with a line break written as a backslash and the letter
    // n. The loop appends the backslash first and, when an n follows, changes it to a carriage
    // return and adds a line feed. The four characters A, backslash, n, B come out as A, CR, LF,
    // B; two characters replace two, so the length stays the same. A backslash before another
    // character is kept.
    for (const char16_t c : PresetText(call, number - 1, "Comment", kPresetCommentChars)) {
        if (c == u'n' && !comment.empty() && comment.back() == u'\\') {
            comment.back() = u'\r';
            comment += u'\n';
        } else {
            comment += c;
        }
    }
    WriteSlotText(call.packet + kPresetNameOffset, kPresetNameChars, name);
    WriteSlotText(call.packet + kPresetCommentOffset, kPresetCommentChars, comment);
    return static_cast<std::int32_t>(kPresetBytes);
}

// --- Status 57: preview printing, kept in its stored place.

constexpr std::uint32_t kPreviewCapability = 87;

// The value itself is handled by the shared SetValueRecord; what this adds is the refusal on a
// model whose capability does not answer.
std::int32_t SetPreview(const StatusCall& call) {
    if (!CapabilityAnswers(call, kPreviewCapability)) {
        return 0;
    }
    return SetValueRecord(call);
}

// The value is stored once the set has passed its check, so that a set that is refused and rolled
// back leaves the stored value as it was.
std::int32_t VerifyPreview(const StatusCall& call) {
    // Only an answer of 1 counts as passed. This verify has an effect of its own, so it has to run
    // after SetPreview and not as a mere test.
    if (VerifyValueRecord(call) != 1) {
        return 0;
    }
    StoreItem(call.context, FieldId::vdmPreviewPrint);
    return 1;
}

std::int32_t GetPreview(const StatusCall& call) {
    if (!CapabilityAnswers(call, kPreviewCapability)) {
        return -1;
    }
    // The field is read afresh from the INI before it is reported, so the answer is the stored
    // choice and not just what the context holds. Without a packet only the size is wanted, and
    // the context is left alone.
    if (call.packet) {
        ApiReadFieldFromIni(call.context, FieldId::vdmPreviewPrint);
    }
    return GetValueRecord(call);
}

// --- Status 58: the manual tray's orientation, switched by offset 4.

std::int32_t SetManualTray(const StatusCall& call) {
    // The word at 4 is both the switch and the value stored for it. Off writes the switch alone,
    // so the orientation is kept for the next time it is switched on.
    const std::uint32_t on = LayoutWord(call, 4);
    const std::uint32_t orientation = LayoutWord(call, 8);
    if (on == kSwitchOff) {
        Store(call, FieldId::vdmExtOutput2OrientationManualTray, 0);
        return 1;
    }
    // Both values are checked before either is stored; a bad orientation thus does not leave the
    // switch changed.
    if (!ValueAllowed(call, FieldId::vdmExtOutput2OrientationManualTray, on) ||
        !ValueAllowed(call, FieldId::vdmOrientationManualTray, orientation)) {
        return 0;
    }
    Store(call, FieldId::vdmExtOutput2OrientationManualTray, on);
    Store(call, FieldId::vdmOrientationManualTray, orientation);
    return 1;
}

std::int32_t VerifyManualTray(const StatusCall& call) {
    const std::uint32_t on = LayoutWord(call, 4);
    if (Value(call, FieldId::vdmExtOutput2OrientationManualTray) != on) {
        return 0;
    }
    // With the switch off the orientation is not compared, because SetManualTray did not store the
    // packet's word in that case.
    return on == 0 || Value(call, FieldId::vdmOrientationManualTray) == LayoutWord(call, 8) ? 1 : 0;
}

// Reports the orientation even while the switch is off; a caller has to look at offset 4 to know
// whether it is in use.
std::int32_t GetManualTray(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldId::vdmExtOutput2OrientationManualTray));
        PutWord(call.packet, 8, Value(call, FieldId::vdmOrientationManualTray));
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Statuses 59 and 60: the authentication mode, the user's name and password, the network key.
// Neither get hands a password or key back: they report the mode only.

constexpr std::uint32_t kAuthenticationCapability = 82;
// Setting a user needs all three of these to answer. The values of 90 and 91 also serve as the
// greatest lengths of name and password.
constexpr std::uint32_t kUserCapability = 89;
constexpr std::uint32_t kUserNameCapability = 90;
constexpr std::uint32_t kPasswordCapability = 91;
constexpr std::uint32_t kAuthenticationBytes = 524;
constexpr std::uint32_t kUserNameOffset = 8;
// The slots fill the packet to its end: 8 + 257 = 265 starts the password and 265 + 259 = 524 is
// the packet size. The key slot ends at 8 + 33 = 41 in a packet of 44.
constexpr std::uint32_t kUserNameSlot = 257;
constexpr std::uint32_t kPasswordOffset = 265;
constexpr std::uint32_t kPasswordSlot = 259;
constexpr std::uint32_t kNetworkKeyBytes = 44;
constexpr std::uint32_t kNetworkKeyOffset = 8;
constexpr std::uint32_t kNetworkKeySlot = 33;
constexpr std::size_t kNetworkKeyChars = 32;
constexpr std::int32_t kSecureModeInterface = 12;
// Each code is a single bit of its own (1 << 11, 1 << 12 and 1 << 13) and names one stored text
// for StoreJobCode.
constexpr std::uint64_t kJobCodeUserName = 2048;
constexpr std::uint64_t kJobCodePassword = 4096;
constexpr std::uint64_t kJobCodeNetworkKey = 8192;
// Two settings make up the mode: 0 is both off, 1 is authentication on with secure off, 2 is both
// on.
enum AuthenticationMode : std::uint32_t { kAuthenticationOff = 0, kAuthenticationOn = 1, kSecureMode = 2 };

// The mode as the authentication-mode status reports it; -1 when the model offers no
// authentication.
std::int32_t AuthenticationModeOf(const StatusCall& call) {
    if (!CapabilityAnswers(call, kAuthenticationCapability)) {
        return -1;
    }
    // Authentication is asked first, so a secure switch still on while authentication is off does
    // not count and the mode is 0.
    if (Value(call, FieldId::vdmPrnFuncAuthenticationMode) == 0) {
        return kAuthenticationOff;
    }
    return Value(call, FieldId::vdmPrnFuncAuthenticationSecureMode) != 0 ? kSecureMode : kAuthenticationOn;
}

// Whether every character of the text passes: no lead byte of a double-byte character, and the
// typed-character check of the kind.
bool CharactersAllowed(const std::string& text, int kind) {
    // Lead bytes are looked for in the raw bytes because the conversion to wide text would merge
    // such a pair into one character, and the second loop could no longer tell.
    for (const char c : text) {
        if (IsDBCSLeadByte(static_cast<BYTE>(c))) {
            return false;
        }
    }
    // SetUser passes kind 1 for the name and 2 for the password, so the two may allow different
    // characters.
    for (const char16_t c : Wide(text)) {
        if (!ApiIsAllowedInputChar(c, kind)) {
            return false;
        }
    }
    return true;
}

// Checks name and password in full before storing either. The name must not be empty; the password
// may be, apart from the secure-mode case below.
std::int32_t SetUser(const StatusCall& call) {
    if (!CapabilityAnswers(call, kUserCapability) || !CapabilityAnswers(call, kUserNameCapability) ||
        !CapabilityAnswers(call, kPasswordCapability)) {
        return 0;
    }
    // The lengths are compared with size(), a count of bytes. CharactersAllowed refuses lead
    // bytes, so for a text that gets through, no character takes two of them.
    const auto longestName = static_cast<std::size_t>(GetCaps(call.handle, kUserNameCapability, nullptr));
    const auto longestPassword = static_cast<std::size_t>(GetCaps(call.handle, kPasswordCapability, nullptr));
    std::string name;
    std::string password;
    if (!PacketText(call, kUserNameOffset, kUserNameSlot, &name) || name.empty() ||
        name.size() > longestName) {
        return 0;
    }
    if (!CharactersAllowed(name, 1)) {
        Refuse(call, kCodeBadCharacter);
        return 0;
    }
    if (!PacketText(call, kPasswordOffset, kPasswordSlot, &password)) {
        return 0;
    }
    // The comparison is for interface 12 exactly, not for 12 and later. There an empty password is
    // refused while the mode is secure; under other versions it passes.
    if (InForce() == kSecureModeInterface && AuthenticationModeOf(call) == kSecureMode && password.empty()) {
        return 0;
    }
    // Length comes before characters, so a password that is too long and also holds a bad
    // character is refused without code 11.
    if (password.size() > longestPassword) {
        return 0;
    }
    if (!CharactersAllowed(password, 2)) {
        Refuse(call, kCodeBadCharacter);
        return 0;
    }
    if (!StoreText(call, FieldId::wdmAuthenticationUserName, Wide(name)) ||
        !StoreText(call, FieldId::wdmAuthenticationPassword, Wide(password))) {
        return 0;
    }
    // The job codes follow only when both texts have been stored, so a failed store leads to no
    // code being recorded by this call.
    StoreJobCode(call.context, kJobCodeUserName);
    StoreJobCode(call.context, kJobCodePassword);
    return 1;
}

// Verify of the records that have nothing compared after the set: user authentication (59) and the
// cover media (66). Their sets do all the checking.
std::int32_t PassAlways(const StatusCall&) {
    return 1;
}

// Serves 59 and 60, which differ here only in the size returned, 524 or 44. It writes the word at
// offset 4 and leaves the slots for name, password and key as the caller passed them.
std::int32_t GetAuthenticationMode(const StatusCall& call) {
    const std::int32_t mode = AuthenticationModeOf(call);
    if (mode < 0) {
        return -1;
    }
    if (call.packet) {
        PutWord(call.packet, 4, static_cast<std::uint32_t>(mode));
    }
    return static_cast<std::int32_t>(call.id == 59 ? kAuthenticationBytes : kNetworkKeyBytes);
}

// Stores both authentication settings in printer data; when a store fails, the settings go back to
// their old values (and what was stored already with them), so that printer data and settings agree.
bool StoreAuthentication(const StatusCall& call, std::uint32_t oldMode, std::uint32_t oldSecure) {
    // The new values must already be in the settings when this is called: the write takes a field
    // and no value, so it is the context's current value that goes to printer data.
    SettingsContext* context = call.context;
    if (!ApiWriteFieldToPrinterData(context, FieldId::vdmPrnFuncAuthenticationMode)) {
        // Nothing has reached printer data yet at this point, so putting the two settings back is
        // enough.
        Store(call, FieldId::vdmPrnFuncAuthenticationMode, oldMode);
        Store(call, FieldId::vdmPrnFuncAuthenticationSecureMode, oldSecure);
        return false;
    }
    if (!ApiWriteFieldToPrinterData(context, FieldId::vdmPrnFuncAuthenticationSecureMode)) {
        Store(call, FieldId::vdmPrnFuncAuthenticationMode, oldMode);
        Store(call, FieldId::vdmPrnFuncAuthenticationSecureMode, oldSecure);
        // The mode had already been written with its new value. The old one is back in the
        // settings by now, so writing the field again replaces it; done before the two stores
        // above, it would write the new value once more.
        ApiWriteFieldToPrinterData(context, FieldId::vdmPrnFuncAuthenticationMode);
        return false;
    }
    return true;
}

// Checks in a fixed order: capability, administrator, mode, key. Only then does it touch settings
// and printer data, and the key comes last, once both switches are stored.
std::int32_t SetNetworkKey(const StatusCall& call) {
    if (!CapabilityAnswers(call, kAuthenticationCapability)) {
        return 0;
    }
    const std::int32_t offered = GetCaps(call.handle, kAuthenticationCapability, nullptr);
    if (!IsAdministrator()) {
        Refuse(call, kCodeNotAdministrator);
        return 0;
    }
    const std::uint32_t mode = LayoutWord(call, 4);
    // Secure mode needs a capability value of at least 2. A model that answers 1 takes modes 0 and
    // 1 and is refused for 2.
    if (mode > kSecureMode || (mode == kSecureMode && offered < 2)) {
        return 0;
    }
    std::string key;
    if (mode == kSecureMode) {
        // The key is read for mode 2 alone; in modes 0 and 1 the slot may hold anything. A slot of
        // 33 bytes with its terminator leaves at most 32 characters, the same limit the length
        // test sets.
        if (!PacketText(call, kNetworkKeyOffset, kNetworkKeySlot, &key) || key.size() > kNetworkKeyChars) {
            return 0;
        }
        for (const char c : key) {
            const auto byte = static_cast<BYTE>(c);
            // Only bytes 32 to 126, the printable ASCII characters, are taken. A tab (9) or a byte
            // such as 0xE9 is refused with code 11.
            if (byte < 32 || byte > 126 || IsDBCSLeadByte(byte)) {
                Refuse(call, kCodeBadCharacter);
                return 0;
            }
        }
    }
    // Read before the stores below, as StoreAuthentication needs them to go back when printer data
    // cannot be written.
    const std::uint32_t oldMode = Value(call, FieldId::vdmPrnFuncAuthenticationMode);
    const std::uint32_t oldSecure = Value(call, FieldId::vdmPrnFuncAuthenticationSecureMode);
    // Splits the mode into its two switches: 0 gives 0 and 0, 1 gives 1 and 0, 2 gives 1 and 1.
    // VerifyNetworkKey expects just these pairs.
    Store(call, FieldId::vdmPrnFuncAuthenticationMode, mode == kAuthenticationOff ? 0 : 1);
    Store(call, FieldId::vdmPrnFuncAuthenticationSecureMode, mode == kSecureMode ? 1 : 0);
    if (!StoreAuthentication(call, oldMode, oldSecure)) {
        return 0;
    }
    // Switching to mode 0 or 1 leaves a key stored earlier where it is; nothing is written to the
    // field and no job code is recorded.
    if (mode == kSecureMode) {
        StoreText(call, FieldId::wdmAuthenticationNetworkKey, Wide(key));
        StoreJobCode(call.context, kJobCodeNetworkKey);
    }
    return 1;
}

// Compares the two switches only; whether the key was stored is not looked at. The default branch
// is for modes above 2, which SetNetworkKey refuses.
std::int32_t VerifyNetworkKey(const StatusCall& call) {
    const bool on = Value(call, FieldId::vdmPrnFuncAuthenticationMode) != 0;
    const bool secure = Value(call, FieldId::vdmPrnFuncAuthenticationSecureMode) != 0;
    switch (LayoutWord(call, 4)) {
    case kAuthenticationOff:
        return !on && !secure ? 1 : 0;
    case kAuthenticationOn:
        return on && !secure ? 1 : 0;
    case kSecureMode:
        return on && secure ? 1 : 0;
    default:
        return 1;
    }
}

// --- Status 61: load sharing, through the offered rows of the load-share modes.

std::int32_t SetLoadShare(const StatusCall& call) {
    // The packet carries a row's value, the setting holds that row's kind. The set looks for an
    // offered row by value, the get goes the other way.
    const std::uint32_t value = LayoutWord(call, 4);
    const LoadShareMode* modes = LoadShareModes();
    for (std::size_t i = 0; i < kLoadShareModes; ++i) {
        if (modes[i].value != value || !modes[i].offered) {
            continue;
        }
        // The kind is stored on trial because the rule test works on the settings as they stand.
        // When it reports a conflict, the old kind goes back before code 15 is set. The first
        // offered row with the value decides; later rows are not tried.
        const std::uint32_t old = Value(call, FieldId::vdmLoadShare);
        Store(call, FieldId::vdmLoadShare, modes[i].kind);
        if (ApiRecalcAndTest863(call.context)) {
            Store(call, FieldId::vdmLoadShare, old);
            Refuse(call, kCodeRuleConflict);
            return 0;
        }
        return 1;
    }
    // Reached when no offered row has the value, including when a row has it but is not offered.
    // Nothing has been stored then.
    return 0;
}

// Looks for a row that contradicts the setting, so a value without an offered row passes;
// SetLoadShare has refused it before. Offered rows with the same value must also share their kind,
// or the verify fails after a good set.
std::int32_t VerifyLoadShare(const StatusCall& call) {
    const std::uint32_t value = LayoutWord(call, 4);
    const std::uint32_t now = Value(call, FieldId::vdmLoadShare);
    const LoadShareMode* modes = LoadShareModes();
    for (std::size_t i = 0; i < kLoadShareModes; ++i) {
        if (modes[i].value == value && modes[i].offered && modes[i].kind != now) {
            return 0;
        }
    }
    return 1;
}

std::int32_t GetLoadShare(const StatusCall& call) {
    if (call.packet) {
        const std::uint32_t now = Value(call, FieldId::vdmLoadShare);
        const LoadShareMode* modes = LoadShareModes();
        // The loop does not stop at a match, so the last offered row of the current kind is the
        // one reported. If none matches, offset 4 keeps what the caller put there.
        for (std::size_t i = 0; i < kLoadShareModes; ++i) {
            if (modes[i].offered && modes[i].kind == now) {
                PutWord(call.packet, 4, modes[i].value);
            }
        }
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 62: index rotation with shift printing, on index paper only.

constexpr std::uint32_t kIndexPaper = 272;

// Folds two switches into one word: 0 for no rotation, 1 for rotation alone, 2 for rotation with
// shift printing. Shift printing without rotation reads as 0.
std::uint32_t IndexRotationNow(const StatusCall& call) {
    if (Value(call, FieldId::vdmExtOutputIndexRotation) == 0) {
        return 0;
    }
    return Value(call, FieldId::vdmExtOutputShiftPrint) != 0 ? 2 : 1;
}

std::int32_t SetIndexRotation(const StatusCall& call) {
    const std::uint32_t value = LayoutWord(call, 4);
    if (value > 2) {
        return 0;
    }
    // The paper rule holds for every value, 0 included: on other paper even switching off is
    // refused with code 15. A value above 2 is turned away before this, without a code.
    if (Value(call, FieldId::vdmMediaType) != kIndexPaper) {
        Refuse(call, kCodeRuleConflict);
        return 0;
    }
    // Both switches are written each time, so going from 2 to 1 clears shift printing. Value 2
    // gives 1 and 1, value 1 gives 1 and 0, value 0 gives 0 and 0.
    Store(call, FieldId::vdmExtOutputIndexRotation, value == 0 ? 0 : 1);
    Store(call, FieldId::vdmExtOutputShiftPrint, value == 2 ? 1 : 0);
    return 1;
}

// Stricter than IndexRotationNow, which ignores shift printing while rotation is off: here value 0
// needs both switches off. The default branch stands for 2, the only other value the set accepts.
std::int32_t VerifyIndexRotation(const StatusCall& call) {
    const bool rotation = Value(call, FieldId::vdmExtOutputIndexRotation) != 0;
    const bool shift = Value(call, FieldId::vdmExtOutputShiftPrint) != 0;
    switch (LayoutWord(call, 4)) {
    case 0:
        return !rotation && !shift ? 1 : 0;
    case 1:
        return rotation && !shift ? 1 : 0;
    default:
        return rotation && shift ? 1 : 0;
    }
}

std::int32_t GetIndexRotation(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, IndexRotationNow(call));
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 63: what the settings hold for one input tray, and its size limits.

constexpr std::uint32_t kTrayInfoBytes = 56;
// The packet is version, tray, four words of settings from 8, then two groups of four limits at 24
// and 40; 40 + 16 = 56 bytes.
constexpr std::uint32_t kInputTrayCapability = 2;
constexpr std::uint32_t kSharedTray = 4;
// For tray 4 a rule can narrow the search to one entry of kTraySlots. This is that entry's index,
// counted from 0, and not a tray number.
constexpr std::size_t kSharedTraySlot = 27;
constexpr std::uint16_t kSharedTrayOption = 8;

// Whether the tray is one of those the input-tray capability lists.
bool IsListedTray(const StatusCall& call, std::uint32_t tray) {
    // The list is asked for twice: with no buffer to learn the count, then with a buffer of that
    // size. The loop stops at the smaller of the two answers, so it stays inside the buffer, and a
    // negative second answer gives no pass at all.
    const std::int32_t count = GetCaps(call.handle, kInputTrayCapability, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<std::int32_t> trays(static_cast<std::size_t>(count), 0);
    const std::int32_t filled = GetCaps(call.handle, kInputTrayCapability, trays.data());
    for (std::int32_t i = 0; i < filled && i < count; ++i) {
        if (static_cast<std::uint32_t>(trays[static_cast<std::size_t>(i)]) == tray) {
            return true;
        }
    }
    return false;
}

// A get alone, with no set or verify in its row. The tray number is an input at offset 4, so
// without a packet there is nothing to look up and just the size is returned.
std::int32_t GetTrayInformation(const StatusCall& call) {
    BYTE* packet = call.packet;
    if (!packet) {
        return static_cast<std::int32_t>(kTrayInfoBytes);
    }
    PutWord(packet, 0, call.version);
    const std::uint32_t tray = Word(packet, 4);
    if (!IsListedTray(call, tray)) {
        SetCode(call, static_cast<DWORD>(DrvError::kRefused));
        return -1;
    }
    // Clears from offset 8 on, which keeps the version and the caller's tray number. A tray with
    // no entry in kTraySlots then reports zeros for its paper, orientation, media and lock fields.
    std::memset(packet + 8, 0, kTrayInfoBytes - 8);
    // The rule is evaluated for tray 4 only, as && stops before it for any other tray.
    const bool sharedRule = tray == kSharedTray &&
                            EvalOptionRuleOf(call.context, FieldId::dmDefaultSource, kSharedTrayOption) != 0;
    // The index of the matching entry is also the distance from the first field of each of the
    // four runs, so kTraySlots and those runs have to keep the same order. Entry 2, for example,
    // reads the fields two after vdmTray1Paper, vdmTrayOrient0 and so on. If several entries name
    // the tray, the last one's values stay.
    for (std::size_t i = 0; i < std::size(kTraySlots); ++i) {
        if (static_cast<std::uint32_t>(kTraySlots[i]) != tray || (sharedRule && i != kSharedTraySlot)) {
            continue;
        }
        PutWord(packet, 8, Value(call, FieldIdAfter(FieldId::vdmTray1Paper, static_cast<unsigned>(i))));
        PutWord(packet, 12, Value(call, FieldIdAfter(FieldId::vdmTrayOrient0, static_cast<unsigned>(i))));
        PutWord(packet, 16, Value(call, FieldIdAfter(FieldId::vdmTray1Media, static_cast<unsigned>(i))));
        PutWord(packet, 20, Value(call, FieldIdAfter(FieldId::vdmTrayLock0, static_cast<unsigned>(i))));
    }
    // Both arrays start at zero, so a limit that is not filled in is reported as 0. The first goes
    // to offsets 24 to 36, the second to 40 to 52.
    std::int32_t limits1[4] = {};
    std::int32_t limits2[4] = {};
    ApiTraySizeLimits(call.context, static_cast<std::int32_t>(tray), limits1, limits2);
    for (std::uint32_t i = 0; i < 4; ++i) {
        PutWord(packet, 24 + 4 * i, static_cast<std::uint32_t>(limits1[i]));
        PutWord(packet, 40 + 4 * i, static_cast<std::uint32_t>(limits2[i]));
    }
    return static_cast<std::int32_t>(kTrayInfoBytes);
}

// --- Statuses 64 and 65: the back cover and the reverse cover, a mode (the cover's type), a tray
// and whether the cover is printed on its outside.

struct CoverItems {
    // The fields in which the two covers differ, plus the highest mode of each. With them
    // SetCover, VerifyCover and GetCover serve both records; the outside field is not here because
    // both covers use the same one.
    FieldId function;
    FieldId type;
    FieldId tray;
    std::uint32_t lastMode;
};

CoverItems CoverOf(std::uint32_t id) {
    // Any id but 64 is taken for the reverse cover, so a further record using the cover functions
    // would need a case of its own.
    if (id == 64) {
        return {FieldId::vdmFuncSelectBack, FieldId::vdmBackCoverType, FieldId::vdmBackCoverInputTray, 3};
    }
    return {FieldId::vdmFuncSelectReverseCover, FieldId::vdmReverseCoverType,
            FieldId::vdmReverseCoverInputTray, 2};
}

// The type of a mode: the back cover's modes 1, 2 and 3 are types 0, 2 and 3; the reverse cover's
// modes 1 and 2 are types 1 and 2.
std::uint32_t CoverTypeOf(std::uint32_t id, std::uint32_t mode) {
    // No two modes of a cover share a type, and GetCover relies on this to get from the stored
    // type back to the mode.
    if (id == 64) {
        return mode == 1 ? 0 : mode;
    }
    return mode;
}

// The answer depends on the settings at the moment of the call. SetCover therefore asks while the
// cover is on for trial, and VerifyCover asks on the finished settings.
bool OutsideUsable(const StatusCall& call) {
    return IsItemUsable(call.context, FieldId::vdmExtOutput2ReverseCoverOutside, 0, 3) != 0;
}

std::int32_t SetCover(const StatusCall& call) {
    const CoverItems items = CoverOf(call.id);
    const std::uint32_t mode = LayoutWord(call, 4);
    const std::uint32_t tray = LayoutWord(call, 8);
    const std::uint32_t outside = LayoutWord(call, 12);
    // Off clears the function switch alone; type, tray and outside are kept and are not checked.
    if (mode == 0) {
        Store(call, items.function, 0);
        return 1;
    }
    if (mode > items.lastMode) {
        return 0;
    }
    // Mode 3 of the back cover needs duplex on. It is tested before anything is stored, so no
    // restoring is needed here.
    if (call.id == 64 && mode == 3 && Value(call, FieldId::vdmFuncSelectDuplex) == 0) {
        Refuse(call, kCodeRuleConflict);
        return 0;
    }
    if (!ValueAllowed(call, items.tray, tray)) {
        return 0;
    }
    const std::uint32_t type = CoverTypeOf(call.id, mode);
    // The checks run on the settings with the cover on; the copy puts them back before the writes.
    const DevmodeCopy copy(call.context);
    // Without a copy the trial below could not be undone, so the set stops with code 100 before
    // changing anything.
    if (!copy.Taken()) {
        SetCode(call, kCodeOperationFailed);
        return 0;
    }
    // Function and tray go in before the type is tested, so the node rules see the cover as it
    // would be. An answer of 5 is treated as a conflict, and the settings are restored before the
    // refusal.
    Store(call, items.function, 1);
    Store(call, items.tray, tray);
    if (call.id == 64 && mode == 3 && ApiCanSetByNode(call.context, items.type, type) == 5) {
        copy.Restore();
        Refuse(call, kCodeRuleConflict);
        return 0;
    }
    Store(call, items.type, type);
    // Kept in a variable because the restore below takes away the settings it was worked out from;
    // the last write still needs the answer. If the outside item is not usable, the packet's word
    // is neither checked nor stored.
    const bool usable = OutsideUsable(call);
    if (usable && !ValueAllowed(call, FieldId::vdmExtOutput2ReverseCoverOutside, outside)) {
        copy.Restore();
        return 0;
    }
    // Ends the trial on the good path too. What stays in the settings comes from the four stores
    // that follow.
    copy.Restore();
    Store(call, items.function, 1);
    Store(call, items.type, type);
    Store(call, items.tray, tray);
    if (usable) {
        Store(call, FieldId::vdmExtOutput2ReverseCoverOutside, outside);
    }
    return 1;
}

std::int32_t VerifyCover(const StatusCall& call) {
    const CoverItems items = CoverOf(call.id);
    const std::uint32_t mode = LayoutWord(call, 4);
    if (mode == 0) {
        return Value(call, items.function) == 0 ? 1 : 0;
    }
    // A mode above the cover's last has no type to compare with and skips this test; SetCover has
    // refused it already.
    if (mode <= items.lastMode && Value(call, items.type) != CoverTypeOf(call.id, mode)) {
        return 0;
    }
    if (Value(call, items.tray) != LayoutWord(call, 8)) {
        return 0;
    }
    // The outside word is compared only where it is usable, matching SetCover, which does not
    // store it otherwise.
    return !OutsideUsable(call) ||
                   Value(call, FieldId::vdmExtOutput2ReverseCoverOutside) == LayoutWord(call, 12)
               ? 1
               : 0;
}

std::int32_t GetCover(const StatusCall& call) {
    if (!call.packet) {
        return static_cast<std::int32_t>(kValuePacketBytes);
    }
    const CoverItems items = CoverOf(call.id);
    if (Value(call, items.function) == 0) {
        PutWord(call.packet, 4, 0);
    } else {
        // Finds the mode by trying each one's type. A back cover of type 2 fails for mode 1 (type
        // 0) and matches mode 2. A type that belongs to no mode, such as 0 on the reverse cover,
        // leaves offset 4 as the caller passed it.
        const std::uint32_t type = Value(call, items.type);
        for (std::uint32_t mode = 1; mode <= items.lastMode; ++mode) {
            if (CoverTypeOf(call.id, mode) == type) {
                PutWord(call.packet, 4, mode);
            }
        }
    }
    // Tray and outside are reported even when the cover is off, so mode 0 at offset 4 is what
    // tells a caller that they are not in use.
    PutWord(call.packet, 8, Value(call, items.tray));
    PutWord(call.packet, 12, Value(call, FieldId::vdmExtOutput2ReverseCoverOutside));
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 66: one media type for every cover and insert.

constexpr FieldId kCoverMedia[] = {FieldId::vdmCoverMediaType, FieldId::vdmBackCoverMediaType,
                                   FieldId::vdmMPInputMediaType, FieldId::vdmChapterMediaType,
                                   FieldId::vdmReverseCoverMediaType};

// The value is checked against the front cover's field only and then stored in all five, so one
// check stands for the whole group.
std::int32_t SetCoverMedia(const StatusCall& call) {
    const std::uint32_t value = LayoutWord(call, 4);
    if (!ValueAllowed(call, FieldId::vdmCoverMediaType, value)) {
        return 0;
    }
    for (const FieldId item : kCoverMedia) {
        Store(call, item, value);
    }
    return 1;
}

// One of the five fields answers for all of them. That fits after SetCoverMedia; if the fields
// have since been set apart, the others' values do not show here.
std::int32_t GetCoverMedia(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldId::vdmMPInputMediaType));
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 67: chapters, switched on and off, added, removed one by one or all at once.

constexpr std::uint32_t kLastPage = 30000;
// Matches the lowest interface of chapter layout 2, the one with room for an end page; both come
// in with interface 15.
constexpr std::int32_t kRangeKindInterface = 15;
enum ChapterOperation : std::uint32_t {
    kSwitchOnly = 0,
    kAddChapter = 1,
    kRemoveChapter = 2,
    kRemoveAll = 3
};
// There is no kind 2, so ChapterAllowed tests for the three values by name and not for a range.
enum ChapterKind : std::uint32_t { kKindTray = 0, kKindSheet = 1, kKindRange = 3 };

// Member order matters, as ReadChapter fills the struct by position. The end page sits at offset
// 36, just past the 36 bytes of layout 1, and so belongs to layout 2 alone.
struct ChapterPacket {
    std::uint32_t on, operation, index, page, kind, tray, print, endPage;
};

ChapterPacket ReadChapter(const StatusCall& call) {
    // Offset 12 is left out on purpose: it holds the number of chapters, which GetChapter writes
    // and a set does not take from the packet.
    return {LayoutWord(call, 4),  LayoutWord(call, 8),  LayoutWord(call, 16), LayoutWord(call, 20),
            LayoutWord(call, 24), LayoutWord(call, 28), LayoutWord(call, 32), LayoutWord(call, 36)};
}

std::uint32_t ChapterCount(const StatusCall& call) {
    return Value(call, FieldId::wdmChapterNum);
}

// Both ends count: 1 and 30000 pass, 0 and 30001 do not.
bool InPages(std::uint32_t page) {
    return page >= 1 && page <= kLastPage;
}

// The checks of a chapter to add; false refuses (code 15 for a rule conflict). The tray of kind 0
// is written for the print check.
bool ChapterAllowed(const StatusCall& call, const ChapterPacket& c) {
    if (!InPages(c.page) || (c.kind != kKindTray && c.kind != kKindSheet &&
                             !(c.kind == kKindRange && InForce() >= kRangeKindInterface))) {
        return false;
    }
    if (c.kind == kKindTray) {
        if (!ValueAllowed(call, FieldId::wdmChapterTray, c.tray) || c.print > 2) {
            return false;
        }
        // Print value 2 needs duplex on, like mode 3 of the back cover, and is refused with the
        // same code 15.
        if (c.print == 2 && Value(call, FieldId::vdmFuncSelectDuplex) == 0) {
            Refuse(call, kCodeRuleConflict);
            return false;
        }
        // The print value is judged against the tray in the settings, so the tray has to be stored
        // first. An answer of 4 is the conflict here, where SetCover looks for 5.
        Store(call, FieldId::wdmChapterTray, c.tray);
        if (ApiCanSetByNode(call.context, FieldId::wdmChapterPrint, c.print) == 4) {
            Refuse(call, kCodeRuleConflict);
            return false;
        }
    }
    if (c.kind == kKindRange) {
        if (!ValueAllowed(call, FieldId::wdmChapterTray, c.tray)) {
            return false;
        }
        // Layout 1 has no end page, so there is nothing to check for it. In layout 2 the end page
        // may equal the start page, which gives a range of one page, but may not lie before it.
        if (SetVersion(call) >= 2 && (!InPages(c.endPage) || c.endPage < c.page)) {
            return false;
        }
    }
    return true;
}

// Puts the new chapter's values into the fields before RunChapterOperation, whose record carries
// page numbers only and no kind, tray or print. The page is stored as decimal text. A sheet (kind
// 1) takes neither tray nor print, so those fields keep their old values.
void WriteChapterItems(const StatusCall& call, const ChapterPacket& c) {
    Store(call, FieldId::wdmChapterKind, c.kind);
    StoreText(call, FieldId::wdmChapterPage, Wide(std::to_string(c.page)));
    if (c.kind == kKindTray || c.kind == kKindRange) {
        Store(call, FieldId::wdmChapterTray, c.tray);
    }
    if (c.kind == kKindTray) {
        Store(call, FieldId::wdmChapterPrint, c.print);
    }
}

// Runs the chapter operation; false refuses with its code. An operation the chapter module could
// not carry out at all is refused too (code 100), not reported as done.
bool RunChapterOperation(const StatusCall& call, const ChapterPacket& c, std::uint32_t count) {
    // The record passes values both ways and its places change meaning with the operation: adding
    // takes the page in 0 and the end page in 2 and gives its conflict mark in 3, while removing
    // one takes the index in 0 and answers in 1.
    std::int32_t record[8] = {};
    switch (c.operation) {
    case kAddChapter:
        record[0] = static_cast<std::int32_t>(c.page);
        record[2] = SetVersion(call) >= 2 ? static_cast<std::int32_t>(c.endPage) : 0;
        // Two kinds of failure are kept apart: false means that the operation was not carried out
        // (code 100), a mark in record[3] that it ran and met a conflict (code 15).
        if (!ApiChapterOperation(call.context, 2, record)) {
            Refuse(call, kCodeOperationFailed);
            return false;
        }
        if (record[3] != 0) {
            Refuse(call, kCodeRuleConflict);
            return false;
        }
        return true;
    case kRemoveChapter:
        // The packet counts chapters from 1, the operation from 0: index 1 removes chapter 0.
        // SetChapter has made sure that the index is at least 1, so this cannot wrap.
        record[0] = static_cast<std::int32_t>(c.index - 1);
        if (!ApiChapterOperation(call.context, 3, record) || record[1] != 0) {
            Refuse(call, kCodeOperationFailed);
            return false;
        }
        // The count was taken before the removal, so 1 means that the last chapter has just gone;
        // the function is then switched off, as VerifyChapter expects.
        if (count == 1) {
            Store(call, FieldId::vdmFuncSelectChapter, 0);
        }
        return true;
    // Stands for removing all: SetChapter handles operation 0 itself and refuses those above 3.
    // The answer comes back in record[0], which went in as 0.
    default:
        if (!ApiChapterOperation(call.context, 4, record) || record[0] != 0) {
            Refuse(call, kCodeOperationFailed);
            return false;
        }
        Store(call, FieldId::vdmFuncSelectChapter, 0);
        return true;
    }
}

std::int32_t SetChapter(const StatusCall& call) {
    const ChapterPacket c = ReadChapter(call);
    if (!SetRowAllowed(call) || c.on > 1) {
        return 0;
    }
    // Has to come before the count is read; GetChapter keeps to the same order.
    StartApiChapterData(call.context);
    const std::uint32_t count = ChapterCount(call);
    if (c.operation == kSwitchOnly) {
        // Switching on with no chapters is not refused but stored as off, and VerifyChapter
        // expects 0 in that case. With chapters present the packet's word is stored as it is.
        Store(call, FieldId::vdmFuncSelectChapter, c.on == 1 && count == 0 ? 0 : c.on);
        return 1;
    }
    // On for the checks that follow, whatever the packet says; the packet's own word replaces it
    // once they have passed.
    Store(call, FieldId::vdmFuncSelectChapter, 1);
    if (c.operation > kRemoveAll) {
        return 0;
    }
    // With no chapters the count is 0 and every index is refused. The end of the range is
    // included, since the index counts from 1.
    if (c.operation == kRemoveChapter && (c.index < 1 || c.index > count)) {
        return 0;
    }
    if (c.operation == kAddChapter && !ChapterAllowed(call, c)) {
        return 0;
    }
    // Must come before the operation: removing the last chapter or all of them switches the
    // function off, and storing the packet's word afterwards would switch it on again.
    Store(call, FieldId::vdmFuncSelectChapter, c.on);
    if (c.operation == kAddChapter) {
        WriteChapterItems(call, c);
    }
    return RunChapterOperation(call, c, count) ? 1 : 0;
}

// The number value of the chapter page's text.
std::uint32_t ChapterPageNumber(const StatusCall& call) {
    // Reads leading digits and stops at the first other character, so 12-20 gives 12 and an empty
    // text gives 0. It also stops once the number is above 300000; the largest result is 3000009,
    // which keeps the multiplication from overflowing.
    std::uint32_t number = 0;
    for (const char16_t c : FieldText(call, FieldId::wdmChapterPage)) {
        if (c < u'0' || c > u'9' || number > kLastPage * 10) {
            break;
        }
        number = number * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    return number;
}

// Checks the state after the set, by operation. The chapter count is read after the change, so it
// shows whether an addition or a removal took effect.
std::int32_t VerifyChapter(const StatusCall& call) {
    const ChapterPacket c = ReadChapter(call);
    const bool chapters = ChapterCount(call) != 0;
    const std::uint32_t function = Value(call, FieldId::vdmFuncSelectChapter);
    switch (c.operation) {
    case kSwitchOnly:
        // Without chapters the function has to be off even when the packet asked for on, as
        // SetChapter stores it that way.
        return function == (chapters ? c.on : 0) ? 1 : 0;
    case kAddChapter: {
        if (!chapters || function != c.on || Value(call, FieldId::wdmChapterKind) != c.kind ||
            ChapterPageNumber(call) != c.page) {
            return 0;
        }
        // Compared for kinds 0 and 3 only. A sheet does not store its tray, so a difference there
        // says nothing.
        const bool trayHolds = Value(call, FieldId::wdmChapterTray) == c.tray;
        if (c.kind == kKindTray) {
            return trayHolds && Value(call, FieldId::wdmChapterPrint) == c.print ? 1 : 0;
        }
        return c.kind != kKindRange || trayHolds ? 1 : 0;
    }
    case kRemoveChapter:
        // After one removal chapters may be left, and then any state of the switch is fine. If
        // none are left, the function must be off.
        return chapters || function == 0 ? 1 : 0;
    case kRemoveAll:
        return !chapters && function == 0 ? 1 : 0;
    default:
        return 1;
    }
}

// The layout is settled first, since the size returned depends on the version: 36 bytes for layout
// 1, 40 for layout 2.
std::int32_t GetChapter(const StatusCall& call) {
    std::uint32_t version = 0;
    const PacketVersionRow* row = GetLayout(call, &version);
    if (!row) {
        return -1;
    }
    BYTE* packet = call.packet;
    if (!packet || row->size == 0) {
        return static_cast<std::int32_t>(row->size);
    }
    StartApiChapterData(call.context);
    const std::uint32_t count = ChapterCount(call);
    // The index is an input at offset 16. 0 asks for the switch and the count only, 1 up to the
    // count asks for that chapter as well, and anything higher is refused before the packet is
    // written.
    const std::uint32_t index = Word(packet, 16);
    if (index > count) {
        SetCode(call, static_cast<DWORD>(DrvError::kRefused));
        return -1;
    }
    SendSettingsChangedEvent(call.context);
    SaveWorkAreaSettings(call.context);
    PutWord(packet, 4, Value(call, FieldId::vdmFuncSelectChapter));
    PutWord(packet, 12, count);
    if (index != 0) {
        // The first place takes the index counted from 0, the rest start at zero. Operation 5
        // answers in places 1 to 5, in the order page, kind, tray, print and end page, which is
        // the order of offsets 20 to 36 in ReadChapter.
        std::int32_t record[8] = {static_cast<std::int32_t>(index - 1)};
        ApiChapterOperation(call.context, 5, record);
        PutWord(packet, 20, static_cast<std::uint32_t>(record[1]));
        PutWord(packet, 24, static_cast<std::uint32_t>(record[2]));
        PutWord(packet, 28, static_cast<std::uint32_t>(record[3]));
        PutWord(packet, 32, static_cast<std::uint32_t>(record[4]));
        // The word at 36 lies outside the 36 bytes of layout 1; writing it for that version would
        // run past the end of the caller's packet.
        if (version >= 2) {
            PutWord(packet, 36, static_cast<std::uint32_t>(record[5]));
        }
    }
    return static_cast<std::int32_t>(row->size);
}

// Shortens the table below, which holds field numbers and not FieldId values.
constexpr std::uint16_t N(FieldId id) {
    return FieldNumber(id);
}

// The position in each of these arrays is the packet version, and a row gives the size and the
// lowest interface version for it. Row 0 is a filler, so that version 1 finds its layout at index
// 1.
constexpr PacketVersionRow kValueLayout[] = {{0, 0}, {kValuePacketBytes, 1}};
constexpr PacketVersionRow kPatternLayout[] = {{0, 0}, {kPatternBytes, 1}};
// Only layout 2 of the preset packet exists; row 1 is no layout.
constexpr PacketVersionRow kPresetLayouts[] = {{0, 0}, {0, 0}, {kPresetBytes, kPresetInterface}};
constexpr PacketVersionRow kAuthenticationLayout[] = {{0, 0}, {kAuthenticationBytes, 1}};
constexpr PacketVersionRow kNetworkKeyLayout[] = {{0, 0}, {kNetworkKeyBytes, 1}};
constexpr PacketVersionRow kTrayInfoLayout[] = {{0, 0}, {kTrayInfoBytes, 1}};
// Layout 2 adds four bytes to layout 1, the end page at offset 36, and needs interface 15 where
// layout 1 needs 13.
constexpr PacketVersionRow kChapterLayouts[] = {{0, 0}, {36, 13}, {40, 15}};

// The rows: id, enabled, newest packet layout, main item, set, verify, get, related items, layouts.
const DrvStatusEntry kRecords[] = {
    {55,
     1,
     1,
     N(FieldId::vdmFuncSelectCopyProtect),
     SetPattern,
     VerifyPattern,
     GetPattern,
     {N(FieldId::vdmFuncSelectCopyProtect), N(FieldId::vdmCopyProtectFuncSelectCopyGuard),
      N(FieldId::vdmCopyProtectColor), N(FieldId::vdmCopyProtectDensity),
      N(FieldId::vdmCopyProtectFuncSelectSwitchPattern), N(FieldId::vdmCopyProtectChar),
      N(FieldId::vdmCopyProtectFontName), N(FieldId::vdmCopyProtectPosi)},
     kPatternLayout},
    {56,
     1,
     2,
     N(FieldId::vdmPresetNo),
     SetPreset,
     VerifyPreset,
     GetPreset,
     {N(FieldId::vdmPresetNo)},
     kPresetLayouts},
    {57,
     1,
     1,
     N(FieldId::vdmPreviewPrint),
     SetPreview,
     VerifyPreview,
     GetPreview,
     {N(FieldId::vdmPreviewPrint)},
     kValueLayout},
    {58,
     1,
     1,
     N(FieldId::vdmExtOutput2OrientationManualTray),
     SetManualTray,
     VerifyManualTray,
     GetManualTray,
     {N(FieldId::vdmExtOutput2OrientationManualTray), N(FieldId::vdmOrientationManualTray)},
     kValueLayout},
    {59,
     1,
     1,
     N(FieldId::wdmAuthenticationUserName),
     SetUser,
     PassAlways,
     GetAuthenticationMode,
     {N(FieldId::wdmAuthenticationUserName), N(FieldId::wdmAuthenticationPassword)},
     kAuthenticationLayout},
    {60,
     1,
     1,
     N(FieldId::vdmPrnFuncAuthenticationMode),
     SetNetworkKey,
     VerifyNetworkKey,
     GetAuthenticationMode,
     {N(FieldId::vdmPrnFuncAuthenticationMode), N(FieldId::vdmPrnFuncAuthenticationSecureMode),
      N(FieldId::wdmAuthenticationNetworkKey)},
     kNetworkKeyLayout},
    {61,
     1,
     1,
     N(FieldId::vdmLoadShare),
     SetLoadShare,
     VerifyLoadShare,
     GetLoadShare,
     {N(FieldId::vdmLoadShare)},
     kValueLayout},
    {62,
     1,
     1,
     N(FieldId::vdmExtOutputIndexRotation),
     SetIndexRotation,
     VerifyIndexRotation,
     GetIndexRotation,
     {N(FieldId::vdmExtOutputIndexRotation), N(FieldId::vdmExtOutputShiftPrint)},
     kValueLayout},
    {63, 1, 1, 0, nullptr, nullptr, GetTrayInformation, {}, kTrayInfoLayout},
    {64,
     1,
     1,
     N(FieldId::vdmFuncSelectBack),
     SetCover,
     VerifyCover,
     GetCover,
     {N(FieldId::vdmFuncSelectBack), N(FieldId::vdmBackCoverType), N(FieldId::vdmBackCoverInputTray),
      N(FieldId::vdmExtOutput2ReverseCoverOutside)},
     kValueLayout},
    {65,
     1,
     1,
     N(FieldId::vdmFuncSelectReverseCover),
     SetCover,
     VerifyCover,
     GetCover,
     {N(FieldId::vdmFuncSelectReverseCover), N(FieldId::vdmReverseCoverType),
      N(FieldId::vdmReverseCoverInputTray), N(FieldId::vdmExtOutput2ReverseCoverOutside)},
     kValueLayout},
    {66,
     1,
     1,
     N(FieldId::vdmCoverMediaType),
     SetCoverMedia,
     PassAlways,
     GetCoverMedia,
     {N(FieldId::vdmCoverMediaType), N(FieldId::vdmBackCoverMediaType), N(FieldId::vdmMPInputMediaType),
      N(FieldId::vdmChapterMediaType), N(FieldId::vdmReverseCoverMediaType)},
     kValueLayout},
    {67,
     1,
     2,
     N(FieldId::vdmFuncSelectChapter),
     SetChapter,
     VerifyChapter,
     GetChapter,
     {N(FieldId::vdmFuncSelectChapter), N(FieldId::wdmChapterNum), N(FieldId::wdmChapterPage),
      N(FieldId::wdmChapterKind), N(FieldId::wdmChapterTray), N(FieldId::wdmChapterPrint)},
     kChapterLayouts},
};

} // namespace

// Hands out a view of the table, not a copy. The table has static storage, so the span stays valid
// after the call, and the caller has nothing to free.
std::span<const DrvStatusEntry> StatusRecords55To67() {
    return kRecords;
}

} // namespace gryn::api
