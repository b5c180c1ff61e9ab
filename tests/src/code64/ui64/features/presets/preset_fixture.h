// A printer whose settings INI holds a list of stored presets, for the tests of the presets module.
#pragma once

#include "ui_services_fixture.h"

#include "lists/named_lists_ui.h"
#include "settings/core/public/fields.h"
#include "settings/engine/engine.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {

class PresetListTest : public UiSettingsIniTest {
  protected:
    static std::u16string Number(int n) {
        std::u16string text;
        for (char c : std::to_string(n)) {
            text.push_back(static_cast<char16_t>(c));
        }
        return text;
    }
    std::u16string PresetName(int n) { return Key(u"PresetList" + Number(n) + u"Name"); }
    // The list holds the names in order: each entry with its file path and a comment; with files
    // of the current settings when saved is set.
    void StoreList(const std::vector<std::u16string>& names, bool saved = false) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int n = static_cast<int>(i);
            SetKey(u"PresetList" + Number(n), folder + u"\\preset" + Number(n) + u".vst");
            if (saved) {
                ASSERT_NE(SetFieldText(context, FieldId::wdmPresetName, names[i].c_str()), nullptr);
                ASSERT_NE(SetFieldText(context, FieldId::wdmPresetComment, (names[i] + u" notes").c_str()),
                          nullptr);
                ASSERT_EQ(SavePresetByIndex(context, n), 1);
            } else {
                SetKey(u"PresetList" + Number(n) + u"Name", names[i]);
                SetKey(u"PresetList" + Number(n) + u"Comment", names[i] + u" notes");
            }
        }
        SetKey(u"Count", Number(static_cast<int>(names.size())));
    }
    std::vector<std::u16string> ListedNames() {
        std::vector<std::u16string> names;
        for (int n = 0; n < PresetCount(context); ++n) {
            names.push_back(PresetName(n));
        }
        return names;
    }

};

} // namespace gryn::test
