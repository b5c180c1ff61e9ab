// The readers of the device query: schemas and channel items of the bidirectional library turned
// into settings. Every size, count and text the library answers is checked against the buffer
// it describes and the field it goes into.
#include "settings/store/device/device_query.h"
#include "settings/store/device/device_query_internal.h"

#include "platform/store_reads.h"
#include "platform/winbase.h"
#include "settings/core/environment.h"
#include "settings/core/feature_bits.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/core/setting_rules.h"
#include "settings/core/static_tables.h"
#include "settings/store/device/custom_media.h"
#include "settings/store/user/default_presets.h"
#include "settings/store/persist/persistent_settings.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Fields the readers fill.
constexpr std::uint16_t kTrayLockBase = FieldNumber(FieldId::vdmTrayLock0); // vdmTrayLock0
// The fields a full query clears before it reads: options (groups 6, 7), trays (group 8).
constexpr std::array<int, 3> kClearedGroups = {6, 7, 8};

// Tray attribute bits.
constexpr std::uint32_t kAttrLocked = 0x1;
constexpr std::uint32_t kAttrCover = 0x4;
constexpr std::uint32_t kAttrMultiPurpose = 0x8;
constexpr std::uint32_t kAttrReverseCover = 0x200;
// The default tray code when no tray claims a role.
constexpr std::int32_t kFallbackTrayCode = 3;
// Bytes of a custom medium's name field, and the name's longest text.
constexpr std::size_t kCustomMediaNameBytes = 257;

// A schema as delivered: its bytes (zero-filled past what the library wrote) and the entry count
// it reported, never more than the bytes hold.
struct Schema {
    std::vector<BYTE> bytes;
    std::int32_t reported = 0; // the library's answer, -1 for a failure
    std::size_t entries = 0;   // 32-bit entries inside bytes

    Schema() = default;
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    std::int32_t At(std::size_t i) const {
        if (i >= entries) {
            return 0;
        }
        std::int32_t v = 0;
        std::memcpy(&v, bytes.data() + i * 4, 4);
        return v;
    }
};

// Reads a schema: its size first (0: empty, *schema stays empty), then into a buffer of at least
// minBytes. False only when the buffer cannot be had (too large or no memory).
bool ReadSchema(const BidiSession* s, DWORD number, std::size_t minBytes, Schema* schema) {
    DWORD needed = 0;
    const INT sized = s->table->getSchema(s->query, number, nullptr, 0, &needed);
    if (sized <= 0 && needed == 0) {
        return true;
    }
    needed = std::max<DWORD>(needed, sized > 0 ? static_cast<DWORD>(sized) : 0);
    const std::size_t size = std::max<std::size_t>(needed, minBytes);
    if (size > kMaxDeviceAnswerBytes) {
        return false;
    }
    try {
        schema->bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD written = 0;
    schema->reported =
        s->table->getSchema(s->query, number, schema->bytes.data(), static_cast<DWORD>(size), &written);
    const std::size_t room = size / 4;
    schema->entries =
        schema->reported > 0 ? std::min<std::size_t>(static_cast<std::size_t>(schema->reported), room) : 0;
    return true;
}

// Stores a device text into a text field: the bytes up to the first zero within the delivered
// bytes, cut to the field with its terminator. A text with a byte outside printable ASCII is not
// stored (the field keeps its value).
void PutDeviceText(SettingsContext* context, FieldId id, const BYTE* text, std::size_t capacity) {
    FieldDescriptor* d = FindField(context, id);
    if (!d || !text || FieldSize(d) == 0) {
        return;
    }
    const std::size_t size = FieldSize(d);
    std::size_t length = 0;
    while (length < capacity && text[length] != 0) {
        ++length;
    }
    length = std::min(length, size - 1);
    std::vector<BYTE> place(size, 0);
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < 0x20 || text[i] > 0x7E) {
            return;
        }
        place[i] = text[i];
    }
    SetFieldValue(context, d, reinterpret_cast<std::uint64_t>(place.data()));
}

// Default-tray roles of the trays: the codes of the trays that claim each role, in tray order (a
// tray without the role, or whose code is 0, adds nothing: the choice passes over zeros).
// The modules' answers to the chapter-tray query (kinds 0-3) of one attribute word.
struct ChapterAnswers {
    bool valid = false;
    std::uint32_t attributes = 0;
    bool asked[4] = {};
    std::uint16_t answers[4] = {};
};

