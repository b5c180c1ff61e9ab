// The refresh of a user's lists from the print server's copy of the settings INI, once after each
// synchronisation: the user paper sizes, stamps, presets and quality sets the server keeps for
// the printer, and the server's device information.
#include "server_sync/server_sync.h"
#include "server_sync/server_sync_binding.h"

#include "contexts/environment_ui.h"
#include "install/first_use.h"
#include "lists/named_lists_ui.h"
#include "printer_data/safe_paths.h"
#include "lists/settings_files_ui.h"
#include "contexts/ui_text.h"

#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/wincodepage.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <iterator>
#include <memory>
#include <new>
#include <string>

namespace gryn::ui {

using std::u16string;
using std::u16string_view;

namespace {

constexpr std::size_t kPathChars = kServicePathBytes;
// Values of the lists are read with room to spare; a longer one is not taken.
constexpr DWORD kValueChars = 1100;

struct BindingDeleter {
    void operator()(ServiceBinding* binding) const {
        UnbindServiceLibrary(binding);
        delete binding;
    }
};

u16string ReadText(LPCWSTR section, LPCWSTR key, LPCWSTR file, bool* fits = nullptr) {
    u16string value(kValueChars, u'\0');
    const DWORD got = GetPrivateProfileStringW(section, key, u"", value.data(), kValueChars, file);
    if (fits) {
        *fits = got + 1 < kValueChars;
    }
    value.resize(std::char_traits<char16_t>::length(value.c_str()));
    return value;
}

int ReadCount(LPCWSTR section, LPCWSTR key, LPCWSTR file, int most) {
    const auto value = static_cast<INT>(GetPrivateProfileIntW(section, key, 0, file));
    return value < 0 ? 0 : (value > most ? most : value);
}

u16string SharedFolder(SettingsContext* context) {
    WCHAR folder[kPathChars] = {};
    ContextSharedDataPath(context, folder, kPathChars, u"");
    u16string text(folder);
    while (!text.empty() && text.back() == u'\\') {
        text.pop_back();
    }
    return text;
}

// The keys of the fields in the section copied from the source to the target, empty or not; a
// value the settings refuse is not taken (the target's key is removed).
void CopyFieldKeys(SettingsContext* context, LPCWSTR section, const FieldId* ids, std::size_t count,
                   LPCWSTR source, LPCWSTR target) {
    for (std::size_t i = 0; i < count && ids[i] != kNoField; ++i) {
        LPCWSTR key = FieldKeyNameOf(context, ids[i]);
        if (!key || key[0] == 0) {
            continue;
        }
        const u16string keyName(key);
        bool fits = true;
        const u16string value = ReadText(section, keyName.c_str(), source, &fits);
        const bool taken = fits && IsImportedFieldTextAccepted(context, ids[i], value.c_str());
        WritePrivateProfileStringW(section, keyName.c_str(), taken ? value.c_str() : nullptr, target);
    }
}

// The entries of a section list (user paper sizes or stamps) copied from the source's language
// section and the entries' sections.
void ImportSectionList(SettingsContext* context, LPCWSTR countKey, int most,
                       LPWSTR (*sectionOf)(LPWSTR, int, const SettingsContext*), const FieldId* ids,
                       std::size_t idCount, LPCWSTR source, LPCWSTR target) {
    const u16string language(WView(ContextLanguageCode(context)));
    const int count = ReadCount(language.c_str(), countKey, source, most);
    WritePrivateProfileStringW(language.c_str(), countKey, Decimal(count).c_str(), target);
    for (int i = 0; i < count; ++i) {
        WCHAR section[kEngineListKeyChars] = {};
        sectionOf(section, i, context);
        const u16string version = ReadText(section, u"VstVersion", source);
        if (!version.empty()) {
            WritePrivateProfileStringW(section, u"VstVersion", version.c_str(), target);
        }
        CopyFieldKeys(context, section, ids, idCount, source, target);
    }
}

// A list of settings files (presets or quality sets) of the server printer's section copied into
// the printer's section: each entry's file named in the folder of the user's lists (the folder of
// the context's settings INI, where the user's own copies are saved and which the lists accept;
// the shared folder holds every user's files and is not the import's to overwrite), its texts
// copied. An entry whose value names no plain settings file ends the list there (the count
// written is the number of entries taken).
void ImportFileList(ServiceBinding* b, SettingsContext* context, LPCWSTR countKey, bool presets,
                    LPCWSTR source, LPCWSTR target) {
    const u16string section = PrinterSection(context);
    const u16string target16(WView(target));
    const u16string lists = target16.substr(0, target16.rfind(u'\\'));
    const int count = ReadCount(b->serverPrinter, countKey, source, kMaxServerListEntries);
    int taken = 0;
    for (; taken < count; ++taken) {
        WCHAR key[kEngineListKeyChars] = {};
        if (presets) {
            PresetKey(key, taken, 0);
        } else {
            QualityKey(key, taken);
        }
        const u16string value = ReadText(b->serverPrinter, key, source);
        const u16string_view name = AfterLastBackslash(value);
        const u16string local = lists + u"\\" + u16string(name);
        if (name.empty() || local.size() >= kPathChars ||
            !CheckDataPath(ContextPrinterHandle(context), local, PathUse::kWrite, kSettingsFileExtensions,
                           false, "server list import")) {
            break;
        }
        WritePrivateProfileStringW(section.c_str(), key, local.c_str(), target);
        for (LPCWSTR suffix : {u"Name", u"Comment"}) {
            if (!presets && suffix[0] == u'C') {
                continue;
            }
            const u16string textKey = u16string(key) + suffix;
            const u16string text = ReadText(b->serverPrinter, textKey.c_str(), source);
            WritePrivateProfileStringW(section.c_str(), textKey.c_str(), text.c_str(), target);
        }
    }
    WritePrivateProfileStringW(section.c_str(), countKey, Decimal(taken).c_str(), target);
}

// Each entry of the target list restored from its file in the printer copy folder under the server
// printer name and saved again as the user's entry, inside an undo frame.
void ResaveFileList(ServiceBinding* b, SettingsContext* context, bool presets) {
    HANDLE printer = ContextPrinterHandle(context);
    const u16string section = PrinterSection(context);
    const u16string target(WView(ContextIniPath(context)));
    const int count = presets ? PresetCount(context) : QualityCount(context);
    const int most = presets ? kPresetIndexCount : kMaxServerListEntries;
    PushUndo(context);
    for (int i = 0; i < count && i < most; ++i) {
        WCHAR key[kEngineListKeyChars] = {};
        if (presets) {
            PresetKey(key, i, 0);
        } else {
            QualityKey(key, i);
        }
        const u16string value = ReadText(section.c_str(), key, target.c_str());
        WCHAR copy[kPathChars] = {};
        if (!PrinterCopyFile(context, u16string(AfterLastBackslash(value)).c_str(), copy, true)) {
            continue;
        }
        SettingsFileRestoreUnder(printer, copy,
                                 presets ? SettingsFileFlags::kNoWarning | SettingsFileFlags::kPreset
                                         : SettingsFileFlags::kQuality,
                                 b->serverPrinter, context);
        if (presets) {
            SavePresetByIndex(context, i);
        } else {
            SaveQualityByIndex(context, i);
        }
    }
    PopUndo(context, 1);
}

// The server's copy of the context's settings INI.
int ServerIniCopyOf(SettingsContext* context, LPWSTR path) {
    const u16string_view name = AfterLastBackslash(WView(ContextIniPath(context)));
    path[0] = 0;
    return !name.empty() && PrinterCopyFile(context, u16string(name).c_str(), path, false) ? 1 : 0;
}

int ReadMarker(HANDLE printer, LPCWSTR name, DWORD* value) {
    DWORD type = 0;
    DWORD needed = 0;
    DWORD read = 0;
    if (GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(&read), sizeof read, &needed) !=
            ERROR_SUCCESS ||
        needed != sizeof read) {
        return 0;
    }
    *value = read;
    return 1;
}

// The refresh after the binding: 1 when the lists were imported.
int RunRefresh(ServiceBinding* b, SettingsContext* context) {
    LPCWSTR printerName = ContextPrinterName(context);
    const DWORD answer = b->VMGetServerType(printerName, kServicePrinterNameBytes,
                                            kServiceIdentificationBytes, b->serverPrinter, b->identification);
    b->kind = static_cast<BYTE>(answer & 0xFF);
    b->serverPrinter[std::size(b->serverPrinter) - 1] = 0;
    b->identification[kServiceIdentificationBytes - 1] = 0;
    if (WideCharToMultiByte(CP_ACP, 0, b->serverPrinter, -1, b->serverPrinterAnsi,
                            static_cast<int>(sizeof b->serverPrinterAnsi), nullptr, nullptr) <= 0) {
        return 0;
    }
    WCHAR serverIni[kPathChars] = {};
    if (!ServerIniCopyOf(context, serverIni) ||
        GetPrivateProfileIntW(u"dscom", u"DscomFlg", 0, serverIni) != 1 || !ImportServerLists(b, context)) {
        return 0;
    }
    std::size_t rows = 0;
    const ServerFileRow* table = ServerFileTable(&rows);
    for (std::size_t i = 0; i < rows; ++i) {
        WCHAR copy[kPathChars] = {};
        if (PrinterCopyFile(context, table[i].fileName, copy, false)) {
            table[i].handler(copy, b, context);
        }
    }
    DWORD two = 2;
    SetPrinterDataW(ContextPrinterHandle(context), u"DscomIni", REG_BINARY, reinterpret_cast<LPBYTE>(&two),
                    sizeof two);
    IniWriteString(u"dscom", u"DscomFlg", u"2", serverIni);
    return 1;
}

} // namespace

