// The field default table, its handlers (called directly, as the fix-up walk calls them) and the
// fix-up walk over the bundled example model.
#include "context_fixture.h"
#include "propagation_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/field_defaults.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/model/value_checks.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using gryn::test::FieldContext;
using gryn::test::TempMachine;

namespace {

// Expands inclusive first-to-last runs into a flat list, in the order given. {{35, 615}, {647,
// 647}, {679, 696}} gives 581 + 1 + 18 = 600 ids. Because the tests compare whole vectors, an id
// out of order fails as surely as a missing one.
std::vector<int> Ids(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> ids;
    for (auto [first, last] : runs) {
        for (int id = first; id <= last; ++id) {
            ids.push_back(id);
        }
    }
    return ids;
}

// The dictionary table has no gap between its two id ranges: low ids start at 1, so id 1 is row 0,
// and kFirstHighFieldId lands on row kLastLowFieldId, right after the last low id. There is no
// range check, so the id must belong to one of the two ranges.
const StaticFieldDescriptor* StaticRow(int id) {
    const StaticFieldDescriptor* table = GetStaticFieldTable();
    const int index = id <= kLastLowFieldId ? id - 1 : kLastLowFieldId + (id - kFirstHighFieldId);
    return &table[index];
}

// Cuts each wide character to one byte, which is enough to compare plain ASCII field names. A null
// pointer gives an empty string.
std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; text && *text; ++text) {
        out += static_cast<char>(*text);
    }
    return out;
}

// Calls the table's handler of a field on a context whose field holds the value.
struct HandlerRun {
    // 1 when the handler kept the value. 0 when it wrote a default, and also from the watermark
    // handler, which writes nothing.
    int result;
    // Read back from the field after the call, so it shows what was really stored and not what the
    // handler meant to store.
    std::uint64_t after;
    bool changed;
};
// Takes only ids whose table row has a handler, since the entry is used right after the checks.
// The checks are EXPECT and not ASSERT because gtest's fatal assertions cannot stand in a function
// that returns a value.
HandlerRun RunHandler(SettingsContext* c, std::uint16_t id, std::uint32_t value, std::int32_t mode) {
    const FieldDefaultEntry* entry = FindFieldDefault(FieldIdOf(id));
    EXPECT_NE(entry, nullptr) << id;
    EXPECT_NE(entry->handler, nullptr) << id;
    FieldDescriptor* d = FindField(c, FieldIdOf(id));
    SetFieldValue(c, d, value);
    // Storing the start value may itself mark the field as changed. The change bits are cleared
    // between that store and the handler call, so that a flag found afterwards can only come from
    // the handler.
    d->flags &= ~kFieldChangeMask;
    // The handler gets the value as read back from the field, not the raw argument, so it judges
    // what the field can really hold.
    const int result = entry->handler(FieldIdOf(id), static_cast<std::uint32_t>(GetFieldValue(c, d)), d,
                                      entry->defaultValue, mode, c);
    return {result, GetFieldValue(c, d), (d->flags & kFieldChanged) != 0};
}

// Gives a negative number the 32-bit pattern the handlers receive: -50 becomes 4294967246.
// Compared with a 64-bit result it is widened with zeros, so the expected value is not
// sign-extended beyond 32 bits. Positive numbers pass unchanged.
constexpr std::uint32_t kMinus(std::int32_t v) {
    return static_cast<std::uint32_t>(v);
}

} // namespace

