// The named lists of the user-interface library.
#include "lists/named_lists_ui.h"

#include "contexts/environment_ui.h"
#include "contexts/message_boxes.h"
#include "printer_data/printer_data_ui.h"
#include "printer_data/safe_paths.h"
#include "lists/settings_files_ui.h"

#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"
#include "platform/wincodepage.h"
#include "platform/winfile.h"
#include "settings/engine/ui.h"
#include "contexts/ui_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::ui {

namespace {

using std::u16string;
using std::u16string_view;

// The settings-file modes of the lists.
constexpr SettingsFileFlags kPresetRestoreMode = SettingsFileFlags::kNoWarning | SettingsFileFlags::kPreset;
constexpr SettingsFileFlags kPresetFallbackMode = SettingsFileFlags::kPreset;
constexpr SettingsFileFlags kStampMode = SettingsFileFlags::kStamp;
constexpr SettingsFileFlags kUserSizeMode = SettingsFileFlags::kUserSize;
// Characters of a list's name and comment as read from the INI, and of a "Readonly" value.
constexpr DWORD kListTextChars = 1025;
constexpr DWORD kReadonlyChars = 16;
// The longest preset file name whose language companion is looked for (the names that
// FindFreeUserVstName makes have 12 characters).
constexpr std::size_t kCompanionNameChars = 15;
// The user paper size defaults: A4 portrait in 1/1200 inch, tray 4.
constexpr INT kDefaultSizeWidth = 9921;
// At 1200 units to the inch, 9921 is 8.27 inches or 210 mm, and 14031 is 11.69 inches or 297 mm.
constexpr INT kDefaultSizeLength = 14031;
constexpr INT kDefaultSizeTray = 4;
constexpr INT kDefaultSizeOrientation = 1;
// The resource string of row 0; row n takes 109 + n, so row 3 is named by string 112.
constexpr std::uint32_t kFirstUserSizeString = 109;
// LoadFreeSizes uses this as the size of its wide buffers too, where it counts characters and not
// bytes.
constexpr std::size_t kUserSizeNameBytes = 64;
// A substitution table row in bytes, and the most rows a table takes.
constexpr std::int32_t kMaxFontSubstRows = 4096;
// The free settings file names.
constexpr int kVstNameCount = 10000;
// The disabled state bits of a control.
constexpr std::uint16_t kControlDisabledBits = 0x4 | 0x8;

// The option image table: {control id, option, image, disabled image, tip string id}.
struct OptionImageRow {
    std::int16_t control;
    std::uint16_t option;
    std::uint16_t image;
    // With 0 here OptionImageIdOf shows the normal image for a disabled control as well.
    std::uint16_t disabledImage;
    std::uint16_t tip;
};
constexpr OptionImageRow kOptionImages[] = {
    {2937, 13137, 7447, 7451, 0},
    {2937, 13138, 7446, 7450, 0},
    {2937, 13139, 7445, 7449, 0},
    {2937, 13140, 7448, 7452, 0},
};

// The control label table: {control id, string id}; 0xFFFF: the control shows a text of its own.
struct ControlLabelRow {
    std::int16_t control;
    std::uint16_t stringId;
};
// SetControlLabelStringId stores and returns this value like a string id, so whoever reads the id
// has to test for it before loading a string.
constexpr std::uint16_t kOwnText = 0xFFFF;
constexpr ControlLabelRow kControlLabels[] = {
    {2037, kOwnText}, {2038, kOwnText}, {2079, kOwnText}, {2080, kOwnText}, {2096, kOwnText},
    {2097, kOwnText}, {2114, kOwnText}, {2115, kOwnText}, {2714, kOwnText}, {2715, kOwnText},
    {2003, 13187},    {2002, kOwnText}, {2140, 13191},    {2143, 13189},    {2144, 13190},
    {2502, 13192},    {2503, 13193},    {2792, 13194},    {2802, 13195},    {2803, 13196},
    {2922, kOwnText}, {2923, kOwnText}, {3114, kOwnText}, {3115, kOwnText},
};
// A row added or lost by accident stops the build; a wanted change of the table has to change this
// number too.
static_assert(std::size(kControlLabels) == 24);

// The printer's section of the settings INI, brackets turned into commas, and the INI's path.
u16string PrinterSection(SettingsContext* context) {
    // The brackets are replaced in place, so the work is done on a copy and the context's printer
    // name stays as it is. A closing bracket inside the name would end the section name early in
    // the INI.
    u16string section(WView(ContextPrinterName(context)));
    EscapeIniBracketsUi(section.data());
    return section;
}
u16string IniPath(SettingsContext* context) {
    return u16string(WView(ContextIniPath(context)));
}
u16string ModelIni(SettingsContext* context) {
    return u16string(WView(ContextModelIniPath(context)));
}
u16string Language(SettingsContext* context) {
    return u16string(WView(ContextLanguageCode(context)));
}

// The size passed as chars includes the closing zero, so at most chars - 1 characters come back. A
// missing file, section or key gives an empty text.
u16string ReadText(LPCWSTR section, LPCWSTR key, LPCWSTR file, DWORD chars) {
    u16string value(chars, u'\0');
    GetPrivateProfileStringW(section, key, u"", value.data(), chars, file);
    value.resize(std::char_traits<char16_t>::length(value.c_str()));
    return value;
}

// A count of an INI, never negative.
int ReadCount(LPCWSTR section, LPCWSTR key, LPCWSTR file) {
    // The profile function returns an unsigned number. The cast brings back the sign, so an entry
    // of -3 is seen as negative and answered with 0 instead of a count of about four thousand
    // million.
    const auto value = static_cast<INT>(GetPrivateProfileIntW(section, key, 0, file));
    return value < 0 ? 0 : value;
}

// Index 3 gives "PresetList3", the key of the file path; the same key followed by "Name" or
// "Comment" holds the texts of that preset.
u16string PresetKeyText(int index, u16string_view suffix = {}) {
    return u"PresetList" + Decimal(index) + u16string(suffix);
}
// The language code closes the section name, so stamp 2 under a code "EN" is read from "Stamp2EN",
// and each language has stamps of its own.
u16string StampSection(SettingsContext* context, int n) {
    return u"Stamp" + Decimal(n) + Language(context);
}
u16string UserSizeSection(SettingsContext* context, int n) {
    return u"FreeSize" + Decimal(n) + Language(context);
}

// The value stored under the key of the printer's section, read with room to spare.
u16string StoredValue(SettingsContext* context, LPCWSTR key) {
    // Twice the path size lets a value too long to be a path still appear in the refusal report
    // and the message.
    return ReadText(PrinterSection(context).c_str(), key, IniPath(context).c_str(),
                    static_cast<DWORD>(2 * kEnginePathChars));
}

// The file path under the key: 1 usable, 0 empty, -1 refused and reported. A usable path names a
// settings file directly inside the lists' folder that is reached through no link.
int ListFilePath(SettingsContext* context, LPCWSTR key, LPWSTR path, const char* what) {
    const int read = ReadListFilePath(context, key, path);
    if (read < 0) {
        ReportRefusedPath(StoredValue(context, key), what, PathRefusalReason::kOutside);
        return -1;
    }
    if (read > 0 && !CheckDataPath(ContextPrinterHandle(context), WView(path), PathUse::kWrite,
                                   kSettingsFileExtensions, false, what)) {
        // The path is emptied along with the refusal, so a caller that looks at the buffer finds
        // no usable name in it.
        path[0] = 0;
        return -1;
    }
    return read;
}

// A field the context does not have is passed over without a sign to the caller.
void SetText(SettingsContext* context, FieldId id, const u16string& text) {
    if (FieldDescriptor* d = FindField(context, id)) {
        SetFieldText(context, d, text.c_str());
    }
}

// A missing field gives the same empty text as an empty one; the zero-filled buffer sees to that.
u16string GetText(SettingsContext* context, FieldId id) {
    WCHAR text[kListTextChars] = {};
    if (FieldDescriptor* d = FindField(context, id)) {
        GetFieldText(context, d, text, kListTextChars);
    }
    return u16string(WView(text));
}

// wdmPresetName and wdmPresetComment from the key's "Name" and "Comment".
void LoadPresetTexts(SettingsContext* context, const u16string& key) {
    const u16string section = PrinterSection(context);
    const u16string ini = IniPath(context);
    // A key without texts in the INI clears both fields, so the name of the preset shown before
    // does not stay behind.
    SetText(context, FieldId::wdmPresetName,
            ReadText(section.c_str(), (key + u"Name").c_str(), ini.c_str(), kListTextChars));
    SetText(context, FieldId::wdmPresetComment,
            ReadText(section.c_str(), (key + u"Comment").c_str(), ini.c_str(), kListTextChars));
}

// A watermark that names a stamp of the list of a text, bitmap or frame kind loads the stamp; an
// id beyond the list switches the watermark off.
void CheckPresetStamp(SettingsContext* context) {
    const auto stamp = static_cast<std::int64_t>(GetItemOption(context, FieldId::vdmWmID, nullptr));
    // Stamp ids start at 0: with five stamps id 4 is accepted, and id 5 falls through to the reset
    // below. A watermark that is already off takes that way too and gets its id set to 0.
    if (GetItemOption(context, FieldId::vdmFuncSelectWaterMark, nullptr) != 0 &&
        stamp < ContextStampCount(context)) {
        const std::uint64_t kind = GetItemOption(context, FieldId::vdmWmKind, nullptr);
        if (kind >= 1 && kind <= 3) {
            LoadStampEntry(context, static_cast<int>(stamp));
            // The id is written again after the load, so the watermark names this stamp whatever
            // loading the entry left in the field.
            SetItemOption(context, FieldId::vdmWmID, static_cast<std::uint64_t>(stamp));
        }
        return;
    }
    SetItemOption(context, FieldId::vdmFuncSelectWaterMark, 0);
    SetItemOption(context, FieldId::vdmWmID, 0);
}

void SendPresetLoaded(SettingsContext* context) {
    SendFeatureEvent(context, FeatureEvent::kValidateChapterTrays, nullptr);
}

// The settings-file result as a success of the list code.
bool Transferred(SettingsContext* context) {
    // The answer is about the last restore only if the caller set the result to
    // kSettingsFileTransferred just before it, as LoadPresetUi does.
    return GetSettingsFileResult(context) == kSettingsFileTransferred;
}

// A bulk rewrite runs inside an undo frame that puts the settings back.
class UndoFrame {
  public:
    // The settings are put aside here and come back when the object goes out of scope, on
    // whichever return that happens. What the frame's user writes to the INI in between is meant
    // to stay.
    explicit UndoFrame(SettingsContext* context) : context_(context) { PushUndo(context_); }
    ~UndoFrame() { PopUndo(context_, 1); }
    // A copy would pop the undo stack a second time for a single push.
    UndoFrame(const UndoFrame&) = delete;
    UndoFrame& operator=(const UndoFrame&) = delete;

