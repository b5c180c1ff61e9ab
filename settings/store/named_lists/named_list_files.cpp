// Settings-file calls of the named lists on list files and on sections of the settings INI, and
// the counters and texts of the lists in the settings INI.
#include "settings/store/named_lists/named_lists_internal.h"

#include "platform/wincodepage.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/settings_files/settings_file.h"

#include <string>

namespace {

// Runs a settings-file operation on a section of the settings INI with the section name in the
// printer-name slot.
int WithSectionAsPrinterName(SettingsContext* context, LPCWSTR section, std::uint32_t flags, bool save) {
    if (!context || !context->work || !section) {
        return 0;
    }
    // The slot is filled first, so that the printer's own name is what comes back.
    const std::u16string printerName(WView(PrinterNameOf(context)));
    const std::u16string iniPath(WView(IniPathOf(context)));
    if (iniPath.empty() || !PutText(context->work->printerName, kNameChars, WView(section))) {
        PutText(context->work->printerName, kNameChars, printerName);
        return 0;
    }
    const int answer = save ? SaveListFile(context, iniPath.c_str(), flags)
                            : RestoreListFile(context, iniPath.c_str(), flags);
    PutText(context->work->printerName, kNameChars, printerName);
    return answer;
}

} // namespace

int RestoreListFile(SettingsContext* context, LPCWSTR path, std::uint32_t flags) {
    if (!context || !context->work || !path) {
        return 0;
    }
    // The entry counts as read when the settings-file result says its section was read (a key it
    // lacks leaves that field alone); a restore that never starts leaves the file unreadable.
    SetPresetLoadFlag(context, kListResultUnreadable);
    SettingsFileRestore(context->printer, path, flags, context);
    return GetPresetLoadFlag(context) == 0 ? 1 : 0;
}

int SaveListFile(SettingsContext* context, LPCWSTR path, std::uint32_t flags) {
    if (!context || !path) {
        return 0;
    }
    return SettingsFileSave(context->printer, path, AsSettingsFileFlags(flags), context);
}

int RestoreListSection(SettingsContext* context, LPCWSTR section, std::uint32_t flags) {
    return WithSectionAsPrinterName(context, section, flags, false);
}

int SaveListSection(SettingsContext* context, LPCWSTR section, std::uint32_t flags) {
    return WithSectionAsPrinterName(context, section, flags, true);
}

int ReadListCount(SettingsContext* context, LPCWSTR section, LPCWSTR key) {
    if (!context || !context->work || !key) {
        return 0;
    }
    const std::u16string iniPath(WView(IniPathOf(context)));
    const std::u16string name(WView(section ? section : IniSectionOf(context)));
    if (iniPath.empty() || name.empty()) {
        return 0;
    }
    const auto value = static_cast<std::int32_t>(IniReadInt(name.c_str(), key, 0, iniPath.c_str()));
    return value < 0 ? 0 : value;
}

int WriteListNumber(SettingsContext* context, LPCWSTR section, LPCWSTR key, std::int64_t value) {
    if (!context || !context->work || !key) {
        return 0;
    }
    const std::u16string iniPath(WView(IniPathOf(context)));
    const std::u16string name(WView(section ? section : IniSectionOf(context)));
    if (iniPath.empty() || name.empty()) {
        return 0;
    }
    std::u16string text;
    for (char c : std::to_string(value)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return IniWriteString(name.c_str(), key, text.c_str(), iniPath.c_str()) ? 1 : 0;
}

int WriteListText(SettingsContext* context, LPCWSTR key, LPCWSTR text) {
    if (!context || !context->work || !key) {
        return 0;
    }
    const std::u16string iniPath(WView(IniPathOf(context)));
    const std::u16string section(WView(IniSectionOf(context)));
    if (iniPath.empty() || section.empty()) {
        return 0;
    }
    // One line per value: a line break would start a key or section of its own.
    std::u16string value;
    for (std::u16string_view in = WView(text); !in.empty(); in.remove_prefix(1)) {
        if (in[0] == u'\r' && in.size() > 1 && in[1] == u'\n') {
            continue;
        }
        value.push_back(in[0] == u'\r' || in[0] == u'\n' ? u' ' : in[0]);
    }
    return IniWriteString(section.c_str(), key, value.c_str(), iniPath.c_str()) ? 1 : 0;
}