TEST(FieldDefaultsTest, RowsIdsAndDefaults) {
    const FieldDefaultEntry* table = GetFieldDefaultTable();
    std::vector<int> ids;
    for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
        ids.push_back(static_cast<int>(table[i].fieldId));
    }
    // Fixes the order of the rows as well as their ids: three rising runs with gaps at 616-646 and
    // 648-678.
    EXPECT_EQ(ids, Ids({{35, 615}, {647, 647}, {679, 696}}));

    // Rows without a handler, and their defaults (0 but four).
    std::vector<int> without;
    int handlers = 0;
    for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
        if (!table[i].handler) {
            without.push_back(static_cast<int>(table[i].fieldId));
            const std::map<int, std::uint32_t> odd = {{152, 17}, {444, 17}, {536, 1}, {568, 1}};
            auto it = odd.find(static_cast<int>(table[i].fieldId));
            EXPECT_EQ(table[i].defaultValue, it == odd.end() ? 0u : it->second) << table[i].fieldId;
        } else {
            ++handlers;
        }
    }
    // The handler rows and the list below must add up to the table: 163 with a handler and 437
    // without make 600. Giving a row a handler, or taking one away, means changing both
    // expectations.
    EXPECT_EQ(handlers, 163);
    EXPECT_EQ(without,
              Ids({{40, 45},   {47, 52},   {70, 86},   {96, 97},   {114, 115}, {148, 168}, {185, 198},
                   {203, 206}, {208, 208}, {210, 210}, {218, 226}, {230, 230}, {234, 241}, {244, 397},
                   {403, 403}, {408, 410}, {412, 444}, {447, 511}, {521, 521}, {524, 525}, {532, 561},
                   {564, 599}, {601, 601}, {604, 610}, {613, 615}, {647, 647}, {681, 686}, {691, 692}}));

    // Every row names its field as the dictionary does.
    for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
        // Ties two separately kept tables together by id, so renaming a field in one of them alone
        // fails here.
        EXPECT_EQ(std::string(table[i].name), Narrow(StaticRow(static_cast<int>(table[i].fieldId))->name));
    }

    // Lookups.
    EXPECT_EQ(FindFieldDefault(FieldId::vdmMachineID), &table[0]);
    EXPECT_EQ(FindFieldDefault(FieldId::vdmFoldingProgramType), &table[kFieldDefaultCount - 1]);
    EXPECT_EQ(FindFieldDefault(FieldId::vdmHidden4Func0)->fieldId, 647u);
    // Probes the ids just outside each run: 34 and 616, 646 and 648, 678 and 697. A lookup that
    // computed a row from the id without minding the gaps would return a neighbour's row for some
    // of them.
    for (std::uint16_t none : {0, 34, 616, 646, 648, 678, 697, 10001}) {
        EXPECT_EQ(FindFieldDefault(FieldIdOf(none)), nullptr) << none;
    }
}

// Counts the rows per handler, then spot-checks single rows. The counts catch a handler swapped on
// a row the samples leave out, and the samples catch two rows that exchanged handlers while the
// totals stayed the same.
TEST(FieldDefaultsTest, HandlerKindsAndEntryDefaults) {
    std::map<FieldFixupHandler, int> counts;
    const FieldDefaultEntry* table = GetFieldDefaultTable();
    for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
        if (table[i].handler) {
            // A handler seen for the first time starts at 0. One that the expected map lacks adds
            // a key of its own, so the comparison fails for unknown handlers too.
            ++counts[table[i].handler];
        }
    }
    const std::map<FieldFixupHandler, int> expected = {
        {FixupSetDefault, 36},     {FixupSetSwitchDefault, 37},
        {FixupKeepEnumerated, 56}, {FixupKeepEnumeratedDriverDefault, 2},
        {FixupKeepInRange, 14},    {FixupMarginLimit, 2},
        {FixupMachineId, 1},       {FixupPresetNo, 1},
        {FixupDstResolution, 2},   {FixupOutPaperSize, 1},
        {FixupOutputTray, 1},      {FixupInsertTray, 3},
        {FixupLanguage, 1},        {FixupDisplayLanguage, 1},
        {FixupKeepValue, 4},       {FixupNothing, 1}};
    EXPECT_EQ(counts, expected);

    // The default here is the one in the table, which is not always what ends up in the field.
    // Field 35 has 0 in its row, yet its handler writes the machine id.
    const struct {
        std::uint16_t id;
        FieldFixupHandler handler;
        std::uint32_t defaultValue;
    } rows[] = {
        {35, FixupMachineId, 0},          {37, FixupPresetNo, 0},
        {38, FixupDstResolution, 600},    {46, FixupOutPaperSize, 1024},
        {53, FixupOutputTray, 0},         {61, FixupSetSwitchDefault, 1},
        {89, FixupKeepInRange, 100},      {98, FixupMarginLimit, 0},
        {116, FixupKeepInRange, 10},      {118, FixupNothing, 0},
        {127, FixupInsertTray, 7},        {137, FixupKeepEnumerated, 257},
        {147, FixupSetSwitchDefault, 8},  {169, FixupLanguage, 0},
        {170, FixupDisplayLanguage, 0},   {171, FixupKeepEnumeratedDriverDefault, 0},
        {179, FixupKeepEnumerated, 32},   {201, FixupKeepEnumerated, 255},
        {217, FixupSetSwitchDefault, 64}, {231, FixupKeepValue, 0},
        {233, FixupSetSwitchDefault, 16}, {399, FixupKeepInRange, 5},
        {411, FixupKeepInRange, 1},       {446, FixupSetDefault, 3},
        {527, FixupSetDefault, 100},      {611, FixupSetDefault, 1027},
        {679, FixupSetDefault, 3},        {693, FixupSetDefault, 5},
        {696, FixupSetDefault, 0},
    };
    for (const auto& r : rows) {
        const FieldDefaultEntry* e = FindFieldDefault(FieldIdOf(r.id));
        ASSERT_NE(e, nullptr) << r.id;
        EXPECT_EQ(e->handler, r.handler) << r.id;
        EXPECT_EQ(e->defaultValue, r.defaultValue) << r.id;
    }
}