  private:
    SettingsContext* context_;
};

// Loading a preset is a choice of that preset, never a change by hand that drops it. Which preset
// is chosen stays the caller's: a preset's settings hold the choice they were saved under (no
// preset, when they had been changed by hand before the save), which would undo the choice. And
// the choice counts as changed together with the settings the preset brought, so that the pages'
// preset check does not take the preset's own settings for a change by hand.
class KeptPresetChoice {
  public:
    // The choice is read here, so the object has to exist before a preset is unpacked or restored;
    // built later it would keep the choice stored in the preset.
    explicit KeptPresetChoice(SettingsContext* context)
        : context_(context), field_(FindField(context, FieldId::vdmPresetNo)),
          option_(GetItemOption(context, FieldId::vdmPresetNo)) {}
    // This runs on each return of LoadPresetUi, the early one after an unpack included. The option
    // is written only when the preset altered it, but the change state is set in both cases.
    ~KeptPresetChoice() {
        if (!field_) {
            return;
        }
        if (GetItemOption(context_, FieldId::vdmPresetNo) != option_) {
            SetItemOption(context_, FieldId::vdmPresetNo, option_);
        }
        SetFieldChangeState(context_, field_, kChangedSinceRefresh);
    }
    KeptPresetChoice(const KeptPresetChoice&) = delete;
    KeptPresetChoice& operator=(const KeptPresetChoice&) = delete;

