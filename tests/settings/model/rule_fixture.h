// Test support for the rule and command statements: statements built from texts, and a parse
// context with fresh rule-name lists.
#pragma once

#include "settings/core/name_tables.h"
#include "settings/model/desc_reader.h"
#include "settings/model/rule_compiler.h"
#include "settings/model/rule_internal.h"
#include "settings/model/statement_handlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

// A statement whose buffers hold the given texts (the value's cursor at its end, as the reader
// leaves it).
class TestStatement {
  public:
    explicit TestStatement(const std::string& value, const std::string& qualifier1 = "",
                           const std::string& keyword = "X") {
        Fill(&statement_.keyword, keyword);
        Fill(&statement_.qualifier1, qualifier1);
        Fill(&statement_.qualifier2, "");
        Fill(&statement_.value, value);
    }
    ~TestStatement() {
        TextBufferFree(&statement_.keyword);
        TextBufferFree(&statement_.qualifier1);
        TextBufferFree(&statement_.qualifier2);
        TextBufferFree(&statement_.value);
    }
    TestStatement(const TestStatement&) = delete;
    TestStatement& operator=(const TestStatement&) = delete;

    DescStatement* get() { return &statement_; }
    TextBuffer* value() { return &statement_.value; }

  private:
    static void Fill(TextBuffer* buffer, const std::string& text) {
        auto capacity = static_cast<std::uint32_t>(std::max<std::size_t>(1024, text.size()));
        ASSERT_EQ(TextBufferInit(buffer, capacity), 0);
        for (char c : text) {
            ASSERT_EQ(TextBufferPush(buffer, c), 0);
        }
    }

    DescStatement statement_{};
};

// A parse context and empty rule-name lists for each test.
class RuleParseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RuleNamesReset();
        parse_ = DescNewParse();
        ASSERT_NE(parse_, nullptr);
    }
    void TearDown() override {
        SetRuleAllocFailureForTests(-1);
        DescFreeParse(parse_);
        RuleNamesFree();
    }

    // Runs a handler on a statement built from the texts.
    int Run(int (*handler)(DescParseContext*, DescStatement*), const std::string& qualifier,
            const std::string& value) {
        TestStatement statement(value, qualifier);
        return handler(parse_, statement.get());
    }

    // The field id of a model entry the tests use by name.
    static std::int16_t FieldOf(const char* name) {
        const ModelEntry* entry = ModelEntryByName(nullptr, name);
        EXPECT_NE(entry, nullptr) << name;
        return entry ? static_cast<std::int16_t>(entry->fieldId) : 0;
    }
    static std::int16_t EntryOf(const char* name) {
        const ModelEntry* entry = ModelEntryByName(nullptr, name);
        EXPECT_NE(entry, nullptr) << name;
        return entry ? entry->entryId : 0;
    }

    DescParseContext* parse_ = nullptr;
};

// Names of the static tables the tests use: two model entries bound to settings fields, two
// symbols and a message.
inline constexpr const char* kEntryA = "VPD_SrcPaperLength";
inline constexpr const char* kEntryB = "VPD_SrcPaperWidth";
inline constexpr const char* kSymbolSeven = "VDMLANG_ITALIAN"; // value 7
inline constexpr const char* kSymbolNine = "VDMLANG_DUTCH";    // value 9
inline constexpr const char* kMessage = "VPD_ScaleIllegalMessage";