TEST(FieldDefaultsTest, EveryDefaultFitsItsField) {
    // A default wider than its field would be cut when the handler writes it.
    for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
        const FieldDefaultEntry& e = GetFieldDefaultTable()[i];
        const StaticFieldDescriptor* row = StaticRow(static_cast<int>(e.fieldId));
        // The low 16 bits of the type word are the field's size in bytes, and bits 24 to 29 are
        // its type code.
        const unsigned size = static_cast<unsigned>(row->typeWord & 0xffff);
        const unsigned code = static_cast<unsigned>((row->typeWord >> 24) & 0x3f);
        // Defaults are 32-bit numbers, so they fit any field of four bytes or more. A size of 0
        // gives no width to check against.
        if (size == 0 || size >= 4) {
            continue;
        }
        // Going through a signed 32-bit number first turns a default stored as 0xFFFFFFFF into -1
        // before it is widened to 64 bits. Without that step it would be compared as 4294967295.
        const std::int64_t asSigned = static_cast<std::int32_t>(e.defaultValue);
        // The number of values the field can tell apart. Two bytes give 65536, so a signed default
        // must lie in -32768 to 32767 and an unsigned one below 65536. Other type codes are not
        // checked.
        const std::int64_t limit = std::int64_t{1} << (8 * size);
        if (code == 1 || code == 2) { // signed
            EXPECT_TRUE(asSigned >= -limit / 2 && asSigned < limit / 2) << e.fieldId << " " << e.name;
        } else if (code == 4 || code == 5) { // unsigned
            EXPECT_LT(std::int64_t{e.defaultValue}, limit) << e.fieldId << " " << e.name;
        }
    }
}