  private:
    // The change state of a field changed since the pages' last refresh.
    static constexpr std::uint32_t kChangedSinceRefresh = 1;
    SettingsContext* context_;
    FieldDescriptor* field_;
    std::uint64_t option_;
};

// The language companion of a preset file: the file's base name with "vsd" in the shared data
// folder; empty for a name without an extension or longer than kCompanionNameChars, and when the
// shared folder cannot be found.
u16string CompanionOf(SettingsContext* context, u16string_view path) {
    // For a path without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole text
    // is taken as the file name.
    const u16string_view file = path.substr(path.rfind(u'\\') + 1);
    const std::size_t dot = file.rfind(u'.');
    // The length includes the extension: "user0007.vst" has 12 characters, passes, and leads to
    // "user0007.vsd". A name that starts with its only dot has no base name and is turned down.
    if (file.size() > kCompanionNameChars || dot == u16string_view::npos || dot == 0) {
        return {};
    }
    const u16string name = u16string(file.substr(0, dot)) + u".vsd";
    WCHAR companion[kEnginePathChars] = {};
    ContextSharedDataPath(context, companion, kEnginePathChars, name.c_str());
    return u16string(WView(companion));
}

// Applies a preset's language companion to its snapshot (step of the rebuild).
void ApplyCompanion(SettingsContext* context, const u16string& key, const u16string& path) {
    const u16string companion = CompanionOf(context, path);
    if (companion.empty() || !FileExists(companion.c_str())) {
        return;
    }
    // Every user may write the shared folder: the companion is taken only as a plain file of it.
    WCHAR shared[kEnginePathChars] = {};
    PrinterSharedDataDir(ContextPrinterHandle(context), shared, kEnginePathChars);
    if (!AcceptPath(companion.c_str(), {WView(shared)}, {u"vsd"}, "ReloadPresetList")) {
        return;
    }
    // A preset that is already in the slots is left as it is; the companion is restored only when
    // there is nothing to unpack.
    if (ContextPresetSlots(context, key.c_str(), PresetSlotOperation::kUnpack)) {
        return;
    }
    const u16string language = Language(context);
    SettingsFileRestoreUnder(ContextPrinterHandle(context), companion.c_str(), kPresetRestoreMode,
                             language.c_str(), context);
    LoadPresetTexts(context, key);
    CheckPresetStamp(context);
    // Packing comes after the texts and the stamp check, so the snapshot includes them.
    // LoadPresetUi asks the slots before the file, so the SelectPreset that follows in
    // ReloadPresetList can pick up these settings for the save.
    ContextPresetSlots(context, key.c_str(), PresetSlotOperation::kPack);
    SendPresetLoaded(context);
}

// Clears the fields of a user-size restore and restores them from the model INI's section.
int RestoreUserSizeSection(SettingsContext* context, LPCWSTR section) {
    // Name, width and length are emptied first, so these three cannot keep values of the size
    // loaded before.
    SetItemValues(
        context,
        {{FieldId::wdmFreeSizeName, 0}, {FieldId::wdmFreeSizeWidth, 0}, {FieldId::wdmFreeSizeLength, 0}});
    const u16string modelIni = ModelIni(context);
    return SettingsFileRestoreUnder(ContextPrinterHandle(context), modelIni.c_str(), kUserSizeMode, section,
                                    context);
}

// 8-bit text of at most bytes - 1 bytes (zero-filled place).
void ToAnsi(char* place, std::size_t bytes, u16string_view text) {
    std::memset(place, 0, bytes);
    // This cut counts characters while the conversion below is limited in bytes, and a character
    // may need more than one byte in the system code page. The zero put in the last byte ends the
    // text whatever the conversion did. The size has to be at least 1.
    const u16string copy(text.substr(0, bytes - 1));
    WideCharToMultiByte(CP_ACP, 0, copy.c_str(), -1, place, static_cast<int>(bytes - 1), nullptr, nullptr);
    place[bytes - 1] = 0;
}

// An empty INI path gives 0 without a write; otherwise the answer tells whether the number reached
// the INI.
int WriteSectionNumber(SettingsContext* context, LPCWSTR section, LPCWSTR key, long long value) {
    const u16string ini = IniPath(context);
    return !ini.empty() && IniWriteString(section, key, Decimal(value).c_str(), ini.c_str()) ? 1 : 0;
}

// The settings-file kinds of the preset and quality-set lists.
constexpr SettingsFileFlags kPresetFileMode = SettingsFileFlags::kPreset;
constexpr SettingsFileFlags kQualityFileMode = SettingsFileFlags::kQuality;

// Only the letters a to z are changed, which is enough for comparing a file extension and does not
// depend on the locale.
char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// The decimal text consists of ASCII characters only, so widening them one by one is exact: 12
// gives "PresetList12".
std::u16string PresetKey(int index) {
    std::u16string key = u"PresetList";
    for (char c : std::to_string(index)) {
        key += static_cast<char16_t>(c);
    }
    return key;
}

// The settings INI's value under the key in the printer's section, at most 260 characters.
std::u16string ReadSectionValue(SettingsContext* context, LPCWSTR key) {
    const std::u16string ini(WView(ContextIniPath(context)));
    std::u16string section(WView(ContextPrinterName(context)));
    EscapeIniBracketsUi(section.data());
    WCHAR value[kEnginePathChars] = {};
    GetPrivateProfileStringW(section.c_str(), key, u"", value, kEnginePathChars, ini.c_str());
    return std::u16string(value);
}

// The save of SaveQualitySetFileUi and SavePresetFile: the path under the key, checked, then the
// settings file written in the mode.
int SaveSettingsUnderKey(SettingsContext* context, LPCWSTR key, SettingsFileFlags mode,
                         const char* operation) {
    if (!context || !key) {
        return 0;
    }
    WCHAR path[kEnginePathChars] = {};
    const int read = ReadListFilePath(context, key, path);
    // An empty entry names no file to save to, which is answered with 0 and without a report.
    if (read == 0) {
        return 0;
    }
    if (read < 0) {
        // The engine's list check refused the path (outside the lists' folder or a bad form): it
        // is reported as the guard reports every refused path.
        const std::u16string stored = ReadSectionValue(context, key);
        // The call is made for its report alone, with no folder or extension given, and its answer
        // is not used. The stored text is passed because ReadListFilePath turned the path down.
        AcceptPath(stored.c_str(), {}, {}, operation);
        return 0;
    }
    const std::u16string ini(WView(ContextIniPath(context)));
    // The folder is the INI's path up to its last backslash; a path without one gives an empty
    // folder.
    const std::u16string folder =
        ini.substr(0, ini.rfind(u'\\') == std::u16string::npos ? 0 : ini.rfind(u'\\'));
    WCHAR userFolder[kEnginePathChars] = {};
    PrinterUserDataDir(ContextPrinterHandle(context), userFolder, kEnginePathChars);
    // The file may lie beside the settings INI or in the user's data folder. The list of preset
    // extensions applies to quality sets too, as both kinds of save come through here.
    if (!AcceptPath(path, {folder, userFolder}, kPresetFileExtensions, operation)) {
        return 0;
    }
    return SettingsFileSave(ContextPrinterHandle(context), path, mode, context) ? 1 : 0;
}

} // namespace