struct TrayRoles {
    ChapterAnswers chapter;
    std::vector<std::int32_t> cover;
    std::vector<std::int32_t> multiPurpose;
    std::vector<std::int32_t> reverseCover;
    std::array<std::uint32_t, 3> chapterMasks{};
    BYTE flags = 0;
};

// The fields of a device tray code's slot (0 where the slot has none) and its driver tray value.
struct TraySlot {
    std::int32_t code = 0;
    std::uint16_t present = 0;
    std::uint16_t paper = 0;
    std::uint16_t orient = 0;
    std::uint16_t media = 0;
    std::uint16_t lock = 0;
    std::int32_t tray = 0;
};

TraySlot SlotOfCode(std::int32_t code) {
    return TraySlot{code,
                    TrayFieldOfCode(TrayFamily::kPresent, code),
                    TrayFieldOfCode(TrayFamily::kPaper, code),
                    TrayFieldOfCode(TrayFamily::kOrient, code),
                    TrayFieldOfCode(TrayFamily::kMedia, code),
                    TrayFieldOfCode(TrayFamily::kLock, code),
                    MapTrayCode(code)};
}

// Paper, orientation, media and lock of one tray from its paper code p, media code m and
// attribute word a. The codes are looked up only for a tray that has the field they go into.
void PutTrayDetails(SettingsContext* context, const TraySlot& slot, std::int32_t p, std::int32_t m,
                    std::uint32_t a) {
    int rotated = 0;
    const std::int32_t paperCode = slot.paper || slot.orient ? PaperOfCode(p, &rotated) : 0;
    if (slot.paper) {
        std::int32_t paper = paperCode;
        FieldDescriptor* d = FindField(context, FieldIdOf(slot.paper));
        if (paper != 0 && !IsValueMapped(context, d, static_cast<std::uint64_t>(paper))) {
            paper = 0;
        }
        SetItemValue(context, FieldIdOf(slot.paper), static_cast<std::uint32_t>(paper));
    }
    if (slot.orient) {
        SetItemValue(context, FieldIdOf(slot.orient), static_cast<std::uint32_t>(rotated));
    }
    if (slot.media) {
        std::int32_t media = MediaOfCode(m);
        if (media != 0 && !IsValueMapped(context, FindField(context, FieldId::vdmMediaType),
                                         static_cast<std::uint64_t>(media))) {
            media = 0;
        }
        SetItemValue(context, FieldIdOf(slot.media),
                     static_cast<std::uint32_t>(FeatureBit(13) || media != 0 ? media : 1));
    }
    if (slot.lock) {
        SetItemValue(context, FieldIdOf(slot.lock), a & kAttrLocked);
    }
}

// The modules' answer to the chapter-tray query of an attribute word and kind. The query changes
// nothing, so the answers of one attribute word serve every tray after it with the same word
// (trays of one kind often answer alike) instead of asking every module again.
std::uint16_t AskChapterTray(SettingsContext* context, ChapterAnswers* known, std::uint32_t a, int kind) {
    if (!known->valid || known->attributes != a) {
        *known = ChapterAnswers{};
        known->valid = true;
        known->attributes = a;
    }
    const auto k = static_cast<std::size_t>(kind);
    if (!known->asked[k]) {
        DeviceTrayFlagRecord ask{a, kind, 0};
        SendFeatureEvent(context, FeatureEvent::kChapterTrayQuery, &ask);
        known->answers[k] = ask.answer;
        known->asked[k] = true;
    }
    return known->answers[k];
}

// The roles of a tray: chapter-separator kinds asked of the modules, the default-tray roles of its
// attribute bits, and the chapter default tray when the modules take it.
void PutTrayRoles(SettingsContext* context, const TraySlot& slot, std::uint32_t a, TrayRoles* roles) {
    // The separator kinds are asked only of a tray with a slot in the masks: the answer of the
    // query (which changes nothing) is used for nothing else.
    const std::uint16_t lock = slot.lock;
    if (lock >= kTrayLockBase && lock < kTrayLockBase + 32) {
        for (int kind = 1; kind <= 3; ++kind) {
            if (AskChapterTray(context, &roles->chapter, a, kind)) {
                roles->chapterMasks[kind - 1] |= 1u << (lock - kTrayLockBase);
            }
        }
    }
    // Most trays claim no default-tray role: their attribute word is looked at once.
    if (a & (kAttrCover | kAttrMultiPurpose | kAttrReverseCover)) {
        const std::pair<std::uint32_t, std::pair<FieldId, std::vector<std::int32_t>*>> rows[] = {
            {kAttrCover, {FieldId::vdmCoverDefTray, &roles->cover}},
            {kAttrMultiPurpose, {FieldId::vdmMPDefTray, &roles->multiPurpose}},
            {kAttrReverseCover, {FieldId::vdmReverseCoverDefTray, &roles->reverseCover}},
        };
        for (const auto& [bit, target] : rows) {
            if (a & bit) {
                SetItemValue(context, target.first, static_cast<std::uint32_t>(slot.tray));
                if (slot.code != 0) {
                    target.second->push_back(slot.code);
                }
            }
        }
    }
    if (AskChapterTray(context, &roles->chapter, a, 0)) {
        DeviceDefaultTrayRecord record{a, slot.tray, &roles->flags};
        SendFeatureEvent(context, FeatureEvent::kChapterDefaultTray, &record);
    }
}