TEST(FieldDefaultsTest, OnlyFieldsOutsideTheVocabularyReachAHandler) {
    // The handlers act only on fields whose dictionary row has model key 0, and on those that only
    // the dialog controls editing them name, while the model has no entry for them: the same
    // fields as before these controls named them.
    std::vector<int> acting;
    const FieldDefaultEntry* table = GetFieldDefaultTable();
    for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
        const FieldId id = FieldIdOf(static_cast<std::uint16_t>(table[i].fieldId));
        const bool keyless = StaticRow(static_cast<int>(table[i].fieldId))->modelKey == 0;
        // These two answers must hold for every row, whatever its model key: a field outside the
        // vocabulary takes the built-in default, and a value the model allows is left alone. Only
        // kFieldNoEntry depends on the field.
        EXPECT_TRUE(FixupTakesBuiltInDefault(id, kFieldNotInVocabulary));
        EXPECT_FALSE(FixupTakesBuiltInDefault(id, kFieldValueAllowed));
        // Of the 163 rows with a handler, 69 pass this test. The scale (89) and the brightness
        // (138) do not: their handlers work when called directly, but the walk does not reach them
        // merely because the model lacks an entry.
        if (table[i].handler && (keyless || FixupTakesBuiltInDefault(id, kFieldNoEntry))) {
            acting.push_back(static_cast<int>(table[i].fieldId));
        }
    }
    EXPECT_EQ(acting, Ids({{35, 35},   {57, 57},   {59, 59},   {104, 107}, {130, 134}, {136, 136}, {140, 147},
                           {170, 170}, {172, 172}, {199, 199}, {214, 214}, {228, 228}, {233, 233}, {398, 402},
                           {411, 411}, {445, 446}, {512, 520}, {522, 523}, {526, 531}, {562, 563}, {600, 600},
                           {602, 603}, {611, 612}, {679, 680}, {687, 690}, {693, 696}}));
}