// --- Presets.

int SelectPreset(SettingsContext* context, int index) {
    if (!context) {
        return 0;
    }
    // An index outside 0 to kPresetIndexCount - 1 stands for no preset: the two texts are cleared,
    // the other settings stay, and the answer is 0.
    if (index < 0 || index >= kPresetIndexCount) {
        SetItemValues(context, {{FieldId::wdmPresetName, 0}, {FieldId::wdmPresetComment, 0}});
        return 0;
    }
    return LoadPresetUi(context, PresetKeyText(index).c_str());
}

// The settings come from the packed slot if there is one, else from the file under the key, else
// from the file of preset 0. The answer is 1 for the slot or a restored file. It is 0 when the
// file failed or there was none, yet the texts, the stamp check, the packing and the event still
// follow in that case.
int LoadPresetUi(SettingsContext* context, LPCWSTR key) {
    if (!context || !key) {
        return 0;
    }
    const u16string keyText(WView(key));
    const KeptPresetChoice choice(context);
    // A packed preset already went through the texts and the stamp check before it was packed, so
    // nothing more is done here.
    if (ContextPresetSlots(context, key, PresetSlotOperation::kUnpack)) {
        return 1;
    }
    // Read now, because the entry may be emptied below and the message at the end still has to
    // show what it held.
    const u16string stored = StoredValue(context, key);
    HANDLE printer = ContextPrinterHandle(context);
    WCHAR path[kEnginePathChars] = {};
    int read = ListFilePath(context, key, path, "LoadPresetUi");
    // Only an empty entry moves on to the file of preset 0. A refused one keeps its -1, so that it
    // is warned about and removed below.
    if (read == 0) {
        read = ListFilePath(context, PresetKeyText(0).c_str(), path, "LoadPresetUi");
    }
    bool loaded = false;
    if (read > 0) {
        // Set before the restore, so a result left by an earlier file is not taken for the result
        // of this one.
        SetSettingsFileResult(context, kSettingsFileTransferred);
        SettingsFileRestoreUnder(printer, path, kPresetRestoreMode, nullptr, context);
        loaded = Transferred(context);
    }
    // A preset that could not be taken (refused, unreadable, of another header, differing from
    // the locks) gives way to preset 0 and loses its entry.
    const bool warn = read != 0 && !loaded;
    // With read 0 there was no file at all, neither under the key nor for preset 0, and nothing is
    // reported. A read of -1, or a read above 0 whose restore failed, comes in here.
    if (warn) {
        WriteListText(context, key, u"");
        SetSettingsFileResult(context, kSettingsFileTransferred);
        WCHAR first[kEnginePathChars] = {};
        if (ListFilePath(context, PresetKeyText(0).c_str(), first, "LoadPresetUi") > 0) {
            // The success of this second restore is not looked at: loaded stays false and the
            // caller gets 0, because the preset it asked for was not loaded.
            SettingsFileRestoreUnder(printer, first, kPresetFallbackMode | SettingsFileFlags::kNoWarning,
                                     nullptr, context);
        }
    }
    // The texts are those of the key that was asked for, even when the settings came from the file
    // of preset 0.
    LoadPresetTexts(context, keyText);
    CheckPresetStamp(context);
    // Packed last, so that the snapshot holds the texts and the checked watermark and the next
    // load of this key can be answered from it.
    ContextPresetSlots(context, key, PresetSlotOperation::kPack);
    if (warn) {
        // Shown once the settings are complete. When the entry itself was empty, the file that
        // failed was that of preset 0, and its path is shown instead.
        ShowMessageText(context, nullptr, kMessageSettingsFileNotLoadable,
                        stored.empty() ? path : stored.c_str());
    }
    SendPresetLoaded(context);
    return loaded ? 1 : 0;
}

// Part 1 reads the name and part 2 the comment; another part gives 0. The buffer is emptied before
// the remaining arguments are checked, so the caller finds a closed text after a failure too.
int GetPresetListText(SettingsContext* context, LPCWSTR key, int part, LPWSTR buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    buffer[0] = 0;
    if (!context || !key || (part != 1 && part != 2)) {
        return 0;
    }
    const u16string name = u16string(WView(key)) + (part == 1 ? u"Name" : u"Comment");
    const u16string text =
        ReadText(PrinterSection(context).c_str(), name.c_str(), IniPath(context).c_str(), kListTextChars);
    // One place is kept for the closing zero: with a capacity of 5, "Booklet" becomes "Book" and
    // the answer is 4.
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
    return static_cast<int>(length);
}

int SavePresetEntry(SettingsContext* context, LPCWSTR key) {
    if (!context || !key) {
        return 0;
    }
    const u16string keyText(WView(key));
    // The file goes first; if it cannot be saved, the name and comment in the list stay as they
    // were.
    if (!SavePresetFile(context, key)) {
        return 0;
    }
    int written =
        WriteListText(context, (keyText + u"Name").c_str(), GetText(context, FieldId::wdmPresetName).c_str());
    // The second write is made even if the first one failed; the answer is 1 only when both
    // succeeded.
    written &= WriteListText(context, (keyText + u"Comment").c_str(),
                             GetText(context, FieldId::wdmPresetComment).c_str());
    // The packed snapshots are older than the saved file, and LoadPresetUi would prefer them to
    // it.
    ContextPresetSlots(context, nullptr, PresetSlotOperation::kFree);
    return written ? 1 : 0;
}

