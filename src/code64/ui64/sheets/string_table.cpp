// The value texts of the items, and the table of localized texts sent at the start of a document.
#include "sheets/string_table.h"

#include "printer_data/printer_data_ui.h"

#include "platform/wingdi.h"
#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "settings/core/public/files.h"
#include "settings/core/public/locale.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace gryn::ui {

namespace {

constexpr EscapeStringRow kRowsAtStart[kEscapeStringRows] = {
    {731, 15000, {}},
    {733, 15001, {}},
    {735, 15002, {}},
    {0, 0, {}},
};

// The characters of a Windows path buffer, terminator included.
constexpr std::size_t kPathBufferChars = 260;

// A bare file name: no folder (separators, a drive or a share), no parent reference.
bool IsBareFileName(std::u16string_view name) {
    return !name.empty() && name.size() <= kHelpFileNameChars &&
           name.find_first_of(u"\\/:") == std::u16string_view::npos &&
           name.find(u"..") == std::u16string_view::npos;
}

// The name with its extension (after the last '.') replaced by "dll"; ".dll" appended to a name
// without one.
std::u16string WithDllExtension(std::u16string_view name) {
    const std::size_t dot = name.rfind(u'.');
    return std::u16string(name.substr(0, dot)) + u".dll";
}

} // namespace

void ItemValueText(SettingsContext* context, std::uint32_t stringId, LPWSTR text, std::size_t capacity) {
    DecorateString(context, stringId, text, capacity);
}

HMODULE LoadHelpCompanionLibrary(HANDLE printer, HMODULE* slot) {
    if (!slot) {
        return nullptr;
    }
    if (*slot) {
        return *slot;
    }
    // One character more than a name may have: a longer value does not fit and is refused.
    WCHAR name[kHelpFileNameChars + 2] = {};
    if (!GetHelpFileNameUi(name, sizeof name, printer)) {
        return nullptr;
    }
    const std::u16string_view bare(name);
    if (!IsBareFileName(bare)) {
        return nullptr;
    }
    WCHAR folder[kPathBufferChars] = {};
    DriverDirOfPrinter(printer, folder);
    std::u16string path(folder);
    if (path.empty()) {
        return nullptr;
    }
    if (path.back() != u'\\') {
        path += u'\\';
    }
    path += WithDllExtension(bare);
    if (path.size() >= kPathBufferChars) {
        return nullptr;
    }
    *slot = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    return *slot;
}

int LoadHelpCompanionString(HANDLE printer, HMODULE* slot, std::uint32_t stringId, LPWSTR text,
                            std::size_t capacity) {
    if (!text || capacity == 0) {
        return 0;
    }
    text[0] = 0;
    const HMODULE module = LoadHelpCompanionLibrary(printer, slot);
    if (!module) {
        return 0;
    }
    const int loaded = LoadStringW(module, stringId, text, static_cast<int>(capacity));
    if (loaded <= 0) {
        text[0] = 0;
        return 0;
    }
    return loaded;
}

void SendStringTable(HANDLE printer, HDC dc) {
    EscapeStringRow rows[kEscapeStringRows];
    std::copy(std::begin(kRowsAtStart), std::end(kRowsAtStart), rows);
    HMODULE companion = nullptr;
    for (EscapeStringRow& row : rows) {
        if (row.key == 0) {
            break;
        }
        LoadHelpCompanionString(printer, &companion, row.stringId, row.text, kEscapeTextChars);
    }
    ExtEscape(dc, kEscapeStringTableCode, static_cast<int>(sizeof rows), reinterpret_cast<LPCSTR>(rows), 0,
              nullptr);
    if (companion) {
        FreeLibrary(companion);
    }
}

} // namespace gryn::ui