TEST(FieldDefaultsTest, HandlersKeepOrWrite) {
    TempMachine machine;
    FieldContext f;
    SettingsContext* c = f.get();
    struct Case {
        const char* what;
        std::uint16_t id;
        std::uint32_t value;
        // 1 is defaulting, where most handlers write without looking at the value, and 2 is
        // validation, where a value that passes the handler's test is kept.
        std::int32_t mode;
        int result;
        std::uint64_t after;
    };
    // The range cases come in pairs around a limit, and both ends belong to the range: scale 20 is
    // kept while 19 becomes 100, brightness 50 is kept while -51 becomes 0. A nonzero default on a
    // one-bit switch is stored as 1, so default 4 on field 146 reads back as 1.
    const Case cases[] = {
        {"defaulting writes although the scale passes", 89, 150, 1, 0, 100},
        {"scale 150 kept", 89, 150, 2, 1, 150},
        {"scale 20 kept", 89, 20, 2, 1, 20},
        {"scale 19", 89, 19, 2, 0, 100},
        {"scale 401", 89, 401, 2, 0, 100},
        {"brightness -50 kept", 138, kMinus(-50), 2, 1, kMinus(-50)},
        {"brightness 50 kept", 138, 50, 2, 1, 50},
        {"brightness -51", 138, kMinus(-51), 2, 0, 0},
        {"header font point 5", 116, 5, 2, 0, 10},
        {"header font point 6 kept", 116, 6, 2, 1, 6},
        {"header font point 100 kept", 116, 100, 2, 1, 100},
        {"gamma 0", 399, 0, 2, 0, 5},
        {"gamma 10", 399, 10, 2, 0, 5},
        {"gamma 9 kept", 402, 9, 2, 1, 9},
        {"separation cycle 99 kept", 411, 99, 2, 1, 99},
        {"separation cycle 0", 411, 0, 2, 0, 1},
        {"output tray kept although not listed", 53, 99, 2, 1, 99},
        {"output tray defaulted", 53, 99, 1, 0, 0},
        {"output paper 1024 kept", 46, 1024, 2, 1, 1024},
        {"output paper 118 kept", 46, 118, 2, 1, 118},
        {"output paper 384 kept (listed)", 46, 384, 2, 1, 384},
        {"output paper 119", 46, 119, 2, 0, 1024},
        {"output paper 0", 46, 0, 2, 0, 1024},
        {"insert tray 15 kept", 123, 15, 2, 1, 15},
        {"insert tray 0", 123, 0, 2, 0, 7},
        {"cover tray 16", 125, 16, 2, 0, 7},
        {"preset 127 kept", 37, 127, 2, 1, 127},
        {"preset 255 kept", 37, 255, 2, 1, 255},
        {"preset 128", 37, 128, 2, 0, 0},
        {"preset defaulted", 37, 5, 1, 0, 0},
        {"UI mode listed value kept", 36, 0, 2, 1, 0},
        {"UI mode unlisted value", 36, 2, 2, 0, 1},
        {"UI mode defaulted", 36, 0, 1, 0, 1},
        {"char black has no enumeration row", 135, 1, 2, 0, 0},
        {"dither type listed value kept", 137, 257, 2, 1, 257},
        {"version in validation mode", 233, 3, 2, 0, 16},
        {"version in defaulting mode", 233, 3, 1, 0, 16},
        {"a one-bit switch with default 4 is set", 146, 0, 2, 0, 1},
        {"sort switch default 1", 61, 0, 2, 0, 1},
        {"set default in validation mode", 602, 0, 2, 0, 1},
        {"machine id of the template kept", 35, 150, 2, 1, 150},
        {"another machine id", 35, 9, 2, 0, 150},
        {"display unit listed kept", 171, 1, 2, 1, 1},
        {"display unit from the driver record", 171, 5, 2, 0, 0},
        {"extended print area 2 kept", 173, 2, 2, 1, 2},
        {"unknown language: the driver record's default", 169, 25, 2, 0, 0},
        {"unknown display language", 170, 25, 2, 0, 0},
        {"locale id kept in every mode", 172, 3, 1, 1, 3},
        {"watermark id: nothing", 118, 7, 1, 0, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each run stores its own start value first, so a case does not depend on what an earlier
        // one left in the same field.
        const HandlerRun run = RunHandler(c, k.id, k.value, k.mode);
        EXPECT_EQ(run.result, k.result);
        EXPECT_EQ(run.after, k.after);
        // Only a write marks the field changed.
        EXPECT_EQ(run.changed, k.result == 0 && k.id != 118);
    }
}

TEST(FieldDefaultsTest, HandlersReadTheContextsDriverRecordAndLanguageTable) {
    TempMachine machine;
    FieldContext f;
    SettingsContext* c = f.get();
    // The slots get values that differ from what the handlers wrote in the previous test, so each
    // result below shows which slot was read: 36 for the machine id, 40 and 41 for the two
    // languages, 42 for the display unit, 44 for the extended print area and 45 for the version.
    f.record.slot[36] = 151;
    f.record.slot[40] = 3;
    f.record.slot[41] = 4;
    f.record.slot[42] = 1;
    f.record.slot[44] = 2;
    f.record.slot[45] = 17;
    // The keep test asks the template's model kind, the write takes the context's.
    EXPECT_EQ(RunHandler(c, 35, 151, 2).after, 151u);
    // 150 passes because it is the template's model kind, although the driver record now says 151.
    // Defaulting skips that test, so the next line turns the same 150 into 151.
    EXPECT_EQ(RunHandler(c, 35, 150, 2).result, 1);
    EXPECT_EQ(RunHandler(c, 35, 150, 1).after, 151u);
    EXPECT_EQ(RunHandler(c, 233, 0, 2).after, 17u);
    EXPECT_EQ(RunHandler(c, 171, 5, 2).after, 1u);
    EXPECT_EQ(RunHandler(c, 173, 5, 2).after, 2u);
    // A language id the language table does not hold (25) takes the default; a known one (7) is
    // kept in validation mode only.
    EXPECT_EQ(RunHandler(c, 169, 25, 2).after, 3u);
    EXPECT_EQ(RunHandler(c, 170, 25, 2).after, 4u);
    EXPECT_EQ(RunHandler(c, 169, 7, 2).result, 1);
    EXPECT_EQ(RunHandler(c, 170, 7, 2).after, 7u);
    EXPECT_EQ(RunHandler(c, 170, 7, 1).after, 4u);
    EXPECT_EQ(RunHandler(c, 169, 19, 2).after, 3u);
}

TEST(FieldDefaultsTest, DestinationResolutionFollowsThePrintQuality) {
    TempMachine machine;
    FieldContext f;
    SettingsContext* c = f.get();
    // Makes the fallback of field 39 differ from the 600 of field 38, so that a handler taking the
    // wrong direction's default is noticed.
    f.record.slot[39] = 300;
    SetItemValue(c, FieldId::dmPrintQuality, 1200);
    EXPECT_EQ(RunHandler(c, 38, 600, 2).result, 1); // listed for field 38
    // 500 is not a listed resolution, so the handler takes the print quality of 1200 in its place.
    // The next line shows that defaulting does so even for the listed 600.
    EXPECT_EQ(RunHandler(c, 38, 500, 2).after, 1200u);
    EXPECT_EQ(RunHandler(c, 38, 600, 1).after, 1200u);
    EXPECT_EQ(RunHandler(c, 39, 500, 2).after, 1200u);
    // A print quality the built-in list does not hold gives the driver record's defaults.
    for (std::int64_t quality : {500, -3, 0}) {
        SCOPED_TRACE(quality);
        // On Windows dmPrintQuality may hold a negative quality level instead of a resolution, so
        // such a value must not be copied into a resolution field. The signed loop value is cast
        // because the setter takes an unsigned one.
        SetItemValue(c, FieldId::dmPrintQuality, static_cast<std::uint64_t>(quality));
        EXPECT_EQ(RunHandler(c, 38, 500, 2).after, 600u);
        EXPECT_EQ(RunHandler(c, 39, 500, 1).after, 300u);
    }
}

TEST(FieldDefaultsTest, MarginLimitIsFiftyMillimetresAtTheDestinationResolution) {
    TempMachine machine;
    FieldContext f;
    SettingsContext* c = f.get();
    // Without a destination resolution the limit is 0 dots: only 0 passes.
    SetItemValue(c, FieldId::vdmDstResolutionW, 0);
    EXPECT_EQ(RunHandler(c, 98, 0, 2).result, 1);
    EXPECT_EQ(RunHandler(c, 98, 1, 2).after, 0u);

    // 50 mm at 1200 dpi is 2362 dots, at 600 dpi 1181.
    SetItemValue(c, FieldId::vdmDstResolutionW, 1200);
    // 1200 * 50 / 25.4 is 2362.2, so 2362 is the last value accepted. The limit is worked out anew
    // on each call: the change to 600 dpi below takes effect at once and lowers it to 1181.
    EXPECT_EQ(RunHandler(c, 98, 2362, 2).result, 1);
    EXPECT_EQ(RunHandler(c, 98, 2363, 2).after, 0u);
    SetItemValue(c, FieldId::vdmDstResolutionW, 600);
    EXPECT_EQ(RunHandler(c, 98, 1181, 2).result, 1);
    EXPECT_EQ(RunHandler(c, 99, 1181, 2).result, 1);
    EXPECT_EQ(RunHandler(c, 98, 1182, 2).after, 0u);
    // A negative margin is refused and becomes 0. The next line replaces 100 as well, although it
    // is within the limit, because defaulting does not consult it.
    EXPECT_EQ(RunHandler(c, 98, kMinus(-1), 2).after, 0u);
    EXPECT_EQ(RunHandler(c, 98, 100, 1).after, 0u);
}

// There is nothing to compare here: the test passes when no call crashes. Handlers must therefore
// check the descriptor and the context before using them.
TEST(FieldDefaultsTest, HandlersToleratePartsMissing) {
    TempMachine machine;
    FieldContext f;
    for (std::size_t i = 0; i < kFieldDefaultCount; ++i) {
        const FieldDefaultEntry& e = GetFieldDefaultTable()[i];
        if (e.handler) {
            e.handler(FieldIdOf(static_cast<std::uint16_t>(e.fieldId)), 0, nullptr, e.defaultValue, 2,
                      f.get());
            // Defaulting sends the handlers to their write path, where both the descriptor and the
            // context would be needed, while the validation call above may end early by keeping
            // the 0.
            e.handler(FieldIdOf(static_cast<std::uint16_t>(e.fieldId)), 0, nullptr, e.defaultValue, 1,
                      nullptr);
        }
    }
    ItemFixupWalk(nullptr, nullptr, 2);
    EXPECT_EQ(IsTemplateModelId(150), 1);
    EXPECT_EQ(IsTemplateModelId(0), 0);
}

// A context on the bundled example model.
using FixupWalkTest = gryn::test::ExampleContextTest;

TEST_F(FixupWalkTest, ValidationKeepsWhatTheRulesAccept) {
    Set(35, 9);            // machine id: outside the vocabulary
    Set(140, kMinus(60));  // saturation: outside the vocabulary, out of range
    Set(141, kMinus(-50)); // colour balance: in range
    Set(89, 150);          // scale: the model describes it (Numeric 25-400)
    Set(138, 60);          // brightness: known to the vocabulary, no entry in this model
    Set(172, 3);           // locale id, user-kept
    Set(118, 7);           // watermark id
    Set(54, 3);            // media type: described; 3 is no option of it
    // With a null image the walk works on the context's own. It decides for each field whether the
    // validator, the handler or neither deals with it, so the results below differ from calling
    // the handlers directly.
    ItemFixupWalk(nullptr, context_, kFixupValidation);
    EXPECT_EQ(Value(35), 150u);
    EXPECT_EQ(Value(140), 0u);
    EXPECT_EQ(Value(141), kMinus(-50));
    EXPECT_EQ(Value(89), 150u);
    // The handler would refuse 60, as brightness ends at 50. The value survives because the walk
    // does not hand this field over when the model merely has no entry for it.
    EXPECT_EQ(Value(138), 60u);
    EXPECT_EQ(Value(172), 3u);
    EXPECT_EQ(Value(118), 7u);
    // The test never set this field: the walk fills it with the version whatever it held.
    EXPECT_EQ(Value(233), 16u);
    EXPECT_EQ(Value(54), 1u); // repaired by the validator to the model default
}

TEST_F(FixupWalkTest, DefaultingWritesTheBuiltInDefaults) {
    Set(141, kMinus(-50));
    Set(89, 150);
    Set(172, 3);
    Set(118, 7);
    Set(400, 2);
    ItemFixupWalk(context_->image, context_, kFixupDefaulting);
    // -50 is in range and validation kept it in the test above. Defaulting replaces it all the
    // same, and likewise the valid 2 in field 400.
    EXPECT_EQ(Value(141), 0u);
    EXPECT_EQ(Value(400), 5u);
    EXPECT_EQ(Value(89), 150u); // described by the model: never handed to its handler
    EXPECT_EQ(Value(172), 3u);
    EXPECT_EQ(Value(118), 7u);
    EXPECT_EQ(Value(696), 0u);
    EXPECT_EQ(Value(693), 5u);
    // The default 2 has its lowest bit clear, so storing it as it stands in a one-bit field would
    // leave 0. The handler writes 1 for any nonzero default.
    EXPECT_EQ(Value(145), 1u); // one-bit switch with default 2
}

TEST_F(FixupWalkTest, AGivenImageIsWalkedInPlaceOfTheContexts) {
    // Two fields of the built-in defaults, emptied in the context's image and its copy.
    Set(233, 0);
    Set(693, 0);
    // The size is asked for at run time, and the whole image is copied, so the walk finds in the
    // copy everything it would find in the context's image.
    const std::uint32_t size = GetSettingsImageSize();
    auto* other = static_cast<SettingsImage*>(std::malloc(size));
    ASSERT_NE(other, nullptr);
    std::memcpy(other, context_->image, size);
    SettingsImage* own = context_->image;
    ItemFixupWalk(other, context_, kFixupDefaulting);
    // The walk must leave the context pointing at its own image when it returns, even though it
    // worked on another one.
    EXPECT_EQ(context_->image, own);
    EXPECT_EQ(Value(233), 0u);
    EXPECT_EQ(Value(693), 0u);
    // Values are read through the context, so the copy is put in its place for a moment to see
    // that the defaults landed there. The checks are EXPECT, so a failure does not skip the lines
    // that put the image back.
    context_->image = other;
    EXPECT_EQ(Value(233), 16u);
    EXPECT_EQ(Value(693), 5u);
    // Must come before the free: otherwise the context would be left pointing at released memory
    // and its own image would be lost.
    context_->image = own;
    std::free(other);
}