int SavePresetByIndex(SettingsContext* context, int index) {
    return index < 0 ? 0 : SavePresetEntry(context, PresetKeyText(index).c_str());
}

// Only a "Readonly" value of 1 in the printer's section of the file makes it read-only. A null or
// empty path, a missing file and a missing key all count as writable; the file's attributes are
// not looked at.
int IsSettingsFileWritable(SettingsContext* context, LPCWSTR path) {
    if (!context || !path || path[0] == 0) {
        return 1;
    }
    return GetPrivateProfileIntW(PrinterSection(context).c_str(), u"Readonly", 0, path) == 1 ? 0 : 1;
}

int IsPresetWritable(SettingsContext* context, int index) {
    if (!context || index < 0 || index >= kPresetIndexCount) {
        return 0;
    }
    WCHAR path[kEnginePathChars] = {};
    const int read = ListFilePath(context, PresetKeyText(index).c_str(), path, "IsPresetWritable");
    // An empty entry leaves the path empty and so counts as writable, since a preset without a
    // file has nothing that protects it. A refused path does not.
    return read < 0 ? 0 : IsSettingsFileWritable(context, path);
}

// Each preset with a usable file gets its language companion applied, is selected and is saved
// back to its file. The undo frame then returns the settings that were in force before.
int ReloadPresetList(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const int count = std::min(PresetCount(context), kPresetIndexCount);
    const u16string section = PrinterSection(context);
    int answer = 1;
    const UndoFrame frame(context);
    for (int n = 0; n < count; ++n) {
        const u16string key = PresetKeyText(n);
        WCHAR path[kEnginePathChars] = {};
        // An empty or refused entry is passed over and does not lower the answer.
        if (ListFilePath(context, key.c_str(), path, "ReloadPresetList") <= 0) {
            continue;
        }
        // Read before the save, which writes the file anew, and put back after it. It is kept as
        // text, so the value returns in the form in which it was written.
        const u16string readonly = ReadText(section.c_str(), u"Readonly", path, kReadonlyChars);
        // This has to come before SelectPreset, which takes the settings from the slot that the
        // companion's values were packed into.
        ApplyCompanion(context, key, path);
        SelectPreset(context, n);
        if (!SavePresetByIndex(context, n)) {
            answer = 0;
            continue;
        }
        if (!readonly.empty() && !IniWriteString(section.c_str(), u"Readonly", readonly.c_str(), path)) {
            answer = 0;
        }
    }
    return answer;
}

// The item value of this text field is the address of its text carried as a number. Nothing is
// allocated here, so the caller must not free the result.
BYTE* PresetNameBuffer(SettingsContext* context) {
    return context ? reinterpret_cast<BYTE*>(GetItemValue(context, FieldId::wdmPresetName, nullptr))
                   : nullptr;
}

BYTE* PresetCommentBuffer(SettingsContext* context) {
    return context ? reinterpret_cast<BYTE*>(GetItemValue(context, FieldId::wdmPresetComment, nullptr))
                   : nullptr;
}

// --- Quality sets.

int SaveQualitySetEntry(SettingsContext* context, LPCWSTR key) {
    if (!context || !key) {
        return 0;
    }
    // As with presets, the name enters the list only after the file has been saved.
    if (!SaveQualitySetFileUi(context, key)) {
        return 0;
    }
    const u16string nameKey = u16string(WView(key)) + u"Name";
    return WriteListText(context, nameKey.c_str(), GetText(context, FieldId::wdmUserSetName).c_str());
}

// The key is built in the local buffer and handed on as a pointer to it, which holds for the
// length of the call.
int SaveQualitySetByIndex(SettingsContext* context, int index) {
    WCHAR key[kListKeyCapacity] = {};
    return index < 0 ? 0 : SaveQualitySetEntry(context, QualityListKey(key, kListKeyCapacity, index, 0));
}

int LoadQualitySetEntry(SettingsContext* context, LPCWSTR key) {
    if (!context || !key) {
        return 0;
    }
    // Only the name of the quality set is loaded here; its settings are not touched.
    WCHAR path[kEnginePathChars] = {};
    if (ListFilePath(context, key, path, "LoadQualitySetEntry") <= 0) {
        return 0;
    }
    WCHAR copy[kEnginePathChars] = {};
    if (!VsrPathOf(copy, path, kEnginePathChars, context)) {
        return 0;
    }
    u16string companion(WView(copy));
    // The copy's path has to end in a three-letter extension, which is exchanged: "user0001.vsr"
    // leads to "user0001.vsq" in the same folder.
    companion.replace(companion.size() - 3, 3, u"vsq");
    const u16string language = Language(context);
    // The companion keeps the name under the language code. A companion without this language
    // empties the field, and the answer is still 1.
    SetText(context, FieldId::wdmUserSetName,
            ReadText(language.c_str(), u"qualityname", companion.c_str(), kEnginePathChars));
    return 1;
}

int LoadQualitySetByIndex(SettingsContext* context, int index) {
    WCHAR key[kListKeyCapacity] = {};
    return index < 0 ? 0 : LoadQualitySetEntry(context, QualityListKey(key, kListKeyCapacity, index, 0));
}

int RefreshQualityList(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const int count = std::min(QualityCount(context), kMaxListEntries);
    int answer = 1;
    const UndoFrame frame(context);
    for (int n = 0; n < count; ++n) {
        // The answers of the two loads are not counted; only a failed save lowers the result.
        LoadQualityEntryCopy(context, n);
        LoadQualityEntryFile(context, n);
        // The save runs for every entry, since the combined assignment evaluates its right side
        // even after an earlier failure.
        answer &= SaveQualitySetByIndex(context, n);
    }
    return answer;
}

