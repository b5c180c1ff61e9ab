// A settings context of the user-interface build on the demo printer, and the small helpers the
// services' tests share: model entries by name, a page table of the test's own, change states.
#pragma once

#include "machine_fixture.h"
#include "ui_library_policy.h"

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/core/pages.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "settings/model/item_nodes.h"
#include "names/field_dictionary.h"
#include "platform/winspool.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gryn::ui;

namespace gryn::test {

class UiContextTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        SelectUiBuild(EngineBuild::Ui);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = CreateContext(printer, printer, nullptr, ContextKind::kNone);
        ASSERT_NE(context, nullptr);
        keptPages = context->pages;
    }
    void TearDown() override {
        context->pages = keptPages;
        DestroyContextEx(context, ReleaseType::kDestroy);
        ClosePrinter(printer);
        SelectEngineBuild(EngineBuild::Shared);
    }

    // The entry id of a model entry of the example model; 0 when the name is unknown.
    std::int16_t Entry(const char* name) const {
        const ModelEntry* entry = ModelEntryByName(context, name);
        return entry ? entry->entryId : 0;
    }
    // The field whose model key is the entry of that name.
    FieldDescriptor* FieldOf(const char* name) const {
        return FindFieldByKey(context, static_cast<std::uint16_t>(Entry(name)));
    }
    // The value a symbol of the model's tables names.
    std::uint16_t Symbol(const char* name) const {
        const SymbolRow* row = FindSymbolByName(context, name);
        return row ? static_cast<std::uint16_t>(row->value) : 0;
    }
    // A control of the entry of that name with its node and field bound as the sheets bind them.
    ControlRecord ControlOf(const char* name, std::int16_t controlId = 0) const {
        const std::int16_t entry = Entry(name);
        FieldDescriptor* field = FindFieldByKey(context, static_cast<std::uint16_t>(entry));
        UiEntry* node =
            field ? NodeOfItemDirect(context, FieldIdOf(static_cast<std::uint16_t>(field->id))) : nullptr;
        return ControlRecord{.entryId = entry, .controlId = controlId, .node = node, .field = field};
    }
    // Puts the test's pages in place of the context's (the context's own are put back at the end).
    void UsePages(std::vector<PageRecord>& pages) {
        ownPages = PageVector{static_cast<std::int16_t>(pages.size()), pages.data()};
        context->pages = &ownPages;
    }
    // Clears every field's change state, as a page refresh leaves them.
    void ClearChangeStates() {
        for (int i = 0; i < context->dictionary->count; ++i) {
            FieldDescriptor* row = &context->dictionary->rows[i];
            SetRowFlags(context, row, row->flags & ~kFieldChangeMask);
        }
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    PageVector* keptPages = nullptr;
    PageVector ownPages{};
};

} // namespace gryn::test
