// Test support for the model layer's tests on the example model (change checks and updates,
// capabilities, paper geometry, tray and finisher papers, ...): a context of the test printer,
// the user paper sizes it loads, symbol lookups and hand-made UI entries.
#pragma once

#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_family.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/model/change_propagation.h"
#include "settings/model/model_desc.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/user_size_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

// Comparison and printing of the paper geometry records in expectations.
inline bool operator==(const PaperRect& a, const PaperRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const PaperExtent& a, const PaperExtent& b) {
    return a.width == b.width && a.length == b.length;
}
inline std::ostream& operator<<(std::ostream& out, const PaperRect& r) {
    return out << "{" << r.left << " " << r.top << " " << r.right << " " << r.bottom << "}";
}
inline std::ostream& operator<<(std::ostream& out, const PaperExtent& e) {
    return out << "{" << e.width << " " << e.length << "}";
}

namespace gryn::test {

// The option number a symbol of the static tables names.
inline std::uint16_t Symbol(const char* name) {
    const SymbolRow* row = FindSymbolByName(nullptr, name);
    EXPECT_NE(row, nullptr) << name;
    return row ? static_cast<std::uint16_t>(row->value) : 0;
}

// A fresh machine with the test printer and a context of it (mode 1: model and default image, no
// stored settings) with the model's defaults.
class ExampleContextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        printer_ = machine_.Open();
        ASSERT_NE(printer_, nullptr);
        context_ = CreateContextEx(printer_, printer_, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                   ContextKind::kDuz, 0, nullptr);
        ASSERT_NE(context_, nullptr);
        ASSERT_NE(context_->model, nullptr);
    }
    void TearDown() override {
        DestroyContextEx(context_, ReleaseType::kDestroy);
        if (printer_) {
            ClosePrinter(printer_);
        }
        // The engine's own steps again, for a step a test registered.
        RegisterLayerSteps();
    }

    std::uint64_t Value(std::uint16_t field) const { return GetItemValue(context_, FieldIdOf(field)); }
    void Set(std::uint16_t field, std::uint64_t value) { SetItemValue(context_, FieldIdOf(field), value); }
    void SetOption(std::uint16_t field, const char* symbol) {
        SetItemOption(context_, FieldIdOf(field), Symbol(symbol));
    }

    PrinterMachine machine_;
    HANDLE printer_ = nullptr;
    SettingsContext* context_ = nullptr;
};

struct PaperSizeDots {
    std::int32_t width;
    std::int32_t length;
};

// The user paper sizes 384-393 of a test (1200-dpi dots), loaded into the context's records by
// load steps registered as the engine registers the store's (RegisterUserSizeSteps). The custom
// paper and print sizes (records 10 and 11) come from their fields, as in the engine
// (SetCustomSize).
struct UserSizeRecords {
    PaperSizeDots rows[10] = {};
    std::string names[10];          // the user's names of the sizes
    std::vector<std::string> calls; // the load steps called, in order

    static UserSizeRecords& Get() {
        static UserSizeRecords records;
        return records;
    }
    // Registers the load steps and clears the sizes.
    static void Install() {
        Get() = UserSizeRecords{};
        RegisterUserSizeSteps(
            UserSizeSteps{// Loading a user size puts it into the free-size width and length.
                          .loadUserSize =
                              [](SettingsContext* context, int index) {
                                  Get().calls.push_back("load " + std::to_string(index));
                                  SetItemValue(context, FieldId::wdmFreeSizeWidth,
                                               static_cast<std::uint32_t>(Get().rows[index].width));
                                  SetItemValue(context, FieldId::wdmFreeSizeLength,
                                               static_cast<std::uint32_t>(Get().rows[index].length));
                                  return 1;
                              },
                          .loadAllUserSizes =
                              [](SettingsContext* context) {
                                  Get().calls.push_back("loadAll");
                                  for (int k = 0; k < 10; ++k) {
                                      FreeSizeRecord& record = context->work->freeSizes[k];
                                      record.width = Get().rows[k].width;
                                      record.length = Get().rows[k].length;
                                      std::memset(record.name, 0, sizeof record.name);
                                      Get().names[k].copy(record.name, sizeof record.name - 1);
                                  }
                                  return 1;
                              }});
    }
    // The custom paper size (paper 256, record 10) or print size (448, record 11) in the fields
    // the record is filled from.
    static void SetCustomSize(SettingsContext* context, std::int32_t paper, PaperSizeDots size) {
        const std::uint16_t first = paper == 256 ? 340 : 344;
        SetItemOption(context, FieldIdOf(first), static_cast<std::uint32_t>(size.width));
        SetItemOption(context, FieldIdOf(first + 1), static_cast<std::uint32_t>(size.length));
    }
};

// Hand-made UI entries with option lists and rules, for the fields the example model does not
// describe. The judges are constant programs; the records live as long as the object.
class EntryBuilder {
  public:
    // A PickOne entry of the options; disabled and hidden list the options a rule disables or
    // hides.
    UiEntry* PickOne(std::initializer_list<std::uint32_t> options,
                     std::initializer_list<std::uint32_t> disabled = {},
                     std::initializer_list<std::uint32_t> hidden = {}) {
        UiEntry& entry = entries_.emplace_back();
        entry.typeWord = kUiPickOne;
        UiOption* last = nullptr;
        for (std::uint32_t value : options) {
            UiOption& option = options_.emplace_back();
            option.value = value;
            if (last) {
                last->next = &option;
            } else {
                entry.options = &option;
            }
            last = &option;
        }
        ExclusiveRecord& record = records_.emplace_back();
        ItemRecord* lastItem = nullptr;
        for (std::uint32_t value : options) {
            const bool isDisabled = Contains(disabled, value);
            const bool isHidden = Contains(hidden, value);
            if (!isDisabled && !isHidden) {
                continue;
            }
            ItemRecord& item = items_.emplace_back();
            item.optionValue = static_cast<std::int16_t>(value);
            item.disabledJudge = isDisabled ? Address(kTrue) : 0;
            item.hiddenJudge = isHidden ? Address(kTrue) : 0;
            if (lastItem) {
                lastItem->next = &item;
            } else {
                record.itemList = reinterpret_cast<std::uint64_t>(&item);
            }
            lastItem = &item;
        }
        entry.rules = &record;
        return &entry;
    }

  private:
    static bool Contains(std::initializer_list<std::uint32_t> list, std::uint32_t value) {
        for (std::uint32_t v : list) {
            if (v == value) {
                return true;
            }
        }
        return false;
    }
    static std::uint64_t Address(const JudgeCell* program) {
        return reinterpret_cast<std::uint64_t>(program);
    }

    static constexpr JudgeCell kTrue[] = {{kCellConstant, 1}, {kCellOperator, kOpEnd}};
    // Deques keep the addresses of their elements while they grow.
    std::deque<UiEntry> entries_;
    std::deque<UiOption> options_;
    std::deque<ExclusiveRecord> records_;
    std::deque<ItemRecord> items_;
};

} // namespace gryn::test