int AppendQualityList(SettingsContext* context, LPCWSTR path, LPCWSTR name) {
    if (!context || !path || !name) {
        return 0;
    }
    const u16string section = PrinterSection(context);
    // The old count is the index of the new entry: with a count of 3 the entry becomes
    // "QualityList3" and the count is then set to 4.
    const int n = ReadCount(section.c_str(), u"QualityCount", IniPath(context).c_str());
    if (n >= kMaxListEntries) {
        return 0;
    }
    WCHAR key[kListKeyCapacity] = {};
    int written = WriteListText(context, QualityListKey(key, kListKeyCapacity, n, 0), path);
    written &= WriteListText(context, QualityListKey(key, kListKeyCapacity, n, 1), name);
    // The count is raised last, so an entry of which only one half could be written stays outside
    // the list, and the next append writes over it.
    if (!written) {
        return 0;
    }
    return WriteSectionNumber(context, section.c_str(), u"QualityCount", n + 1);
}

int AddQualityEntry(LPCWSTR, LPCWSTR path, LPCWSTR name, int, SettingsContext* context) {
    // A null name is replaced here, because AppendQualityList refuses one; a null path still ends
    // in 0.
    return AppendQualityList(context, path, name ? name : u"NoName");
}

// This reads the name from the file into the buffer, which must have room for kEnginePathChars
// characters. The answer is 1 only for a name that is not empty.
int SetQualityName(LPCWSTR path, LPCWSTR section, LPWSTR buffer) {
    if (!path || !section || !buffer) {
        return 0;
    }
    buffer[0] = 0;
    GetPrivateProfileStringW(section, u"qualityname", u"", buffer, kEnginePathChars, path);
    return buffer[0] != 0 ? 1 : 0;
}

// The buffer itself is returned, so the call can stand as an argument. Only a withName of exactly
// 1 adds "Name".
LPWSTR QualityListKey(LPWSTR buffer, std::size_t capacity, int index, int withName) {
    if (!buffer || capacity == 0) {
        return buffer;
    }
    const u16string key = u"QualityList" + Decimal(index) + (withName == 1 ? u"Name" : u"");
    // "QualityList12Name" has 17 characters and needs a capacity of 18. A key that does not fit
    // becomes empty, because a shortened one could name another entry.
    if (key.size() >= capacity) {
        buffer[0] = 0;
        return buffer;
    }
    std::copy(key.begin(), key.end(), buffer);
    buffer[key.size()] = 0;
    return buffer;
}

int ClearQualityList(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    // Only the count is set to 0. The entries' keys stay in the INI, out of reach, until
    // AppendQualityList writes over them.
    return WriteSectionNumber(context, PrinterSection(context).c_str(), u"QualityCount", 0);
}

// --- Stamps.

int RenumberStamps(SettingsContext* context, int deleted) {
    if (!context) {
        return 0;
    }
    const int count = std::min(ContextStampCount(context), kMaxListEntries);
    // With an empty list every index is out of range, so nothing is written.
    if (deleted < 0 || deleted >= count) {
        return 0;
    }
    int answer = 1;
    {
        // The frame ends with this block, so the settings are back in place before the final count
        // is set.
        const UndoFrame frame(context);
        answer &= SetContextStampCount(context, 0);
        // Deleting stamp 1 of four saves stamp 2 as 1 and stamp 3 as 2, and leaves a count of 3.
        // The order has to be ascending, so that each stamp is read before its place is
        // overwritten. For the last stamp the loop does not run and only the count drops.
        for (int c = deleted + 1; c < count; ++c) {
            LoadStampEntry(context, c);
            answer &= SaveStampOfList(context, c - 1);
        }
    }
    answer &= SetContextStampCount(context, count - 1);
    // The packed presets were made under the old numbering, and their watermark ids could now
    // point to another stamp.
    ContextPresetSlots(context, nullptr, PresetSlotOperation::kFree);
    return answer ? 1 : 0;
}

int ResaveStamps(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const int count = std::min(ContextStampCount(context), kMaxListEntries);
    int answer = 1;
    const UndoFrame frame(context);
    for (int n = 0; n < count; ++n) {
        // Each stamp is loaded and saved under its own number, so order and count do not change.
        LoadStampEntry(context, n);
        answer &= SaveStampOfList(context, n);
    }
    return answer ? 1 : 0;
}

int DefaultStampCount(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    // This is the number as the model INI states it, only kept from being negative. A caller that
    // loops over it has to set its own upper limit.
    return ReadCount(Language(context).c_str(), u"StampCount", ModelIni(context).c_str());
}

int LoadDefaultStamp(SettingsContext* context, int n) {
    if (!context || n < 0) {
        return 0;
    }
    // The section is passed as null because LoadStampFromFile ignores that argument and builds the
    // section name from the number and the language.
    return LoadStampFromFile(ModelIni(context).c_str(), nullptr, n, context);
}

int StampCountOfFile(LPCWSTR path, LPCWSTR section) {
    return path && section ? ReadCount(section, u"StampCount", path) : 0;
}

int FileHasStampSection(LPCWSTR path, int n, SettingsContext* context) {
    if (!context || !path || n < 0) {
        return 0;
    }
    // A section with at least one line: its list of lines does not start with its end.
    WCHAR lines[4] = {};
    // A longer section is cut to fit, and the function then returns 2, the buffer size less two.
    // That is enough here, as only 0 means that the section is missing or empty.
    return GetPrivateProfileSectionW(StampSection(context, n).c_str(), lines, 4, path) > 0 ? 1 : 0;
}

int LoadStampFromFile(LPCWSTR path, LPCWSTR, int n, SettingsContext* context) {
    if (!context || !path || n < 0) {
        return 0;
    }
    const u16string section = StampSection(context, n);
    return SettingsFileRestoreUnder(ContextPrinterHandle(context), path, kStampMode, section.c_str(),
                                    context);
}

// --- User paper sizes.

