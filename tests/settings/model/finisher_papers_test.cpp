// The finisher families' paper lists on the example model: staple and punch papers with and
// without the extra sizes, the short-edge punch lists and the long papers.
#include "propagation_fixture.h"

#include "settings/core/field_readers.h"
#include "settings/model/finisher_papers.h"

#include <vector>

using gryn::test::ExampleContextTest;

namespace {

// The values are those of the Windows DMPAPER_ constants. The bare 512 to 517 in the tables lie
// above DMPAPER_USER (256), the range a driver uses for its own sizes.
constexpr std::int32_t kLetter = 1, kTabloid = 3, kLegal = 5, kStatement = 6, kExecutive = 7, kA3 = 8,
                       kA4 = 9, kA5 = 11, kB4 = 12, kB5 = 13, kFolio = 14, kA6 = 70, kP16K = 93,
                       kPostcard = 43;

class FinisherPapersTest : public ExampleContextTest {
  protected:
    // The kind goes straight into the driver record, not through Set, so the reset has to come
    // after the write: the readers then start over with the new kind in place.
    void SetModelKind(std::uint32_t kind) {
        context_->driverRecord->slot[36] = kind;
        ResetFieldReaders(context_);
    }
};

} // namespace

TEST_F(FinisherPapersTest, FamilyListsWithAndWithoutExtras) {
    using F = FinisherFamily;
    // One row gives two expectations for the same paper, differing only in the last argument of
    // IsFinisherPaper.
    struct Case {
        const char* what;
        F family;
        std::vector<std::uint16_t> options; // option fields set to 1
        std::int32_t paper;
        int plain;  // without the extra sizes
        int extras; // with them
    };
    // The extras argument only ever adds papers here: no row has plain 1 and extras 0. Statement
    // needs that argument and an option of the family's own group together. Field 10058 gives 0
    // then 1 for Fin2250 but 0 and 0 for FinMF, which wants 10089; 10083 opens it for Fin50FIN2
    // and not for Fin50.
    const Case cases[] = {
        {"Fin2250 staples A4", F::kFin2250, {}, kA4, 1, 1},
        {"Fin2250 takes the driver's 514", F::kFin2250, {}, 514, 1, 1},
        {"Fin2250 punches A5 only as an extra", F::kFin2250, {}, kA5, 0, 1},
        {"Fin2250 Statement needs the Fin2000 group", F::kFin2250, {}, kStatement, 0, 0},
        {"Fin2250 Statement with Fin2000", F::kFin2250, {10058}, kStatement, 0, 1},
        {"Fin2250 Statement with a Fin2000 variant", F::kFin2250, {10075}, kStatement, 0, 1},
        {"Fin2250 Statement not with Fin3000", F::kFin2250, {10050}, kStatement, 0, 0},
        {"Fin2250 never A6", F::kFin2250, {10058}, kA6, 0, 0},
        {"Fin2250 never postcards", F::kFin2250, {10058}, kPostcard, 0, 0},
        {"Fin1000 has no extras", F::kFin1000, {10049}, kA5, 0, 0},
        {"Fin1000 takes Executive", F::kFin1000, {}, kExecutive, 1, 1},
        {"FinBF11 takes Folio", F::kFinBF11, {}, kFolio, 1, 1},
        {"FinBF11 refuses B5", F::kFinBF11, {}, kB5, 0, 0},
        {"FinType14 takes 16K", F::kFinType14, {}, kP16K, 1, 1},
        {"FinType14 refuses 514", F::kFinType14, {}, 514, 0, 0},
        {"FinTalon takes 512", F::kFinTalon, {}, 512, 1, 1},
        {"FinMF Statement with its group", F::kFinMF, {10089}, kStatement, 0, 1},
        {"FinMF Statement without", F::kFinMF, {10058}, kStatement, 0, 0},
        {"Fin50 Statement with the FIN2 group", F::kFin50, {10092}, kStatement, 0, 1},
        {"Fin50 Statement not with Fin50 alone", F::kFin50, {10083}, kStatement, 0, 0},
        {"Fin50FIN2 Statement with Fin50", F::kFin50FIN2, {10083}, kStatement, 0, 1},
        {"FIN3 Statement with Fin100", F::kFIN3, {10084}, kStatement, 0, 1},
        {"FIN3 A5 extra", F::kFIN3, {}, kA5, 0, 1},
        {"FIN4 takes Tabloid", F::kFIN4, {}, kTabloid, 1, 1},
        {"FIN4 has no A5", F::kFIN4, {10102}, kA5, 0, 0},
        {"FIN4 Statement with its group", F::kFIN4, {10103}, kStatement, 0, 1},
        {"FIN4 refuses Executive", F::kFIN4, {10103}, kExecutive, 0, 0},
        {"paper 0 is on no list", F::kFin2250, {10058}, 0, 0, 0},
        {"a family out of range", static_cast<F>(42), {10058}, kA4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one context, so each starts by clearing every option field that any row
        // sets. A new row using another field must add it to this list, or its 1 carries over into
        // the rows after it.
        for (std::uint16_t field : {10058, 10075, 10050, 10049, 10089, 10092, 10083, 10084, 10102, 10103}) {
            Set(field, 0);
        }
        for (std::uint16_t field : c.options) {
            Set(field, 1);
        }
        EXPECT_EQ(IsFinisherPaper(context_, c.family, c.paper, 0), c.plain);
        EXPECT_EQ(IsFinisherPaper(context_, c.family, c.paper, 1), c.extras);
    }
    // Fin2250 takes A4 in the first row of the table, so this 0 can only come from the null
    // context.
    EXPECT_EQ(IsFinisherPaper(nullptr, FinisherFamily::kFin2250, kA4, 1), 0);
}

TEST_F(FinisherPapersTest, ModelKind146DropsTheWideSizesOfType14AndTalon) {
    // Both papers are accepted under the fixture's own kind first, which ties the zeros below to
    // the change to 146.
    EXPECT_EQ(IsFinisherPaper(context_, FinisherFamily::kFinType14, kP16K, 0), 1);
    EXPECT_EQ(IsFinisherPaper(context_, FinisherFamily::kFinTalon, 517, 0), 1);
    SetModelKind(146);
    EXPECT_EQ(IsFinisherPaper(context_, FinisherFamily::kFinType14, kP16K, 0), 0);
    // Asking with the extra sizes does not bring a dropped paper back.
    EXPECT_EQ(IsFinisherPaper(context_, FinisherFamily::kFinType14, 517, 1), 0);
    EXPECT_EQ(IsFinisherPaper(context_, FinisherFamily::kFinTalon, kP16K, 0), 0);
    EXPECT_EQ(IsFinisherPaper(context_, FinisherFamily::kFinTalon, 517, 0), 0);
    // The kind removes single sizes, not the whole list, and leaves other families alone: Type14
    // keeps A4 and Fin2250 keeps 16K.
    EXPECT_EQ(IsFinisherPaper(context_, FinisherFamily::kFinType14, kA4, 0), 1);
    EXPECT_EQ(IsFinisherPaper(context_, FinisherFamily::kFin2250, kP16K, 0), 1);
}

TEST_F(FinisherPapersTest, ShortEdgeAndLongPapers) {
    using F = FinisherFamily;
    const struct {
        F family;
        std::int32_t paper;
        // The answer is inverted against the function's name: 0 means the paper is on the list.
        // Fin2250 gives 0 for A4 and 1 for A3.
        int notOnShortEdgeList;
    } shortEdge[] = {
        {F::kFin2250, kA4, 0},    {F::kFin2250, kA5, 0},   {F::kFin2250, kStatement, 0},
        {F::kFin2250, kA3, 1},    {F::kFin2250, kB4, 1},   {F::kFinMF, kLetter, 0},
        {F::kFin50, kTabloid, 1}, {F::kFin50FIN2, kA3, 1}, {F::kFIN3, kLegal, 0},
        {F::kFIN4, kB4, 0},       {F::kFIN4, kA5, 1},      {F::kFIN4, 517, 0},
        {F::kFin2250, 517, 1},    {F::kFin1000, kA3, 0},   {F::kFinTalon, kA3, 0},
        {F::kFinBF11, kA3, 0},    {F::kFinType14, kA3, 0},
    };
    for (const auto& c : shortEdge) {
        EXPECT_EQ(IsShortEdgePunchPaper(context_, c.family, c.paper), c.notOnShortEdgeList)
            << static_cast<int>(c.family) << " paper " << c.paper;
    }
    // A braced list in a range-for must deduce a single element type, so the bare numbers are
    // spelled as std::int32_t to match the constants on any platform.
    for (std::int32_t paper : {kA3, kB4, kLegal, kTabloid, std::int32_t{514}, std::int32_t{513}, kFolio,
                               std::int32_t{517}, std::int32_t{512}}) {
        EXPECT_EQ(IsLongPaper(context_, paper), 1) << paper;
    }
    // Zero and a negative number are no papers at all and still answer 0, as ordinary short sizes
    // do.
    for (std::int32_t paper : {kA4, kLetter, kA5, kB5, kStatement, std::int32_t{0}, std::int32_t{-1}}) {
        EXPECT_EQ(IsLongPaper(context_, paper), 0) << paper;
    }
    EXPECT_EQ(IsLongPaper(nullptr, kA3), 0);
}
