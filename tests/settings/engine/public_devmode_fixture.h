// Test helper of the public devmode tests: a settings context of the test printer on the example
// model (or on a small model of the test's own), the public members of an image, and a feature
// module that records the events and commands the engine sends it.
#pragma once

#include "context_fixture.h"
#include "machine_fixture.h"

#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/engine/public_devmode.h"
#include "settings/engine/public_devmode_internal.h"
#include "names/feature_event_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {

// What the recording module saw: events (with the record's devmode or value where the event has
// one) and commands, in order.
struct SentToModules {
    std::vector<int> events;
    std::vector<int> commands;
    std::vector<SettingsImage*> userPaperDevmodes;      // event 44
    std::vector<std::uint16_t> refusedResolutionFields; // event 32: the field's id
    std::vector<std::int32_t> refusedResolutionValues;  // event 32: the value on the way in
    std::int32_t resolutionAnswer = 0;                  // event 32: the value to answer, 0 none
};

inline SentToModules& Sent() {
    static SentToModules sent;
    return sent;
}

inline std::int32_t RecordEvent(SettingsContext*, FeatureEvent event, void* argument, void*) {
    SentToModules& sent = Sent();
    sent.events.push_back(static_cast<int>(event));
    if (event == FeatureEvent::kUserDefinedPaper && argument) {
        sent.userPaperDevmodes.push_back(static_cast<UserPaperEventRecord*>(argument)->devmode);
    }
    if (event == FeatureEvent::kResolutionRefused && argument) {
        auto* record = static_cast<ResolutionEventRecord*>(argument);
        sent.refusedResolutionFields.push_back(record->field ? static_cast<std::uint16_t>(record->field->id)
                                                             : 0);
        sent.refusedResolutionValues.push_back(record->value);
        if (sent.resolutionAnswer != 0) {
            record->value = sent.resolutionAnswer;
            return 1;
        }
    }
    return 0;
}

inline std::int32_t RecordCommand(SettingsContext*, std::uint16_t command, void*) {
    Sent().commands.push_back(command);
    return 0;
}

// What an operation does to one dmFields bit. A test runs it from a start with the bit and from one
// without, so that a bit set, a bit cleared and a bit left as it was each show.
enum class BitAfter { kSet, kCleared, kUnchanged };

// Whether the bit is set afterwards, from a start that had it or not.
inline bool BitExpected(BitAfter after, bool before) {
    switch (after) {
    case BitAfter::kSet:
        return true;
    case BitAfter::kCleared:
        return false;
    case BitAfter::kUnchanged:
        return before;
    }
    return before;
}

// The two starts of dmFields: none of the bits and all of them.
constexpr std::uint32_t kNoFields = 0;
constexpr std::uint32_t kAllFields = 0xFFFFFFFF;

// A context of the test printer. A test that gives a model text installs it as the printer's
// data file before the context is created.
class PublicDevmodeContext : public ::testing::Test {
  protected:
    void SetUp() override { EngineProcessAttach(); }
    void TearDown() override {
        if (context) {
            context->work->hookList = ownHookList;
            DestroyContextEx(context, ReleaseType::kDestroy);
        }
        EngineProcessDetach();
        if (printer) {
            ClosePrinter(printer);
        }
    }

    // Creates the context (on the given model text, else the example model) and gives it the
    // recording module as its only feature module.
    void Open(const std::string& modelText = {}) {
        if (!modelText.empty()) {
            ASSERT_TRUE(
                machine.WriteHostFile(machine.Host(machine.DriverFolder() + u"PRNDV171.GRD"), modelText));
        }
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                  ContextKind::kDuz, 0, nullptr);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->image, nullptr);
        ownHookList = context->work->hookList;
        recorder = FeatureModule{0, nullptr, RecordCommand, nullptr, RecordEvent};
        recorderList = HookList{&recorder, 1};
        context->work->hookList = &recorderList;
        Sent() = SentToModules{};
    }

    SettingsImage* Image() { return context->image; }
    std::int16_t Member(std::size_t at) { return pubdm::Short(context->image, at); }
    void SetMember(std::size_t at, std::int32_t value) { pubdm::SetShort(context->image, at, value); }
    std::uint32_t Member32(std::size_t at) { return pubdm::Dword(context->image, at); }
    std::uint32_t Fields() { return pubdm::Fields(context->image); }
    void SetFields(std::uint32_t value) { pubdm::SetDword(context->image, pubdm::kFields, value); }
    std::u16string FormName(const SettingsImage* image = nullptr) {
        const BYTE* at = (image ? image : context->image)->bytes + pubdm::kFormName;
        std::u16string name;
        for (int i = 0; i < CCHFORMNAME && pubdm::Read16(at + 2 * i) != 0; ++i) {
            name.push_back(static_cast<char16_t>(pubdm::Read16(at + 2 * i)));
        }
        return name;
    }
    static void PutFormName(SettingsImage* image, const std::u16string& name) {
        BYTE* at = image->bytes + pubdm::kFormName;
        std::memset(at, 0, CCHFORMNAME * sizeof(WCHAR));
        for (std::size_t i = 0; i < name.size() && i < CCHFORMNAME; ++i) {
            pubdm::Write16(at + 2 * i, name[i]);
        }
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    HookList* ownHookList = nullptr;
    FeatureModule recorder{};
    HookList recorderList{};
};

} // namespace gryn::test