int LoadFreeSizes(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const u16string modelIni = ModelIni(context);
    // The INI keys come from the field dictionary and are looked up once, ahead of the loop over
    // the rows.
    auto keyOf = [&](FieldId id) {
        LPCWSTR key = FieldKeyNameOf(context, id);
        return u16string(WView(key));
    };
    const u16string width = keyOf(FieldId::wdmFreeSizeWidth);
    const u16string length = keyOf(FieldId::wdmFreeSizeLength);
    const u16string tray = keyOf(FieldId::wdmFreeSizeTray);
    const u16string orientation = keyOf(FieldId::wdmFreeSizeOrient);
    for (int n = 0; n < kUserSizeRows; ++n) {
        // Starting from zeros gives members that are not set below a defined value.
        UserSizeRowView row{};
        WCHAR plain[kUserSizeNameBytes] = {};
        WCHAR decorated[kUserSizeNameBytes] = {};
        // The same string is loaded twice, with a last argument of 0 for the plain name and of 1
        // for the decorated one.
        ResLoadString(context, kFirstUserSizeString + static_cast<std::uint32_t>(n), plain,
                      kUserSizeNameBytes, 0);
        ResLoadString(context, kFirstUserSizeString + static_cast<std::uint32_t>(n), decorated,
                      kUserSizeNameBytes, 1);
        ToAnsi(row.displayName, sizeof row.displayName, WView(plain));
        ToAnsi(row.name, sizeof row.name, WView(plain));
        ToAnsi(row.decoratedName, sizeof row.decoratedName, WView(decorated));
        const u16string section = UserSizeSection(context, n);
        auto read = [&](const u16string& key, INT fallback) {
            // A field without a key name takes the default directly. A key missing from the
            // section gives the same default through the profile function.
            return key.empty() ? fallback
                               : static_cast<INT>(GetPrivateProfileIntW(section.c_str(), key.c_str(),
                                                                        fallback, modelIni.c_str()));
        };
        row.width = read(width, kDefaultSizeWidth);
        row.length = read(length, kDefaultSizeLength);
        row.tray = static_cast<std::int16_t>(read(tray, kDefaultSizeTray));
        row.orientation = static_cast<std::int16_t>(read(orientation, kDefaultSizeOrientation));
        // The row goes to the context through WriteUserSizeRow; this function itself writes
        // nothing to an INI.
        WriteUserSizeRow(context, n, &row);
    }
    return 1;
}

int ReloadUserSizes(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    int answer = 1;
    const UndoFrame frame(context);
    for (int n = 0; n < kUserSizeRows; ++n) {
        // Saving works from the fields, so each record is first copied into them; the undo frame
        // puts the fields back at the end.
        UserSizeRecordToFields(context, n);
        answer &= SaveUserSizeEntry(context, n);
    }
    return answer ? 1 : 0;
}

int ReloadFreeSizeList(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    int answer = 1;
    const UndoFrame frame(context);
    for (int n = 0; n < kUserSizeRows; ++n) {
        // The entry is loaded anew before it is copied and saved, whereas ReloadUserSizes saves
        // the records as they stand.
        LoadUserSizeEntry(context, n);
        UserSizeRecordToFields(context, n);
        answer &= SaveUserSizeEntry(context, n);
    }
    return answer ? 1 : 0;
}

int DefaultFreeSizeCount(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const int count = ReadCount(Language(context).c_str(), u"FreeSizeCount", ModelIni(context).c_str());
    // Only a full set counts: 10 gives 10, while 9 or 11 gives 0, as if the model had no default
    // sizes.
    return count == kUserSizeRows ? kUserSizeRows : 0;
}

int SetFreeSizeCount(SettingsContext* context, int count) {
    if (!context) {
        return 0;
    }
    // The count stands in the language section of the settings INI, not in the printer's section
    // like the quality count.
    return WriteSectionNumber(context, Language(context).c_str(), u"FreeSizeCount", count);
}

int LoadUserSizeFileUi(SettingsContext* context, LPCWSTR section) {
    if (!context || !section) {
        return 0;
    }
    // The values come from the model INI, in which the section is looked up.
    return RestoreUserSizeSection(context, section);
}

int LoadDefaultUserSize(SettingsContext* context, int n) {
    if (!context || n < 0 || n >= kUserSizeRows) {
        return 0;
    }
    return LoadUserSizeFileUi(context, UserSizeSection(context, n).c_str());
}

// --- Preset and quality-set files.

void SaveStampEntry(SettingsContext* context, int presetIndex) {
    if (!context) {
        return;
    }
    const std::u16string key = PresetKey(presetIndex);
    const std::u16string name = ReadSectionValue(context, key.c_str());
    // Only the last letter is compared: a path ending in ".vsr" gets a new name, and one ending in
    // ".vst" is kept. The length test keeps out texts too short to carry such an extension.
    const bool needsOwnFile = name.empty() || (name.size() >= 3 && Upper(name.back()) == u'R');
    if (!needsOwnFile) {
        return;
    }
    // An empty entry, or one that names a ".vsr" copy, takes the first free user settings file
    // name and writes it under the key.
    std::vector<WCHAR> fresh(kVstNameCapacity);
    // Without a free name the entry stays as it is.
    if (!FindFreeUserVstName(context, fresh.data(), fresh.size())) {
        return;
    }
    std::u16string section(WView(ContextPrinterName(context)));
    EscapeIniBracketsUi(section.data());
    const std::u16string ini(WView(ContextIniPath(context)));
    IniWriteString(section.c_str(), key.c_str(), fresh.data(), ini.c_str());
}

int SaveQualitySetFileUi(SettingsContext* context, LPCWSTR key) {
    return SaveSettingsUnderKey(context, key, kQualityFileMode, "SaveQualitySetFileUi");
}

int SavePresetFile(SettingsContext* context, LPCWSTR key) {
    const int saved = SaveSettingsUnderKey(context, key, kPresetFileMode, "SavePresetFile");
    // The copies are freed after a failed save too, so the next load does not rest on them.
    if (context) {
        FreePresetCopies(context);
    }
    return saved;
}

int SavePresetFileByIndex(SettingsContext* context, int presetIndex) {
    const std::u16string key = PresetKey(presetIndex);
    return SavePresetFile(context, key.c_str());
}

// --- Others.

