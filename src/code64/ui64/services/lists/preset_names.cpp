// The stored presets found by their names.
#include "lists/preset_names.h"

#include "lists/named_lists_ui.h"
#include "settings/store/public/named_lists.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gryn::ui {
namespace {

// The characters of a stored name that are compared.
constexpr std::size_t kNameChars = 259;

// The names of the stored presets, in list order.
std::vector<std::u16string> PresetNames(SettingsContext* context) {
    // A count above kPresetIndexCount is cut to it, so the loop stays within that limit; a count
    // of zero or less leaves the list empty.
    const int count = std::min(PresetCount(context), kPresetIndexCount);
    std::vector<std::u16string> names;
    for (int n = 0; n < count; ++n) {
        WCHAR key[kListKeyCapacity] = {};
        WCHAR name[kNameChars + 1] = {};
        PresetKey(key, n, 0);
        GetPresetListText(context, key, 1, name, kNameChars + 1);
        // A name is added for each index, even an empty one, so a position in the list is also the
        // preset's index. Both searches below return positions on that ground.
        names.emplace_back(name);
    }
    return names;
}

} // namespace

int FindPresetByName(SettingsContext* context, LPCWSTR name, int index) {
    if (!context || !name) {
        return -1;
    }
    // Cut to the length the stored names are read with; otherwise a name of 300 characters could
    // never equal its own stored copy.
    const std::u16string wanted = std::u16string(name).substr(0, kNameChars);
    const std::vector<std::u16string> names = PresetNames(context);
    int found = -1;
    for (int n = 0; n < static_cast<int>(names.size()); ++n) {
        if (names[n] == wanted) {
            found = n;
            break;
        }
    }
    // With the names A, B, A, the name A and index 2, the loop finds 0, but preset 2 has the name
    // too and is answered.
    if (found >= 0 && index >= 0 && index < static_cast<int>(names.size()) && names[index] == wanted) {
        return index;
    }
    return found;
}

int FindDuplicatePresetName(SettingsContext* context) {
    if (!context) {
        return -1;
    }
    const std::vector<std::u16string> names = PresetNames(context);
    // For A, B, B, A the pair 0 and 3 is met before the pair 1 and 2, so the answer is 3.
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            if (names[i] == names[j]) {
                return static_cast<int>(j);
            }
        }
    }
    return -1;
}

int PostDuplicatePresetNotice(SettingsContext* context, HWND dialog) {
    const int index = FindDuplicatePresetName(context);
    // A null context has given -1 by now. The post does not wait for the dialog, and the index is
    // returned whether or not a message was posted.
    if (index >= 0 && dialog && IsWindow(dialog)) {
        PostMessageW(dialog, kDuplicatePresetMessage, static_cast<WPARAM>(index), 0);
    }
    return index;
}

} // namespace gryn::ui
