// The user colour-matching profiles in the settings INI: counts, section names, the controls that
// carry a profile's texts, loading, saving and deleting profiles, and profile indexes of values.
#include "settings/store/modules/module_color_profiles.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/locale.h"
#include "settings/core/name_tables.h"
#include "settings/core/paths.h"

#include <cstdio>
#include <string>

namespace {

constexpr char16_t kKeyCount[] = u"CmmCount";
constexpr char16_t kKeyDefault[] = u"CmmDefault";
constexpr char16_t kKeyMax[] = u"CmmMax";
constexpr char16_t kKeyMode[] = u"vdmColorMatchingMode";
constexpr char16_t kKeyPath[] = u"wdmColorProfilePath";
constexpr int kDefaultCmmDefault = 4;
constexpr int kDefaultCmmMax = 16;

// The language section of the profile counts; kept in a string because the code may live in a
// slot that later calls rewrite. Empty for a null context.
std::u16string LanguageSection(const SettingsContext* context) {
    LPCWSTR code = context ? GetLanguageCodeOfSetting(context) : nullptr;
    return code ? std::u16string(code) : std::u16string();
}

std::u16string IniFile(SettingsContext* context) {
    LPCWSTR path = context && context->work ? IniPathOf(context) : nullptr;
    return path ? std::u16string(path) : std::u16string();
}

// A count of the language section, bounded to 0-kCmmProfileLimit.
int ReadCount(SettingsContext* context, LPCWSTR key, int fallback) {
    const std::u16string file = IniFile(context);
    const std::u16string section = LanguageSection(context);
    if (file.empty() || section.empty()) {
        return context ? fallback : 0;
    }
    const auto value = static_cast<std::int32_t>(IniReadInt(section.c_str(), key, fallback, file.c_str()));
    if (value < 0) {
        return 0;
    }
    return value > kCmmProfileLimit ? kCmmProfileLimit : value;
}

std::u16string Decimal(std::int64_t value) {
    std::u16string text;
    for (char c : std::to_string(value)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

// The field FindFieldByKey gives for the control's model-entry id; null for none.
FieldDescriptor* ControlKeyField(SettingsContext* context, const ControlRecord* control) {
    return control ? FindFieldByKey(context, static_cast<std::uint16_t>(control->entryId)) : nullptr;
}

ControlRecord* PageControl(SettingsContext* context, std::int16_t pageId, std::int16_t controlId) {
    PageRecord* page = context ? FindPageById(context, pageId) : nullptr;
    return page ? FindControlById(context, page, controlId) : nullptr;
}

// Reads a profile text (at most kCmmTextChars - 1 characters, terminated); empty when absent.
void ReadProfileText(SettingsContext* context, int n, LPCWSTR key, WCHAR (&text)[kCmmTextChars]) {
    text[0] = 0;
    WCHAR section[kCmmSectionChars];
    const std::u16string file = IniFile(context);
    if (file.empty() || !FormatCmmSection(context, section, kCmmSectionChars, n)) {
        return;
    }
    IniReadString(section, key, u"", text, kCmmTextChars, file.c_str());
    text[kCmmTextChars - 1] = 0;
}

// Writes a profile text on one line: a line break would start a key or a section of its own.
int WriteProfileText(SettingsContext* context, int n, LPCWSTR key, LPCWSTR text) {
    WCHAR section[kCmmSectionChars];
    const std::u16string file = IniFile(context);
    if (file.empty() || !FormatCmmSection(context, section, kCmmSectionChars, n)) {
        return 0;
    }
    std::u16string value;
    for (std::u16string_view in(text ? text : u""); !in.empty(); in.remove_prefix(1)) {
        if (in[0] == u'\r' && in.size() > 1 && in[1] == u'\n') {
            continue;
        }
        value.push_back(in[0] == u'\r' || in[0] == u'\n' ? u' ' : in[0]);
    }
    return IniWriteString(section, key, value.c_str(), file.c_str()) ? 1 : 0;
}

using FieldOfControl = FieldDescriptor* (*)(SettingsContext*, const ControlRecord*);

// Loads profile n's text of the key into the field of the control (when both exist).
void LoadText(SettingsContext* context, int n, const ControlRecord* control, LPCWSTR key,
              FieldOfControl fieldOf) {
    FieldDescriptor* field = control ? fieldOf(context, control) : nullptr;
    if (!field) {
        return;
    }
    WCHAR text[kCmmTextChars] = {};
    if (n >= 0) {
        ReadProfileText(context, n, key, text);
    }
    SetFieldText(context, field, text);
}

void LoadProfile(SettingsContext* context, int n, FieldOfControl fieldOf) {
    if (!context || !context->work) {
        return;
    }
    if (n >= GetCmmCount(context)) {
        n = 0;
    }
    LoadText(context, n, GetCmmModeOption(context), kKeyMode, fieldOf);
    LoadText(context, n, GetCmmProfilePathOption(context), kKeyPath, fieldOf);
}

// Saves the text of the control's field as profile n's key; nothing without the control.
void SaveText(SettingsContext* context, int n, const ControlRecord* control, LPCWSTR key) {
    if (!control) {
        return;
    }
    WCHAR text[kCmmTextChars] = {};
    if (FieldDescriptor* field = CmmControlField(context, control)) {
        GetFieldText(context, field, text, kCmmTextChars);
    }
    WriteProfileText(context, n, key, text);
}

// Copies both texts of profile from into profile to; 0 when a write fails.
int MoveProfile(SettingsContext* context, int from, int to) {
    for (LPCWSTR key : {kKeyMode, kKeyPath}) {
        WCHAR text[kCmmTextChars];
        ReadProfileText(context, from, key, text);
        if (!WriteProfileText(context, to, key, text)) {
            return 0;
        }
    }
    return 1;
}

} // namespace

int GetCmmCount(SettingsContext* context) {
    return ReadCount(context, kKeyCount, 0);
}

int GetCmmDefault(SettingsContext* context) {
    return ReadCount(context, kKeyDefault, kDefaultCmmDefault);
}

int GetCmmMax(SettingsContext* context) {
    return ReadCount(context, kKeyMax, kDefaultCmmMax);
}

int SetCmmCount(SettingsContext* context, int count) {
    const std::u16string file = IniFile(context);
    const std::u16string section = LanguageSection(context);
    if (file.empty() || section.empty() || count < 0 || count > kCmmProfileLimit) {
        return 0;
    }
    return IniWriteString(section.c_str(), kKeyCount, Decimal(count).c_str(), file.c_str()) ? 1 : 0;
}

LPWSTR FormatCmmSection(SettingsContext* context, LPWSTR buffer, std::size_t capacity, int n) {
    const std::u16string code = LanguageSection(context);
    if (!context || !buffer || capacity < kCmmSectionChars || n < 0) {
        return nullptr;
    }
    const std::u16string name = u"ColorMatching" + Decimal(n) + code;
    if (name.size() >= capacity) {
        return nullptr;
    }
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
    return buffer;
}

ControlRecord* GetCmmSelectionOption(SettingsContext* context) {
    return PageControl(context, kCmmSelectPage, kCmmSelectControl);
}

ControlRecord* GetCmmModeOption(SettingsContext* context) {
    return PageControl(context, kCmmProfilePage, kCmmModeControl);
}

ControlRecord* GetCmmProfilePathOption(SettingsContext* context) {
    return PageControl(context, kCmmProfilePage, kCmmPathControl);
}

FieldDescriptor* CmmControlField(SettingsContext* context, const ControlRecord* control) {
    const ModelEntry* entry = control ? ModelEntryById(context, control->entryId) : nullptr;
    return entry && entry->fieldId != kNoField ? FindField(context, entry->fieldId) : nullptr;
}

void LoadCmmProfile(SettingsContext* context, int n) {
    LoadProfile(context, n, CmmControlField);
}

void LoadCmmProfileByKey(SettingsContext* context, int n) {
    LoadProfile(context, n, ControlKeyField);
}

void SaveCmmProfile(SettingsContext* context, int n) {
    if (!context || !context->work || n < 0 || n >= GetCmmCount(context)) {
        return;
    }
    SaveText(context, n, GetCmmModeOption(context), kKeyMode);
    SaveText(context, n, GetCmmProfilePathOption(context), kKeyPath);
}

int DeleteCmmProfile(SettingsContext* context, int n) {
    const int count = GetCmmCount(context);
    if (!context || n < 0 || n >= count) {
        return 0;
    }
    // The later profiles move down one section each; a failed move keeps the count, so the list
    // still holds every profile (the one chosen possibly twice) rather than losing one.
    for (int i = n + 1; i < count; ++i) {
        if (!MoveProfile(context, i, i - 1)) {
            return 0;
        }
    }
    return SetCmmCount(context, count - 1);
}

int CmmIndexOfValue(SettingsContext* context, std::int64_t value) {
    const std::int64_t index = value - kCmmValueBase;
    return index >= 0 && index < GetCmmCount(context) ? static_cast<int>(index) : -1;
}

int CmmIndexOfItem(SettingsContext* context, FieldId fieldId) {
    FieldDescriptor* field = nullptr;
    const std::uint64_t value = GetItemValue(context, fieldId, &field);
    return field ? CmmIndexOfValue(context, static_cast<std::int32_t>(value)) : -1;
}

int CmmIndexOfSelection(SettingsContext* context) {
    FieldDescriptor* field = CmmControlField(context, GetCmmSelectionOption(context));
    return field ? CmmIndexOfValue(context, static_cast<std::int32_t>(GetFieldValue(context, field))) : -1;
}
