// Test helper of the named-list tests: a context of the test printer, the settings INI written as
// the host sees it, and the settings-file calls of the lists recorded (section slot, path, mode)
// by a stand-in that a test can give an effect per call.
#pragma once

#include "store_fixture.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/seams.h"
#include "settings/store/named_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gryn::test {

// One settings-file call: "restore" or "save", the printer-name slot while it ran (the section the
// settings-file code works on), the file and the mode.
struct ListFileCall {
    std::string op;
    std::string section;
    std::string path;
    std::uint32_t flags;
    bool operator==(const ListFileCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ListFileCall& c) {
    return out << c.op << " [" << c.section << "] " << c.path << " 0x" << std::hex << c.flags << std::dec;
}

class NamedListTest : public StoreTest {
  protected:
    using Effect = std::function<void(SettingsContext*, const ListFileCall&)>;

    void SetUp() override {
        StoreTest::SetUp();
        Calls().clear();
        OnCall() = nullptr;
        CoreSeams& seams = GetCoreSeams();
        kept_ = seams;
        seams.settingsFileRestore = [](HANDLE, LPCWSTR path, std::uint32_t flags, SettingsContext* c) {
            return Record("restore", path, flags, c);
        };
        seams.settingsFileSave = [](HANDLE, LPCWSTR path, std::uint32_t flags, SettingsContext* c) {
            return Record("save", path, flags, c);
        };
        context = Create(2);
        ASSERT_NE(context, nullptr);
        ini = IniPath(context);
    }
    void TearDown() override {
        GetCoreSeams() = kept_;
        StoreTest::TearDown();
    }

    static std::vector<ListFileCall>& Calls() {
        static std::vector<ListFileCall> calls;
        return calls;
    }
    static Effect& OnCall() {
        static Effect effect;
        return effect;
    }

    // Writes the settings INI whole (host bytes, CR LF lines).
    void WriteIni(const std::string& text) { ASSERT_TRUE(machine.WriteHostFile(machine.Host(ini), text)); }
    // The printer section's value of a key ("" when absent).
    std::u16string IniValue(LPCWSTR key, LPCWSTR section = u"GRYN Test Printer") const {
        WCHAR value[600] = {};
        IniReadString(section, key, u"", value, 600, ini.c_str());
        return value;
    }
    std::uint64_t Option(std::uint16_t id) const { return GetItemOption(context, id); }
    std::uint64_t Value(std::uint16_t id) const { return GetItemValue(context, id); }
    std::u16string Text(std::uint16_t id) const {
        WCHAR text[600] = {};
        GetFieldText(context, FindField(context, id), text, 600);
        return text;
    }

    SettingsContext* context = nullptr;
    std::u16string ini;

  private:
    static int Record(const char* op, LPCWSTR path, std::uint32_t flags, SettingsContext* c) {
        const ListFileCall call{op, Utf8(c->work->printerName), Utf8(path ? path : u""), flags};
        Calls().push_back(call);
        // The stand-in reads and writes whole sections: settings-file result 0.
        SetPresetLoadFlag(c, 0);
        if (OnCall()) {
            OnCall()(c, call);
        }
        return 1;
    }

    CoreSeams kept_{};
};

} // namespace gryn::test