// The default trays chosen among the trays of each role, with their result flags.
void PutDefaultTrays(SettingsContext* context, TrayRoles* roles) {
    const std::pair<std::vector<std::int32_t>*, std::pair<FieldId, std::uint32_t>> rows[] = {
        {&roles->cover, {FieldId::vdmCoverDefTray, kBidiFuncCover}},
        {&roles->multiPurpose, {FieldId::vdmMPDefTray, kBidiFuncMultiPurpose}},
        {&roles->reverseCover, {FieldId::vdmReverseCoverDefTray, kBidiFuncReverseCover}},
    };
    for (const auto& [codes, target] : rows) {
        std::int32_t code = SelectDefaultTrayCode(codes->data(), codes->size());
        SetItemValue(context, target.first,
                     static_cast<std::uint32_t>(MapTrayCode(code ? code : kFallbackTrayCode)));
        if (!codes->empty()) {
            roles->flags |= static_cast<BYTE>(target.second);
        }
    }
    // The mask fields hold 16 tray slots; a separator tray of a higher slot (the manual feed is
    // slot 27) is still found, so its flag is judged on the whole mask.
    for (std::size_t k = 0; k < roles->chapterMasks.size(); ++k) {
        SetItemValue(context, FieldIdAfter(FieldId::vdmTrayChapterSep1, static_cast<unsigned>(k)),
                     roles->chapterMasks[k] & 0xFFFF);
        if (roles->chapterMasks[k] != 0) {
            roles->flags |= static_cast<BYTE>(kBidiFuncChapter1 << k);
        }
    }
}

// Asks an item's size, then reads it into a buffer of at least minBytes and stores its text.
void ReadTextItem(const BidiSession* s, DWORD item, FieldId field, std::size_t minBytes) {
    DWORD needed = 0;
    const BOOL sized = s->table->getItem(s->query, kBidiChannelKind, item, nullptr, 0, &needed);
    if ((!sized && GetLastError() != kBidiErrorAccess) || needed == 0 || needed > kMaxDeviceAnswerBytes) {
        return;
    }
    std::vector<BYTE> buffer(std::max<std::size_t>(needed, minBytes), 0);
    DWORD got = 0;
    if (s->table->getItem(s->query, kBidiChannelKind, item, buffer.data(), static_cast<DWORD>(buffer.size()),
                          &got)) {
        PutDeviceText(s->context, field, buffer.data(), buffer.size());
    }
}

std::size_t TextFieldSize(SettingsContext* context, FieldId id) {
    const FieldDescriptor* d = FindField(context, id);
    return d ? FieldSize(d) : 0;
}

bool Valid(const BidiSession* s) {
    return s && s->table && s->context && s->context->image;
}

} // namespace