int ImportServerLists(ServiceBinding* b, SettingsContext* context) {
    if (!b || !context) {
        return 0;
    }
    const u16string target(WView(ContextIniPath(context)));
    const u16string_view iniName = AfterLastBackslash(target);
    if (iniName.empty() || EqualsNoCase(target, SharedFolder(context) + u"\\" + u16string(iniName))) {
        return 0;
    }
    WCHAR source[kPathChars] = {};
    if (!ServerIniCopyOf(context, source)) {
        return 0;
    }
    ImportSectionList(context, u"FreeSizeCount", kUserSizeRows, UserSizeKey, kUserSizeFieldIds,
                      std::size(kUserSizeFieldIds), source, target.c_str());
    ImportSectionList(context, u"StampCount", kMaxServerListEntries, StampKey, kStampFieldIds,
                      std::size(kStampFieldIds), source, target.c_str());
    ImportFileList(b, context, u"Count", true, source, target.c_str());
    ImportFileList(b, context, u"QualityCount", false, source, target.c_str());
    ResaveFileList(b, context, true);
    ResaveFileList(b, context, false);
    return 1;
}

int RefreshFromServer(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    HANDLE printer = ContextPrinterHandle(context);
    std::uint16_t state = 0xFFFF;
    if (!GetUserFilesStateP(printer, &state)) {
        return 0;
    }
    if (state == kUserFilesFirstUse) {
        if (!UpdateUserFiles(printer, 0, nullptr)) {
            return 0;
        }
    } else if (state != kUserFilesCurrent) {
        return 0;
    }
    DWORD dscomIni = 0;
    if (GetStatusServiceState(context) != 1 || !ReadMarker(printer, u"DscomIni", &dscomIni) ||
        dscomIni != 1) {
        return 0;
    }
    std::unique_ptr<ServiceBinding, BindingDeleter> binding(new (std::nothrow) ServiceBinding{});
    if (!binding || !BindServiceLibrary(binding.get(), context)) {
        return 0;
    }
    return RunRefresh(binding.get(), context);
}

} // namespace gryn::ui
