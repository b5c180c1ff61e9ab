// The fix-up walk of the built-in field defaults against a walk that reads and validates every row
// of the table, on the bundled model and on generated models: after the same writes, the same
// settings (image, change states, modified word, change flags) in both modes.
#include "machine_fixture.h"
#include "settings_state_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/engine/engine.h"
#include "settings/engine/engine_context.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/field_defaults.h"
#include "settings/engine/validators.h"
#include "names/field_dictionary.h"

#include "model_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Every row read and validated, its handler called on the answers that take the built-in default.
void WalkEveryRow(SettingsContext* context, std::int32_t mode) {
    const FieldDefaultEntry* table = GetFieldDefaultTable();
    for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
        const FieldId id = FieldIdOf(static_cast<std::uint16_t>(table[i].fieldId));
        FieldDescriptor* d = FindField(context, id);
        const auto value = static_cast<std::uint32_t>(GetFieldValue(context, d));
        if (FixupTakesBuiltInDefault(id, CheckFieldValueEx(id, value, context)) && table[i].handler) {
            table[i].handler(id, value, d, table[i].defaultValue, mode, context);
        }
    }
}

// A field whose value is a number (a bit, or at most four bytes), not the address of its bytes.
bool IsNumberField(const FieldDescriptor* d) {
    return d && (IsBitType(FieldTypeCode(d)) || FieldSize(d) <= 4);
}

bool SameState(const SettingsContext* a, const SettingsContext* b, std::string* where) {
    const gryn::test::SettingsState left = gryn::test::CaptureSettingsState(a);
    const gryn::test::SettingsState right = gryn::test::CaptureSettingsState(b);
    for (std::size_t i = 0; i < left.image.size(); ++i) {
        if (left.image[i] != right.image[i]) {
            *where = "image byte " + std::to_string(i) + " (" + gryn::test::FieldsAtOffset(a, i) + ")";
            return false;
        }
    }
    for (std::size_t i = 0; i < left.changeStates.size(); ++i) {
        if (left.changeStates[i] != right.changeStates[i]) {
            *where = "change state of field " + std::to_string(a->dictionary->rows[i].id);
            return false;
        }
    }
    if (left.modified != right.modified || left.changeFlags != right.changeFlags) {
        *where = "modified word or change flags";
        return false;
    }
    return true;
}

class FixupWalkDifferentialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine.Set("Identity", "Administrator", "1");
        ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
        EngineDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr, nullptr);
    }
    void TearDown() override { EngineDllMain(nullptr, DLL_PROCESS_DETACH, nullptr, nullptr); }

    std::u16string InstallModel(const std::string& description, int number) {
        return machine.InstallModelPrinter(description, "FIX", u"Fixup Printer", number);
    }

    // Rounds of the same pseudo-random writes on two contexts of the printer (the table's number
    // fields and every number field the model describes: values of their own, the built-in
    // defaults, 0, 1, 2 and any bits), then the walk on one and the walk of every row on the other.
    void Compare(const std::u16string& printer) {
        const EngineContextOptions options{EngineUse::UserInterface, false};
        EngineContext* walked = EngineOpenContext(printer.c_str(), options);
        EngineContext* every = EngineOpenContext(printer.c_str(), options);
        ASSERT_NE(walked, nullptr);
        ASSERT_NE(every, nullptr);
        SettingsContext* a = SettingsOf(walked);
        SettingsContext* b = SettingsOf(every);
        std::string where;
        ASSERT_TRUE(SameState(a, b, &where)) << "before the walks: " << where;

        std::vector<FieldId> fields;
        for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
            fields.push_back(FieldIdOf(static_cast<std::uint16_t>(GetFieldDefaultTable()[i].fieldId)));
        }
        int described = 0;
        for (int i = 0; i < a->dictionary->count; ++i) {
            if (a->dictionary->rows[i].modelKey != 0) {
                fields.push_back(FieldIdOf(static_cast<unsigned>(a->dictionary->rows[i].id)));
                ++described;
            }
        }
        EXPECT_GT(described, 0);

        std::mt19937 random(7);
        for (int round = 0; round < 24; ++round) {
            for (FieldId id : fields) {
                if (random() % 3 != 0 || !IsNumberField(FindField(a, id))) {
                    continue;
                }
                const FieldDefaultEntry* row = FindFieldDefault(id);
                std::uint64_t value = 0;
                switch (random() % 5) {
                case 0:
                    value = GetFieldValue(a, FindField(a, id));
                    break;
                case 1:
                    value = row ? row->defaultValue : 1;
                    break;
                case 2:
                    value = random() % 3;
                    break;
                default:
                    value = random();
                    break;
                }
                SetFieldValue(a, FindField(a, id), value);
                SetFieldValue(b, FindField(b, id), value);
            }
            ASSERT_TRUE(SameState(a, b, &where)) << "after the writes of round " << round << ": " << where;
            const std::int32_t mode = round % 2 == 0 ? kFixupValidation : kFixupDefaulting;
            ItemFixupWalk(nullptr, a, mode);
            WalkEveryRow(b, mode);
            ASSERT_TRUE(SameState(a, b, &where)) << "round " << round << ", mode " << mode << ": " << where;
        }
        EngineReleaseContext(walked);
        EngineReleaseContext(every);
    }

    gryn::test::PrinterMachine machine;
};

TEST_F(FixupWalkDifferentialTest, BundledAndGeneratedModelsEndAsTheWalkOfEveryRow) {
    {
        SCOPED_TRACE("bundled model");
        Compare(machine.Printer().name);
    }
    int number = 1;
    for (std::size_t bytes : {60000, 400000}) {
        SCOPED_TRACE(bytes);
        Compare(InstallModel(gryn::modelgen::GenerateModelDescription(bytes), number++));
    }
}

// While a step's reads are recorded, the walk reads every row's field, as the record must hold
// whatever the walk could have looked at.
TEST_F(FixupWalkDifferentialTest, RecordedReadsHoldEveryRowsField) {
    const EngineContextOptions options{EngineUse::UserInterface, false};
    EngineContext* engine = EngineOpenContext(machine.Printer().name.c_str(), options);
    ASSERT_NE(engine, nullptr);
    SettingsContext* context = SettingsOf(engine);
    std::vector<std::uint64_t> reads(kFieldReadWords, 0);
    context->work->fieldReads = reads.data();
    ItemFixupWalk(nullptr, context, kFixupValidation);
    context->work->fieldReads = nullptr;
    int missing = 0;
    for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
        const FieldDescriptor* d =
            FindField(context, FieldIdOf(static_cast<std::uint16_t>(GetFieldDefaultTable()[i].fieldId)));
        if (!d) {
            continue;
        }
        const auto row = static_cast<std::size_t>(d - context->dictionary->rows);
        missing += (reads[row / 64] >> (row % 64) & 1) == 0 ? 1 : 0;
    }
    EXPECT_EQ(missing, 0);
    EngineReleaseContext(engine);
}

} // namespace
