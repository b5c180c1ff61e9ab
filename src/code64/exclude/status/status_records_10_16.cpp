// Status 1 (a settings file loaded or described), 10 (print method with its job codes) and 16
// (watermark definition kept as the interface's own stamp).
#include "status/status_records_10_16.h"

#include "api_globals.h"
#include "api_handles.h"
#include "api_helpers.h"
#include "devmode_calls.h"
#include "status/status_record_support.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"

#include <cstring>
#include <string>

namespace gryn::api {

using namespace status;

// Carries out the set and get steps of three status records on packets with fixed byte offsets. A
// set checks the packet's version and fields against the model and the settings before it stores
// the values they bring; a get answers a null packet with the size it needs and a refusal with -1.
// Texts cross the packet as code-page slots through SlotText and WriteSlotText, while FieldText
// and StoreText move them from and to the settings. The settings-file get and both watermark steps
// work inside an undo frame, so each PushUndo needs its PopUndo on every way out.
const PacketVersionRow kSettingsFileRows[2] = {{0, 0}, {824, 1}};
// Each row is a packet size and the lowest interface version that may use it. Version 1 ends at
// 392 bytes, version 2 adds the 9-byte password slots up to 408, and version 3 reaches 484 with
// the word at 480.
const PacketVersionRow kPrintMethodRows[4] = {{0, 0}, {392, 1}, {408, 10}, {484, 14}};
// Version 1 ends after the image slot (109 + 260, padded to 372), version 2 adds the pattern words
// up to 412, and version 3 the two words at 412 and 416.
const PacketVersionRow kWatermarkRows[4] = {{0, 0}, {372, 1}, {412, 3}, {420, 10}};

namespace {

constexpr DWORD kCodeBadFile = 10;
constexpr DWORD kCodeNoStamp = 9;
constexpr DWORD kCodeNoFont = 8;
constexpr DWORD kCodeBadText = 11;
constexpr DWORD kCodeLoadFailed = 1001;

// --- Texts.

std::u16string FieldText(SettingsContext* context, FieldId id) {
    char16_t buffer[1024] = {};
    if (!GetFieldText(context, id, reinterpret_cast<LPWSTR>(buffer), std::size(buffer))) {
        return {};
    }
    return std::u16string(buffer);
}

void StoreText(SettingsContext* context, FieldId id, const std::u16string& text) {
    SetFieldText(context, id, reinterpret_cast<LPCWSTR>(text.c_str()));
}

// The 8-bit text in its slot (system code page), NUL-terminated within it; false without a
// terminator or when it cannot be converted.
bool ReadSlot(const BYTE* packet, std::size_t offset, std::size_t size, std::u16string* text) {
    return SlotText(packet + offset, size, text);
}

bool IsDecimal(const std::u16string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// An empty text passes here, unlike in IsDecimal, so callers that need a text test for that first.
bool IsAlnum(const std::u16string& text) {
    for (const char16_t c : text) {
        const bool alnum = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

bool HasQuote(const std::u16string& text) {
    return text.find(u'"') != std::u16string::npos;
}

// --- Status 1.

// An absolute Windows path: a drive with its backslash, or a UNC path.
bool IsAbsolute(const std::u16string& path) {
    // C:\a and C:/a pass; C:a does not, since it depends on the drive's current directory. A text
    // of this shape whose first character is not a letter fails without trying the UNC form.
    if (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) {
        const char16_t drive = path[0];
        return (drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z');
    }
    return path.size() >= 3 && path[0] == u'\\' && path[1] == u'\\';
}

bool FileExists(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The settings file the packet names (260 bytes from offset 4, terminated within them); empty with
// code 10 when it is missing, not terminated, not absolute, or not an existing file.
std::u16string SettingsFilePath(const StatusCall& call) {
    std::u16string path;
    // The tests run from left to right: the path must be absolute before the disk is asked, so a
    // relative name is never looked up in the current directory.
    if (!ReadSlot(call.packet, 4, 260, &path) || path.empty() || !IsAbsolute(path) || !FileExists(path)) {
        SetCode(call, kCodeBadFile);
        return {};
    }
    return path;
}

constexpr std::uint32_t kRestorePlain = 0;
constexpr std::uint32_t kRestoreDescribe = 0x8000;
constexpr std::uint64_t kFetchMask = 0x1;
// Bits of the job-code exchange, not the flags of the print-method packet. As SetPrintMethod uses
// them, 0x2 goes with the owner name, 0x4 with the job password, 0x8 with the user id, 0x10 with
// the document name and 0x80 with the stored password.
constexpr std::uint64_t kStoreMask = 0x2 | 0x4 | 0x8 | 0x10 | 0x80 | 0x800;

} // namespace

std::int32_t SetSettingsFile(const StatusCall& call) {
    SettingsContext* context = call.context;
    const std::uint32_t method = Value(context, FieldId::vdmPrnMethod);
    if (method == 3 || method == 5 || method == 7) {
        return 0;
    }
    const std::u16string path = SettingsFilePath(call);
    if (path.empty()) {
        return 0;
    }
    const auto* widePath = reinterpret_cast<LPCWSTR>(path.c_str());
    // With a lock in force the file must pass the key comparison, and this is settled before
    // anything is restored from it.
    if (IsAnyLockBitSet(context) && !ApiSettingsFileKeysMatch(context, widePath)) {
        return 0;
    }
    const std::int32_t result = ApiRestoreSettingsFile(context, widePath, kRestorePlain);
    // Tested after the restore, as the file may have switched the margin function off; shift and
    // creep values are then cleared with it.
    if (GetItemValue(context, FieldId::vdmFuncSelectMargin) == 0) {
        ClearShiftAndCreepItems(context);
    }
    FetchJobCodes(context, kFetchMask);
    StoreJobCode(context, kStoreMask);
    // Any result but a restored file is a failed load (the settings stay as they were).
    if (result != 0) {
        SetCode(call, kCodeLoadFailed);
        return 0;
    }
    // Reached only after a successful restore, so a failed load does not get this far.
    ApiSaveAllPersistent(context);
    return 1;
}

// Describes a file without loading it for good: the packet brings the path at offset 4 and
// receives the name at 264 and the comment at 301. The size, 824, is answered before a path is
// looked at.
std::int32_t GetSettingsFile(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (!call.packet) {
        return 824;
    }
    const std::u16string path = SettingsFilePath(call);
    if (path.empty()) {
        return -1;
    }
    const auto* widePath = reinterpret_cast<LPCWSTR>(path.c_str());
    PushUndo(context);
    const std::int32_t result = ApiRestoreSettingsFile(context, widePath, kRestoreDescribe);
    // Undone before the result is tested, so that a failed restore closes the undo frame just as a
    // good one does.
    PopUndo(context, 1);
    if (result != 0) {
        SetCode(call, kCodeLoadFailed);
        return -1;
    }
    LPCWSTR section = ContextPrinterName(context);
    char16_t name[37] = {};
    char16_t comment[513] = {};
    if (section) {
        // Name and comment stand in the section named after the printer; without a printer name
        // both stay empty. The limits of 37 and 513 include the terminator.
        GetPrivateProfileStringW(section, u"wdmPresetName", u"", reinterpret_cast<LPWSTR>(name), 37,
                                 widePath);
        GetPrivateProfileStringW(section, u"wdmPresetComment", u"", reinterpret_cast<LPWSTR>(comment), 513,
                                 widePath);
    }
    std::u16string text(comment);
    // The file holds a line break as the two characters backslash and n. Both forms are two units
    // long, so the text keeps its length and the search goes on behind the pair just written.
    for (std::size_t at = text.find(u"\\n"); at != std::u16string::npos; at = text.find(u"\\n", at + 2)) {
        text.replace(at, 2, u"\r\n");
    }
    WriteSlotText(call.packet + 264, 37, std::u16string(name));
    WriteSlotText(call.packet + 301, 513, text);
    return 824;
}

// --- Status 10.

namespace {

// The model's job-password length: capability 83, 4 when it answers -1 or 0.
std::int32_t JobPasswordLength(const StatusCall& call) {
    const std::int32_t answer = GetCaps(call.handle, 83, nullptr);
    return answer == -1 || answer == 0 ? 4 : answer;
}

// The remembered text of a job code: fetched from the job-credential exchange, then the field.
std::u16string RememberedCode(SettingsContext* context, std::uint64_t mask, FieldId id) {
    // The fetch must come first, for it refreshes the field that is read next. The mask must be
    // the bit that belongs to the field, such as 0x8 for vdmUserID.
    FetchJobCodes(context, mask);
    return FieldText(context, id);
}

// A text stays empty when its flag is clear or the version too low, which looks the same as a
// blank slot; whoever uses one must look at the flags too.
struct MethodTexts {
    std::u16string userId, jobPassword, storedPassword, owner, document, merge, overlay, jobPassword8,
        storedPassword8;
};

// The packet's texts that the flags name; false when one of them has no terminator in its slot.
bool ReadMethodTexts(const BYTE* packet, std::uint32_t flags, std::uint32_t version, MethodTexts* t) {
    struct Slot {
        std::uint32_t flags;
        std::size_t offset, size;
        std::u16string* text;
        std::uint32_t version;
    };
    // The slots lie end to end and their sizes include the terminator: 12 + 9 = 21, 21 + 5 = 26,
    // and so on up to 399 + 9 = 408. Several flags share a slot where different methods send the
    // same kind of text.
    const Slot slots[] = {
        {0x1, 12, 9, &t->userId, 1},
        {0x2, 21, 5, &t->jobPassword, 1},
        {0x4, 26, 5, &t->storedPassword, 1},
        {0x8, 31, 17, &t->owner, 1},
        {0x10 | 0x200 | 0x400 | 0x1000, 48, 17, &t->document, 1},
        {0x20, 65, 65, &t->merge, 1},
        {0x40, 130, 260, &t->overlay, 1},
        {0x80, 390, 9, &t->jobPassword8, 2},
        {0x100 | 0x800 | 0x2000, 399, 9, &t->storedPassword8, 2},
    };
    for (const Slot& slot : slots) {
        // The version is tested before the slot is touched: the slot at 390 runs to 399, past the
        // 392 bytes of a version 1 packet.
        if ((flags & slot.flags) != 0 && version >= slot.version &&
            !SlotText(packet + slot.offset, slot.size, slot.text)) {
            return false;
        }
    }
    return true;
}

// A user id is required: either a sent one of letters and digits or, with the flag clear, one that
// is remembered. A blank id that was sent does not fall back to the remembered one.
bool UserIdCheckA(SettingsContext* context, std::uint32_t flags, const MethodTexts& t) {
    if (flags & 0x1) {
        return !t.userId.empty() && IsAlnum(t.userId);
    }
    return !RememberedCode(context, 0x8, FieldId::vdmUserID).empty();
}

bool IsCustomPaper(std::uint32_t paper) {
    return (paper >= 384 && paper <= 393) || paper == 256 || paper == 448;
}

// The checks of a set, by method; 0 refuses (the code set when it is not 7).
bool CheckMethod(const StatusCall& call, std::uint32_t method, std::uint32_t flags, const MethodTexts& t,
                 std::int32_t passwordLength) {
    SettingsContext* context = call.context;
    // Any model length other than 4 allows up to 8 digits: 12345 passes with 8 and fails with 4.
    const std::size_t longest = passwordLength == 4 ? 4 : 8;
    switch (method) {
    case 0:
        return !(flags & 0x1) || t.userId.empty() || IsAlnum(t.userId);
    case 1:
        if (!UserIdCheckA(context, flags, t)) {
            return false;
        }
        // The 5-byte password goes before the 9-byte one when both flags are set; with neither, a
        // remembered one of at least 4 characters must exist.
        if (flags & 0x2) {
            return t.jobPassword.size() == 4 && IsDecimal(t.jobPassword);
        }
        if (flags & 0x80) {
            return t.jobPassword8.size() >= 4 && t.jobPassword8.size() <= longest &&
                   IsDecimal(t.jobPassword8);
        }
        return RememberedCode(context, 0x4, FieldId::vdmJOBPassword).size() >= 4;
    case 2:
        return UserIdCheckA(context, flags, t);
    case 3:
        if ((flags & 0x1) && !t.userId.empty() && !IsAlnum(t.userId)) {
            return false;
        }
        // A stored password may be blank, unlike the job password of method 1. One that is not
        // blank must be 4 digits, or 4 to longest digits in the wider slot.
        if (flags & 0x4) {
            if (!t.storedPassword.empty() && !(t.storedPassword.size() == 4 && IsDecimal(t.storedPassword))) {
                return false;
            }
        } else if (flags & 0x100) {
            if (!t.storedPassword8.empty() &&
                !(t.storedPassword8.size() >= 4 && t.storedPassword8.size() <= longest &&
                  IsDecimal(t.storedPassword8))) {
                return false;
            }
        }
        return !((flags & 0x8) && HasQuote(t.owner)) && !((flags & 0x10) && HasQuote(t.document));
    case 5:
        return !(flags & 0x20) || IsValidFileTitle(Narrow(t.merge).c_str()) != 0;
    case 7:
        // Method 7 cannot be set while the watermark function is on. Without a sent overlay path,
        // one must already be in the settings.
        if (Value(context, FieldId::vdmFuncSelectWaterMark) != 0) {
            return false;
        }
        if (flags & 0x40) {
            return !t.overlay.empty() && IsOverlayFileName(Narrow(t.overlay).c_str()) != 0;
        }
        return !FieldText(context, FieldId::wdmOvlPath).empty();
    case 8:
    case 9:
    case 10: {
        // Methods 8 to 10 tell a missing id from a malformed one: only the second sets code 11.
        if (flags & 0x1) {
            if (t.userId.empty()) {
                return false;
            }
            if (!IsAlnum(t.userId)) {
                SetCode(call, kCodeBadText);
                return false;
            }
        } else if (RememberedCode(context, 0x8, FieldId::vdmUserID).empty()) {
            return false;
        }
        const std::uint32_t documentFlag = method == 8 ? 0x200 : method == 9 ? 0x400 : 0x1000;
        if ((flags & documentFlag) && HasQuote(t.document)) {
            SetCode(call, kCodeBadText);
            return false;
        }
        if (method == 8) {
            return true;
        }
        const std::uint32_t storedFlag = method == 9 ? 0x800 : 0x2000;
        // Blank is accepted. 123 is refused for its length without a code, 12a4 with code 11 for
        // the letter.
        if (flags & storedFlag) {
            const std::size_t n = t.storedPassword8.size();
            if (n != 0 && (n < 4 || n > 8)) {
                return false;
            }
            if (n != 0 && !IsDecimal(t.storedPassword8)) {
                SetCode(call, kCodeBadText);
                return false;
            }
        }
        // An unusable item makes the flag count for nothing, here and when storing, rather than
        // refuse the set.
        if ((flags & 0x4000) && IsItemUsable(context, FieldId::vdmSharedPrnData, 0, 3) &&
            !ValueAllowed(context, FieldId::vdmSharedPrnData, Word(call.packet, 480))) {
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::int32_t SetPrintMethod(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (!SetRowAllowed(call)) {
        return 0;
    }
    std::uint32_t version = SetVersion(call);
    if (version > 3) {
        version = 3;
    }
    const std::int32_t passwordLength = JobPasswordLength(call);
    // An 8-digit password has no slot before version 2; the 5-byte slots of version 1 hold 4
    // characters.
    if (passwordLength == 8 && version < 2) {
        return 0;
    }
    const std::uint32_t method = Word(call.packet, 4);
    if (!ValueAllowed(context, FieldId::vdmPrnMethod, method)) {
        return 0;
    }
    if (method == 3) {
        const std::uint32_t out = Value(context, FieldId::vdmOutPaperSize);
        const std::uint32_t paper = out == 1024 ? Value(context, FieldId::dmPaperSize) : out;
        if (IsCustomPaper(paper) && ValueRaisesAlert(context, FieldId::vdmPrnMethod, 10075, method, 1)) {
            return 0;
        }
    }
    std::uint32_t flags = Word(call.packet, 8);
    // Flags that belong to a later version are dropped, so that no slot or word beyond the packet
    // is read for them. 0x7F80 covers 0x80 to 0x4000, 0x7E00 covers 0x200 to 0x4000.
    if (version == 1) {
        flags &= ~0x7F80u;
    } else if (version == 2) {
        flags &= ~0x7E00u;
    }
    MethodTexts t;
    // Reading and checking come before the first Store, so a refusal leaves the old method in
    // force.
    if (!ReadMethodTexts(call.packet, flags, version, &t) ||
        !CheckMethod(call, method, flags, t, passwordLength)) {
        return 0;
    }
    std::u16string overlay;
    if (method == 7 && (flags & 0x40)) {
        char full[260] = {};
        // The path has to prove itself before the method is stored, so that method 7 does not come
        // into force with a refused overlay.
        if (!ProveWritablePath(Narrow(t.overlay).c_str(), full)) {
            return 0;
        }
        overlay = t.overlay;
    }
    Store(context, FieldId::vdmPrnMethod, method);
    StoreItem(context, FieldId::vdmPrnMethod);
    // Of the methods CheckMethod lets through, this leaves out 5 and 7, whose packets may carry a
    // user id that is neither checked nor stored.
    const bool withUser = method <= 3 || method >= 8;
    if (withUser && (flags & 0x1)) {
        // The field is filled before StoreJobCode runs with its bit, the reverse of
        // RememberedCode, which fetches and then reads. The pairs for methods 1 and 3 keep the
        // same order.
        StoreText(context, FieldId::vdmUserID, t.userId);
        StoreJobCode(context, 0x8);
    }
    if (method == 1) {
        // Same precedence as in CheckMethod, so the password stored is the one that was checked.
        if (flags & 0x2) {
            StoreText(context, FieldId::vdmJOBPassword, t.jobPassword);
            StoreJobCode(context, 0x4);
        } else if (flags & 0x80) {
            StoreText(context, FieldId::vdmJOBPassword, t.jobPassword8);
            StoreJobCode(context, 0x4);
        }
    } else if (method == 3) {
        if (flags & 0x4) {
            StoreText(context, FieldId::vdmStoredPassword, t.storedPassword);
            StoreJobCode(context, 0x80);
        } else if (flags & 0x100) {
            StoreText(context, FieldId::vdmStoredPassword, t.storedPassword8);
            StoreJobCode(context, 0x80);
        }
        if (flags & 0x8) {
            StoreText(context, FieldId::vdmOwnerName, t.owner);
            StoreJobCode(context, 0x2);
        }
        if (flags & 0x10) {
            StoreText(context, FieldId::vdmDocumentName, t.document);
            StoreJobCode(context, 0x10);
        }
    } else if (method == 5 && (flags & 0x20)) {
        StoreText(context, FieldId::vdmMergeFileName, t.merge);
    } else if (method == 7 && (flags & 0x40)) {
        StoreText(context, FieldId::wdmOvlPath, overlay);
        StoreItem(context, FieldId::wdmOvlPath);
    } else if (method >= 8) {
        const std::uint32_t documentFlag = method == 8 ? 0x200 : method == 9 ? 0x400 : 0x1000;
        if (flags & documentFlag) {
            StoreText(context, FieldId::vdmDocumentName, t.document);
        }
        // The stored-job password of methods 9 and 10 is the one the set checked (offset 399).
        const std::uint32_t storedFlag = method == 9 ? 0x800 : method == 10 ? 0x2000 : 0;
        if (storedFlag && (flags & storedFlag)) {
            StoreText(context, FieldId::vdmStoredPassword, t.storedPassword8);
        }
        if (method != 8 && (flags & 0x4000) && IsItemUsable(context, FieldId::vdmSharedPrnData, 0, 3)) {
            Store(context, FieldId::vdmSharedPrnData, Word(call.packet, 480));
            StoreItem(context, FieldId::vdmSharedPrnData);
        }
    }
    return 1;
}

std::int32_t VerifyPrintMethod(const StatusCall& call) {
    return Value(call.context, FieldId::vdmPrnMethod) == Word(call.packet, 4) ? 1 : 0;
}

std::int32_t GetPrintMethod(const StatusCall& call) {
    SettingsContext* context = call.context;
    const PacketVersionRow* row = GetRow(call);
    if (!row) {
        return -1;
    }
    if (!call.packet) {
        return static_cast<std::int32_t>(row->size);
    }
    const std::uint32_t version = FillVersion(call);
    if (JobPasswordLength(call) == 8 && version < 2) {
        SetCode(call, static_cast<DWORD>(DrvError::kPacketVersion));
        return -1;
    }
    ApiReadFieldFromIni(context, FieldId::vdmPrnMethod);
    ApiReadFieldFromIni(context, FieldId::vdmSharedPrnData);
    PutWord(call.packet, 4, Value(context, FieldId::vdmPrnMethod));
    // With the password bits cleared below, versions 1 and 2 report 0x79 and version 3 reports
    // 0x5679.
    std::uint32_t flags = 0x79 | (version >= 2 ? 0x180 : 0x6) | (version >= 3 ? 0x7E00 : 0);
    // The remembered job and stored-job passwords are not handed out: their flags stay clear and
    // their slots zero.
    flags &= ~(0x2u | 0x4u | 0x80u | 0x100u | 0x800u | 0x2000u);
    PutWord(call.packet, 8, flags);
    // Cleared in the steps in which the layout grew, so that nothing past the packet of an older
    // version is written and slots left unfilled read as empty.
    std::memset(call.packet + 12, 0, 390 - 12);
    if (version >= 2) {
        std::memset(call.packet + 390, 0, 18);
    }
    if (version >= 3) {
        std::memset(call.packet + 408, 0, 477 - 408);
    }
    const std::u16string user = RememberedCode(context, 0x8, FieldId::vdmUserID);
    // The slot takes 8 characters and a terminator. A longer id is left out whole, because a
    // shortened one would be a different id.
    if (!user.empty() && user.size() <= 8) {
        WriteSlotText(call.packet + 12, 9, user);
    }
    const std::u16string owner = RememberedCode(context, 0x2, FieldId::vdmOwnerName);
    const std::u16string document = RememberedCode(context, 0x10, FieldId::vdmDocumentName);
    WriteSlotText(call.packet + 31, 17, owner);
    WriteSlotText(call.packet + 48, 17, document);
    WriteSlotText(call.packet + 65, 65, FieldText(context, FieldId::vdmMergeFileName));
    const std::u16string overlay = FieldText(context, FieldId::wdmOvlPath);
    if (overlay.size() < 260) {
        WriteSlotText(call.packet + 130, 260, overlay);
    }
    if (version >= 3) {
        WriteSlotText(call.packet + 408, 17, document);
        WriteSlotText(call.packet + 425, 17, document);
        WriteSlotText(call.packet + 451, 17, document);
        PutWord(call.packet, 480, Value(context, FieldId::vdmSharedPrnData));
    }
    return static_cast<std::int32_t>(row->size);
}

// --- Status 16.

namespace {

constexpr std::uint32_t kKindText = 1;
constexpr std::uint32_t kKindImage = 2;
constexpr std::uint32_t kKindOverlay = 3;
constexpr std::uint32_t kKindPattern = 128;
constexpr int kOwnStamp = 256;

struct KindList {
    bool text = false;
    bool image = false;
};

// The kinds capability 77 lists (text 1, image 2); false when the list cannot be had.
bool ReadKindList(const StatusCall& call, KindList* kinds) {
    const std::int32_t count = GetCaps(call.handle, 77, nullptr);
    if (count < 0) {
        return false;
    }
    std::vector<std::int32_t> list(static_cast<std::size_t>(count) + 1);
    const std::int32_t filled = count ? GetCaps(call.handle, 77, list.data()) : 0;
    // Bounded by both answers, as the second call may report more or fewer than the first; a
    // negative one adds no kind.
    for (std::int32_t i = 0; i < filled && i < count; ++i) {
        kinds->text = kinds->text || list[static_cast<std::size_t>(i)] == 1;
        kinds->image = kinds->image || list[static_cast<std::size_t>(i)] == 2;
    }
    return true;
}

// An index that is not in the table leaves the three components as they were.
void StoreColour(SettingsContext* context, std::uint32_t index, FieldId r, FieldId g, FieldId b) {
    for (const WatermarkColour& colour : kWatermarkColours) {
        if (colour.index == index) {
            Store(context, r, colour.red);
            Store(context, g, colour.green);
            Store(context, b, colour.blue);
        }
    }
}

// A value in the field's list of valid values.
bool InList(FieldId id, std::uint32_t value) {
    return ApiIsValueInFieldEnumeration(id, value) != 0;
}

// An image file for a watermark: an absolute path of a bitmap file whose information header is
// the 40-byte one.
bool IsBitmapFile(const std::u16string& path) {
    if (!IsAbsolute(path)) {
        return false;
    }
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // A bitmap begins with a 14-byte file header, followed by the information header, whose first
    // word is its own size: 14 + 4 = 18 bytes. A shorter file fails the length test.
    BYTE head[18] = {};
    DWORD read = 0;
    const BOOL ok = ReadFile(file, head, sizeof head, &read, nullptr);
    CloseHandle(file);
    return ok && read == sizeof head && Word(head, 14) == 40;
}

bool IsOverlayFile(const std::u16string& path) {
    const std::size_t dot = path.rfind(u'.');
    // The dot counts: in c:\a.vpo it stands at index 4 of 8 units, which leaves 4. The ending is
    // then compared without regard to case.
    if (!IsAbsolute(path) || dot == std::u16string::npos || path.size() - dot != 4 || !FileExists(path)) {
        return false;
    }
    std::u16string extension = path.substr(dot + 1);
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return extension == u"vpo";
}

} // namespace

// Builds the stamp in the settings inside an undo frame, saves it from there as entry 256 and
// takes the frame back. What lasts is the entry in the stamp list, which GetWatermarkDefinition
// loads again.
std::int32_t SetWatermarkDefinition(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (!SetRowAllowed(call)) {
        return 0;
    }
    std::uint32_t version = SetVersion(call);
    if (version > 3) {
        version = 3;
    }
    const std::uint32_t kind = Word(call.packet, 4);
    KindList kinds;
    // The kinds matter only from version 3 on, so older packets do not depend on this query.
    if (version >= 3 && (kind == kKindText || kind == kKindImage) && !ReadKindList(call, &kinds)) {
        SetCode(call, static_cast<DWORD>(DrvError::kInternal));
        return 0;
    }
    if (!InList(FieldId::vdmWmKind, kind)) {
        return 0;
    }
    std::u16string text, font, image;
    if (!SlotText(call.packet + 44, 33, &text) || !SlotText(call.packet + 77, 32, &font) ||
        !SlotText(call.packet + 109, 260, &image)) {
        return 0;
    }
    // A pattern needs the words from 372 on, which a version 1 packet does not have; the reads of
    // 372 to 400 below rely on this test.
    if (kind == kKindPattern && (GetDrvApiVersion() < 3 || version < 2 || ApiFeatureBit(context, 0) == 0)) {
        return 0;
    }
    const bool pattern = kind == kKindPattern;
    // A pattern with a text goes through the text checks as well, so isText, not the kind, decides
    // about style, font and size.
    const bool isText = kind == kKindText || (pattern && !text.empty());
    const std::uint32_t position = Word(call.packet, 8);
    const std::uint32_t opaque = Word(call.packet, 12);
    const std::uint32_t pages = Word(call.packet, 16);
    const std::uint32_t style = Word(call.packet, 20);
    const std::uint32_t effect = Word(call.packet, 24);
    std::uint32_t colour = Word(call.packet, 28);
    const std::uint32_t density = Word(call.packet, 32);
    const std::uint32_t size = Word(call.packet, 36);
    const std::uint32_t angle = Word(call.packet, 40);

    StoreText(context, FieldId::wdmWmChar, u"");
    StoreText(context, FieldId::wdmWmImage, u"");

    if ((kind == kKindText || kind == kKindImage || (pattern && isText)) &&
        !InList(FieldId::wdmWmPosi, position)) {
        return 0;
    }
    if ((kind == kKindText || kind == kKindImage || kind == kKindOverlay || (pattern && isText)) &&
        opaque > 1) {
        return 0;
    }
    if (pages > 1) {
        return 0;
    }
    if (isText) {
        if (!InList(FieldId::wdmWmFontStyle, style) || !InList(FieldId::wdmWmEffect, effect)) {
            return 0;
        }
        if (kind == kKindText) {
            if (version >= 3 && kinds.text) {
                // The model prints this stamp in one colour: the caller's packet says so.
                colour = 0;
                PutWord(call.packet, 28, 0);
            } else if (!InList(FieldId::wdmWmColor, colour)) {
                return 0;
            }
        } else if (colour != 0 && colour != 4 && colour != 5) {
            // The text of a pattern may only take the colours 0, 4 and 5.
            return 0;
        }
        if (density > 100 || size < 6 || size > 999 || angle >= 360 || font.empty() ||
            (kind == kKindText && text.empty())) {
            return 0;
        }
        if (!IsFontFamilyInstalled(font)) {
            SetCode(call, kCodeNoFont);
            return 0;
        }
        if (angle != 0 && position != 0 && position != 64) {
            return 0;
        }
    }
    // Word 36 has two meanings: the point size of a text, from 6 up, and the scale of an image,
    // from 30 up.
    if (kind == kKindImage && (size < 30 || size > 999)) {
        return 0;
    }
    if (kind == kKindImage || kind == kKindOverlay) {
        const bool usable =
            !image.empty() && (kind == kKindImage ? IsBitmapFile(image) : IsOverlayFile(image));
        if (!usable) {
            SetCode(call, kCodeBadFile);
            return 0;
        }
    }
    // For a pattern the image is a name of at most 32 characters, and no file is looked for.
    if (pattern && image.size() > 32) {
        return 0;
    }
    if (pattern && isText) {
        if (Word(call.packet, 372) >= 1000 || !InList(FieldId::wdmWmTextPattern, Word(call.packet, 376)) ||
            !InList(FieldId::wdmWmTilePattern, Word(call.packet, 380)) ||
            !InList(FieldId::wdmWmTileColor, Word(call.packet, 384)) || Word(call.packet, 388) > 100 ||
            !InList(FieldId::wdmWmTileMask, Word(call.packet, 392))) {
            return 0;
        }
    }
    if (pattern && !InList(FieldId::wdmWmSecretPattern, Word(call.packet, 400))) {
        return 0;
    }
    // Kept for the store below, so the words at 412 and 416 are checked and stored under the same
    // conditions.
    const bool twoPlane =
        version >= 3 && ((kind == kKindText && kinds.text) || (kind == kKindImage && kinds.image));
    const bool order =
        version >= 3 && (kind == kKindText || kind == kKindImage) && CapabilityAnswers(call, 78);
    if ((twoPlane && Word(call.packet, 412) > 1) || (order && Word(call.packet, 416) > 1)) {
        return 0;
    }

    // From here on nothing returns before the PopUndo, so one pop is enough. Checks added later
    // belong above this line.
    PushUndo(context);
    Store(context, FieldId::vdmWmKind, kind);
    if (isText) {
        Store(context, FieldId::wdmWmUnit, 0);
    }
    if (kind == kKindText || kind == kKindImage || (pattern && isText)) {
        Store(context, FieldId::wdmWmPosi, position);
    }
    Store(context, FieldId::wdmWmOpaque, opaque);
    Store(context, FieldId::wdmWmPage, pages);
    // The packet has no place for a page range, so both ends are set to 1.
    Store(context, FieldId::wdmWmStartPage, 1);
    Store(context, FieldId::wdmWmEndPage, 1);
    if (isText) {
        Store(context, FieldId::wdmWmFontStyle, style);
        Store(context, FieldId::wdmWmEffect, effect);
        Store(context, FieldId::wdmWmColor, colour);
        StoreColour(context, colour, FieldId::wdmWmColorR, FieldId::wdmWmColorG, FieldId::wdmWmColorB);
        Store(context, FieldId::wdmWmDensity, density);
        Store(context, FieldId::wdmWmFontPoint, size);
        Store(context, FieldId::wdmWmAngle, angle);
        StoreText(context, FieldId::wdmWmChar, text);
        StoreText(context, FieldId::wdmWmFontName, font);
    }
    if (kind == kKindImage) {
        Store(context, FieldId::wdmWmFontScale, size);
    }
    if (kind == kKindImage || kind == kKindOverlay || pattern) {
        StoreText(context, FieldId::wdmWmImage, image);
    }
    if (pattern && isText) {
        Store(context, FieldId::wdmWmLinePitch, Word(call.packet, 372));
        Store(context, FieldId::wdmWmTextPattern, Word(call.packet, 376));
        Store(context, FieldId::wdmWmTilePattern, Word(call.packet, 380));
        const std::uint32_t tileColour = Word(call.packet, 384);
        Store(context, FieldId::wdmWmTileColor, tileColour);
        StoreColour(context, tileColour, FieldId::wdmWmTileColorR, FieldId::wdmWmTileColorG,
                    FieldId::wdmWmTileColorB);
        Store(context, FieldId::wdmWmTileDensity, Word(call.packet, 388));
        Store(context, FieldId::wdmWmTileMask, Word(call.packet, 392));
        // Only bit 0 counts: an odd word is stored as 2, an even one as 0. The get turns the 2
        // back into 1.
        Store(context, FieldId::wdmWmTileRotate, (Word(call.packet, 396) & 0x1) ? 2 : 0);
    }
    if (pattern) {
        StoreText(context, FieldId::wdmWmChar, text);
        Store(context, FieldId::wdmWmSecretPattern, Word(call.packet, 400));
    }
    if (twoPlane) {
        Store(context, FieldId::wdmWMPrinterStamp2PlanePrint, Word(call.packet, 412));
    }
    if (order) {
        Store(context, FieldId::wdmWMFuncSelectOrder, Word(call.packet, 416));
    }
    // Must come before the pop, which takes the values away again. The answer is tested afterwards
    // so that a failed save leaves no open undo frame either.
    const int saved = SaveStampOfList(context, kOwnStamp);
    PopUndo(context, 1);
    if (!saved) {
        SetCode(call, static_cast<DWORD>(DrvError::kInternal));
        return 0;
    }
    return 1;
}

std::int32_t GetWatermarkDefinition(const StatusCall& call) {
    SettingsContext* context = call.context;
    const PacketVersionRow* row = GetRow(call);
    if (!row) {
        return -1;
    }
    if (!call.packet) {
        return static_cast<std::int32_t>(row->size);
    }
    if (!HasStamp256Entry(context)) {
        SetCode(call, kCodeNoStamp);
        return -1;
    }
    const std::uint32_t version = FillVersion(call);
    PushUndo(context);
    // Blanked first, so that the text and image read below cannot be left over from the settings
    // in force before.
    StoreText(context, FieldId::wdmWmChar, u"");
    StoreText(context, FieldId::wdmWmImage, u"");
    LoadStampEntry(context, kOwnStamp);
    const std::uint32_t kind = Value(context, FieldId::vdmWmKind);
    // The kind is known only after loading, so this refusal has to pop the frame itself.
    if (kind == kKindPattern && version < 2) {
        PopUndo(context, 1);
        SetCode(call, static_cast<DWORD>(DrvError::kPacketVersion));
        return -1;
    }
    const std::u16string text = FieldText(context, FieldId::wdmWmChar);
    const bool pattern = kind == kKindPattern;
    const bool isText = kind == kKindText || (pattern && !text.empty());
    // Words the kind does not use are reported as 0 rather than with whatever the settings hold.
    const auto valueIf = [&](bool used, FieldId id) { return used ? Value(context, id) : 0u; };
    PutWord(call.packet, 4, kind);
    PutWord(call.packet, 8,
            valueIf(kind == kKindText || kind == kKindImage || (pattern && isText), FieldId::wdmWmPosi));
    PutWord(call.packet, 12,
            valueIf(kind == kKindText || kind == kKindImage || kind == kKindOverlay || (pattern && isText),
                    FieldId::wdmWmOpaque));
    PutWord(call.packet, 16, Value(context, FieldId::wdmWmPage));
    PutWord(call.packet, 20, valueIf(isText, FieldId::wdmWmFontStyle));
    PutWord(call.packet, 24, valueIf(isText, FieldId::wdmWmEffect));
    PutWord(call.packet, 28, valueIf(isText, FieldId::wdmWmColor));
    PutWord(call.packet, 32, valueIf(isText, FieldId::wdmWmDensity));
    PutWord(call.packet, 36,
            isText ? Value(context, FieldId::wdmWmFontPoint)
                   : valueIf(kind == kKindImage, FieldId::wdmWmFontScale));
    PutWord(call.packet, 40, valueIf(isText, FieldId::wdmWmAngle));
    WriteSlotText(call.packet + 44, 33, isText ? text : std::u16string());
    WriteSlotText(call.packet + 77, 32,
                  isText ? FieldText(context, FieldId::wdmWmFontName) : std::u16string());
    const bool withImage = kind == kKindImage || kind == kKindOverlay || pattern;
    WriteSlotText(call.packet + 109, 260,
                  withImage ? FieldText(context, FieldId::wdmWmImage) : std::u16string());
    std::memset(call.packet + 369, 0, 3);
    if (version >= 2) {
        // A version 1 packet ends at 372, hence the test. The words are cleared as a block, since
        // a plain text or image stamp fills none of them.
        std::memset(call.packet + 372, 0, 412 - 372);
        if (pattern && isText) {
            PutWord(call.packet, 372, Value(context, FieldId::wdmWmLinePitch));
            PutWord(call.packet, 376, Value(context, FieldId::wdmWmTextPattern));
            PutWord(call.packet, 380, Value(context, FieldId::wdmWmTilePattern));
            PutWord(call.packet, 384, Value(context, FieldId::wdmWmTileColor));
            PutWord(call.packet, 388, Value(context, FieldId::wdmWmTileDensity));
            PutWord(call.packet, 392, Value(context, FieldId::wdmWmTileMask));
            PutWord(call.packet, 396, Value(context, FieldId::wdmWmTileRotate) == 2 ? 1 : 0);
        }
        if (pattern) {
            PutWord(call.packet, 400, Value(context, FieldId::wdmWmSecretPattern));
        }
    }
    if (version >= 3) {
        PutWord(call.packet, 412, 0);
        PutWord(call.packet, 416, 0);
        if (kind == kKindText || kind == kKindImage) {
            KindList kinds;
            // When the list cannot be had both kinds stay false, and word 412 keeps its 0.
            ReadKindList(call, &kinds);
            if ((kind == kKindText && kinds.text) || (kind == kKindImage && kinds.image)) {
                PutWord(call.packet, 412, Value(context, FieldId::wdmWMPrinterStamp2PlanePrint));
            }
            if (CapabilityAnswers(call, 78)) {
                PutWord(call.packet, 416, Value(context, FieldId::wdmWMFuncSelectOrder));
            }
        }
    }
    PopUndo(context, 1);
    return static_cast<std::int32_t>(row->size);
}

} // namespace gryn::api