int ReadDeviceTrays(BidiSession* s) {
    if (!Valid(s)) {
        return 0;
    }
    SettingsContext* context = s->context;
    DeviceTrayInfoRecord info{0};
    SendFeatureEvent(context, FeatureEvent::kFullTrayInformation, &info);
    const bool full = info.answer != 0;
    const bool batch = BatchInstallVstPath(context) != 0;
    Schema trays;
    Schema papers;
    Schema media;
    Schema attributes;
    if (!ReadSchema(s, kSchemaTrays, 0, &trays)) {
        return 0;
    }
    if (full &&
        (!ReadSchema(s, kSchemaTrayPapers, 0, &papers) || !ReadSchema(s, kSchemaTrayMedia, 0, &media) ||
         !ReadSchema(s, kSchemaTrayAttributes, 0, &attributes))) {
        return 0;
    }
    TrayRoles roles;
    if (full && !batch) {
        SendFeatureEvent(context, FeatureEvent::kResetChapterDefaultTrays, nullptr);
    }
    // A tray whose paper, media or attribute entry is missing reads 0 there. The slot of a code is
    // looked up again only when the code differs from the tray before.
    TraySlot slot = SlotOfCode(0);
    for (std::size_t i = 0; i < trays.entries; ++i) {
        const std::int32_t code = trays.At(i);
        if (code != slot.code) {
            slot = SlotOfCode(code);
        }
        if (slot.present) {
            SetItemValue(context, FieldIdOf(slot.present), 1);
        }
        if (!full) {
            continue;
        }
        const auto a = static_cast<std::uint32_t>(attributes.At(i));
        PutTrayDetails(context, slot, papers.At(i), media.At(i), a);
        if (!batch) {
            PutTrayRoles(context, slot, a, &roles);
        }
    }
    if (full && !batch) {
        PutDefaultTrays(context, &roles);
    }
    if (full) {
        SetWorkField722(context, roles.flags);
    }
    return 1;
}

int ReadDeviceOptions(BidiSession* s) {
    Schema options;
    if (!Valid(s) || !ReadSchema(s, kSchemaOptions, 0, &options)) {
        return 0;
    }
    for (std::size_t i = 0; i < options.entries; ++i) {
        std::int32_t field = 0;
        if (LookupDeviceCode(GetOptionCodeMap(), options.At(i), &field) && field > 0 && field <= 0xFFFF) {
            SetItemValue(s->context, FieldIdOf(static_cast<std::uint16_t>(field)), 1);
            OnInstalledOption(FieldIdOf(static_cast<std::uint16_t>(field)), 1, nullptr, s->context);
        }
    }
    return 1;
}

int ReadDeviceMemory(BidiSession* s) {
    Schema memory;
    if (!Valid(s) || !ReadSchema(s, kSchemaMemory, 0, &memory)) {
        return 0;
    }
    if (memory.bytes.size() < 4 || memory.reported == -1) {
        return 1;
    }
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, memory.bytes.data(), 4);
    // Only a size the model offers is kept: the field's value map lists them.
    FieldDescriptor* d = FindField(s->context, FieldId::vdmPrinterMemory);
    if (d && IsValueMapped(s->context, d, bytes / 1024)) {
        SetFieldValue(s->context, d, bytes / 1024);
    }
    return 1;
}

int ReadDeviceSystemVersion(BidiSession* s) {
    Schema text;
    if (!Valid(s) ||
        !ReadSchema(s, kSchemaSystemVersion, TextFieldSize(s->context, FieldId::vdmSystemVersion), &text)) {
        return 0;
    }
    if (!text.bytes.empty() && text.reported != 0 && text.reported != -1) {
        PutDeviceText(s->context, FieldId::vdmSystemVersion, text.bytes.data(), text.bytes.size());
    }
    return 1;
}

int ReadDeviceCustomMedia(BidiSession* s) {
    if (!Valid(s)) {
        return 0;
    }
    SettingsContext* context = s->context;
    ResetCustomMedia(context);
    Schema count;
    if (!ReadSchema(s, kSchemaCustomMediaCount, 0, &count)) {
        return 0;
    }
    const std::size_t n =
        count.reported > 0 ? std::min<std::size_t>(count.reported, kCustomMediaSlotCount) : 0;
    if (n == 0) {
        return 1;
    }
    Schema codes;
    Schema names;
    Schema charSets;
    if (!ReadSchema(s, kSchemaCustomMediaCodes, 0, &codes) ||
        !ReadSchema(s, kSchemaCustomMediaNames, n * kCustomMediaNameBytes, &names) ||
        !ReadSchema(s, kSchemaCustomMediaCharSets, 0, &charSets)) {
        return 0;
    }
    SetItemOption(context, FieldId::wdmCustomMediaDataNum, n);
    const CustomMediaSlot* slot = GetCustomMediaSlots();
    std::size_t at = 0; // the next name within the names schema
    for (std::size_t k = 0; k < n && slot[k].slot != 0; ++k) {
        std::int32_t media = MediaOfCode(codes.At(k));
        if (!IsValueMapped(context, FindField(context, FieldId::vdmMediaType),
                           static_cast<std::uint64_t>(media))) {
            media = 1;
        }
        SetItemValue(context, slot[k].quotaField, static_cast<std::uint32_t>(media));
        // Names lie back to back; one without a terminator runs to the end of the schema.
        std::vector<BYTE> name(kCustomMediaNameBytes, 0);
        std::size_t length = 0;
        while (at < names.bytes.size() && names.bytes[at] != 0) {
            if (length < kCustomMediaNameBytes - 1) {
                name[length++] = names.bytes[at];
            }
            ++at;
        }
        ++at;
        if (FieldDescriptor* d = FindField(context, slot[k].nameField)) {
            if (FieldSize(d) >= kCustomMediaNameBytes) {
                SetFieldValue(context, d, reinterpret_cast<std::uint64_t>(name.data()));
            }
        }
        SetItemValue(context, slot[k].charSetField, static_cast<std::uint32_t>(charSets.At(k)));
    }
    return 1;
}