int FindFreeUserVstName(SettingsContext* context, LPWSTR buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    // Emptied first, so that every failure below leaves an empty text in the buffer.
    buffer[0] = 0;
    if (!context) {
        return 0;
    }
    WCHAR folder[kEnginePathChars] = {};
    // The user's own folder is taken only on a terminal server and only while the context is not
    // marked for a shared INI; in all other cases the name is looked for in the shared folder.
    const bool perUser =
        IsContextTerminalServer(context) && !HasAnyFlag(ContextKindWord(context), ContextKind::kSharedIni);
    if (perUser) {
        ContextUserDataDir(context, folder, kEnginePathChars);
    } else {
        ContextSharedDirOrSystem(context, folder, kEnginePathChars);
    }
    if (folder[0] == 0) {
        return 0;
    }
    const u16string section = PrinterSection(context);
    // The names run from "user0000.vst" to "user9999.vst", and the lowest free one wins. With its
    // backslash and closing zero a name takes 14 of the 16 bytes.
    for (int i = 0; i < kVstNameCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "\\user%04d.vst", i);
        u16string path(WView(folder));
        for (const char* c = name; *c; ++c) {
            path += static_cast<char16_t>(*c);
        }
        // All the names have the same length, so if one does not fit, none does, and the search
        // ends.
        if (path.size() >= capacity) {
            return 0;
        }
        // A link or a folder planted under the name is no free name.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
            continue;
        }
        // A name is free when no file is there or when the file holds no "VstMachine" number for
        // this printer, so an existing file can be chosen. Nothing is created or reserved: until
        // such a number is stored in the file, the next call may return the same name.
        if (GetPrivateProfileIntW(section.c_str(), u"VstMachine", 0, path.c_str()) == 0) {
            std::copy(path.begin(), path.end(), buffer);
            buffer[path.size()] = 0;
            return 1;
        }
    }
    return 0;
}

int GetPrinterFontCount(SettingsContext* context) {
    // The sum matches the numbering of GetPrinterFontName, which puts the device fonts first and
    // the option fonts after them.
    return SettingsDeviceFontCount(context) + SettingsOptionFontCount(context);
}

LPCWSTR GetPrinterFontName(SettingsContext* context, int n) {
    const WCHAR* name = nullptr;
    const int devices = SettingsDeviceFontCount(context);
    // With 20 device fonts, number 19 is the last of them and number 22 is option font 2.
    if (n >= 0 && n < devices) {
        SettingsDeviceFont(context, n, nullptr, &name);
    } else if (n >= devices) {
        SettingsOptionFont(context, n - devices, nullptr, &name);
    }
    // The answer is not null even for a negative or unknown number, so callers can use it as text
    // without a check.
    return name ? name : u"";
}

LPCWSTR FindFontSubstitute(SettingsContext* context, LPCWSTR face) {
    const u16string_view wanted = WView(face);
    const std::int32_t count = SettingsFontSubstCount(context);
    for (std::int32_t i = 0; i < count; ++i) {
        const WCHAR* trueType = nullptr;
        const WCHAR* printerFont = nullptr;
        // The face name has to match exactly, with upper and lower case told apart. A matching row
        // without a printer font does not end the search.
        if (SettingsFontSubst(context, i, &trueType, &printerFont) && WView(trueType) == wanted &&
            printerFont) {
            return printerFont;
        }
    }
    // A face without a substitute gets the first printer font, or an empty text when the printer
    // has none.
    return GetPrinterFontName(context, 0);
}

int SetFontSubstTable(SettingsContext* context, std::int32_t count, const void* table) {
    if (!context || count < 0 || count > kMaxFontSubstRows) {
        return 0;
    }
    // The table is put aside only at the first change, so a cancel after several changes goes back
    // to the table from before all of them.
    const bool firstChange = !HasFontSubstTableAside(context);
    if (firstChange) {
        SetFontSubstTableAside(context);
    }
    // A null table asks for the printer's default table. The count then has no use, but it still
    // has to pass the range check above.
    if (!table) {
        return LoadDefaultFontTable(ContextPrinterHandle(context), context);
    }
    const int set = SetContextFontSubstTable(context, table, count);
    // Rows that could not be kept leave the table in force: the first change takes back the
    // table it had put aside for a cancel.
    if (!set && firstChange) {
        EndFontSubstTableAside(context, 1);
    }
    return set;
}

std::int64_t RunExtensionCallbacks(SettingsContext* context, const PageRecord* page,
                                   const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                   std::int64_t lparam) {
    return SendFeatureMessage(context, page, control, message, wparam, lparam);
}

std::uint16_t OptionImageIdOf(std::int16_t controlId, std::uint16_t state, std::uint16_t option) {
    for (const OptionImageRow& row : kOptionImages) {
        if (row.control == controlId && row.option == option) {
            // Either of the two disabled bits is enough: for control 2937 and option 13138 a state
            // of 0 gives 7446, and a state of 0x8 gives 7450.
            return (state & kControlDisabledBits) && row.disabledImage ? row.disabledImage : row.image;
        }
    }
    return 0;
}

std::uint16_t OptionTipIdOf(std::int16_t controlId, std::uint16_t option) {
    for (const OptionImageRow& row : kOptionImages) {
        if (row.control == controlId && row.option == option) {
            // Each row has a tip of 0 at present, which a caller cannot tell from a control or
            // option that is not in the table.
            return row.tip;
        }
    }
    return 0;
}

std::uint16_t GetOptionImageId(const ControlRecord* control, std::uint16_t option) {
    ControlView view{};
    // A record that cannot be read gives 0, the same answer as a control without an image.
    if (!ReadControlRecord(control, &view)) {
        return 0;
    }
    return OptionImageIdOf(view.controlId, view.state, option);
}

std::uint16_t GetOptionTipId(const ControlRecord* control, std::uint16_t option) {
    ControlView view{};
    if (!ReadControlRecord(control, &view)) {
        return 0;
    }
    return OptionTipIdOf(view.controlId, option);
}

std::uint16_t SetControlLabelStringId(SettingsContext* context, const ControlRecord* control) {
    // Cleared first, so that a control outside the table, or a record that cannot be read, does
    // not leave the label of the control before it in the context.
    ClearControlLabelStringId(context);
    ControlView view{};
    if (!ReadControlRecord(control, &view)) {
        return 0;
    }
    for (const ControlLabelRow& row : kControlLabels) {
        if (row.control == view.controlId) {
            // The id is both kept in the context and returned: control 2003 gives 13187, and
            // control 2002 gives kOwnText.
            SetContextControlLabelStringId(context, row.stringId);
            return row.stringId;
        }
    }
    return 0;
}

void ClearControlLabelStringId(SettingsContext* context) {
    SetContextControlLabelStringId(context, 0);
}

} // namespace gryn::ui