int ReadDeviceChannelItems(BidiSession* s) {
    if (!Valid(s)) {
        return 0;
    }
    if (!s->table->openChannel(s->handle, &s->query, kBidiChannelKind, 1) &&
        GetLastError() != kBidiErrorAlreadyOpen) {
        RecordBidiError(s->context);
        return 1;
    }
    // A memory kind answered without data ends the channel's items: the texts are not asked.
    DWORD kind = 0;
    DWORD got = 0;
    if (s->table->getItem(s->query, kBidiChannelKind, kItemMemoryType, &kind, sizeof kind, &got)) {
        SetItemValue(s->context, FieldId::vdmMemoryType, got == 0 || kind != 2 ? 1 : 0);
        if (got == 0) {
            return 1;
        }
    }
    ReadTextItem(s, kItemEmulationVersion, FieldId::vdmEmulationVersion,
                 TextFieldSize(s->context, FieldId::vdmEmulationVersion));
    ReadTextItem(s, kItemOther, FieldId::vdmOther, TextFieldSize(s->context, FieldId::vdmOther));
    return 1;
}

int ReadDeviceEmulationVersion(BidiSession* s) {
    if (!Valid(s)) {
        return 0;
    }
    if (!s->table->openChannel(s->handle, &s->query, kBidiChannelKind, 1) &&
        GetLastError() != kBidiErrorAlreadyOpen) {
        RecordBidiError(s->context);
        return 1;
    }
    ReadTextItem(s, kItemEmulationVersion, FieldId::vdmEmulationVersion,
                 TextFieldSize(s->context, FieldId::vdmEmulationVersion));
    return 1;
}

int ReadDeviceVersionInfo(BidiSession* s) {
    const int answer = ReadDeviceSystemVersion(s);
    if (answer) {
        ReadDeviceEmulationVersion(s);
    }
    return answer;
}

int ReadDeviceInfo(BidiSession* s) {
    if (!Valid(s)) {
        return 0;
    }
    SettingsContext* context = s->context;
    // The query reads stored settings from one look at each hive (until it writes), and makes its
    // paths in the shared data folder (the settings INI of the trays' batch check and of the
    // save) from one look-up of the folder.
    const gryn::StoreReads reads;
    const SharedDataDirOnce sharedDir;
    BYTE* area = GetSettingsArea2(context);
    const std::uint32_t size = area ? std::min<std::uint32_t>(GetSettingsArea2Size(), kArea2Size) : 0;
    std::array<BYTE, kArea2Size> before;
    if (area) {
        std::memcpy(before.data(), area, size);
    }
    const BYTE flagsBefore = GetWorkField722(context);
    for (int group : kClearedGroups) {
        const FieldValueList* row = GetFieldGroup(group);
        for (std::uint32_t i = 0; row && i < row->count; ++i) {
            SetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(row->values[i])), 0);
        }
    }
    int ok = ReadDeviceTrays(s) && ReadDeviceOptions(s) && ReadDeviceMemory(s) && ReadDeviceSystemVersion(s);
    if (ok && AsksForCustomMedia(context)) {
        ok = ReadDeviceCustomMedia(s);
    }
    if (!ok) {
        // Nothing of a failed query stays.
        if (area) {
            std::memcpy(area, before.data(), size);
        }
        SetWorkField722(context, flagsBefore);
        return 0;
    }
    // The device items of area 2 go to printer data; a user who may not write there keeps them
    // in the common INI once the query's results are remembered.
    SendFeatureEvent(context, FeatureEvent::kDeviceInformationRead, nullptr);
    ReadDeviceChannelItems(s);
    SavePersistentSettings(context->printer, context, PersistArea::kDevice, PersistFlags::kPrinterSection);
    return 1;
}
