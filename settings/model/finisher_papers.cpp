// The paper lists of the finisher families and their lookups.
#include "settings/model/finisher_papers.h"

#include "settings/core/field_readers.h"

#include <array>
#include <cstddef>

namespace {

// Three yes/no lookups over constant paper lists: whether a family takes a paper, whether a paper
// is absent from a family's short-edge list, and whether it counts as long. IsFinisherPaper asks
// OnFamilyList first and tries the extra sizes only when that answers 0; the other two go straight
// to OnList. A null context ends each of them with 0 before a list or an option is read.
constexpr std::int16_t kPaperStatement = 6;
constexpr std::int16_t kPaperA5 = 11;
constexpr std::int16_t kPaperP16K = 93;
constexpr std::int16_t kPaper517 = 517;
// The model kind on which FinType14 and FinTalon do not take 517 and 93.
constexpr std::uint32_t kModelKindWithoutWideSizes = 146;

// Zero-terminated lists of signed 16-bit paper codes, in the order they are searched.
template <std::size_t N> using PaperList = std::array<std::int16_t, N>;

// Six families share this list through OnFamilyList, so an edit here reaches all of them. The size
// counts the terminating 0: 13 papers make PaperList<14>.
constexpr PaperList<14> kFin2250Papers = {8, 9, 12, 13, 1, 5, 3, 514, 513, 14, 7, 517, 93, 0};
constexpr PaperList<8> kFinBF11Papers = {8, 9, 12, 1, 5, 3, 14, 0};
constexpr PaperList<12> kFinType14Papers = {8, 9, 12, 13, 1, 5, 3, 14, 517, 93, 7, 0};
constexpr PaperList<15> kFinTalonPapers = {8, 9, 12, 13, 1, 5, 3, 514, 513, 14, 517, 93, 7, 512, 0};
constexpr PaperList<8> kFIN4Papers = {8, 9, 12, 13, 1, 5, 3, 0};
// Absence from this list is what makes IsShortEdgePunchPaper answer 1: A3 (8) gives 1, A4 (9)
// gives 0.
constexpr PaperList<12> kShortEdgePapers = {9, 11, 13, 5, 1, 6, 514, 513, 14, 7, 93, 0};
constexpr PaperList<12> kFIN4ShortEdgePapers = {9, 12, 13, 1, 5, 514, 513, 14, 7, 517, 93, 0};
constexpr PaperList<10> kLongPapers = {8, 12, 5, 3, 514, 513, 14, 517, 512, 0};

// 1 when the paper (compared as a signed 16-bit code) is on the list before its terminating 0.
template <std::size_t N> int OnList(const PaperList<N>& list, std::int32_t paper) {
    // Only the low 16 bits count, so 65545 is looked up as 9.
    const auto code = static_cast<std::int16_t>(paper);
    for (std::int16_t entry : list) {
        // Testing the terminator before the match keeps a paper code of 0 from being found.
        if (entry == 0) {
            return 0;
        }
        if (entry == code) {
            return 1;
        }
    }
    return 0;
}

// The group test that admits Statement as an extra size of a family; null for a family without.
using GroupTest = int (*)(const SettingsContext*);
// IsFinisherPaper also reads a null result as "no extra sizes", so it rules out A5 as well as
// Statement.
GroupTest StatementGroupOf(FinisherFamily family) {
    switch (family) {
    case FinisherFamily::kFin2250:
        return HasFin2000Group;
    case FinisherFamily::kFinMF:
        return HasFinMFGroup;
    case FinisherFamily::kFin50:
        return HasFIN2Group;
    case FinisherFamily::kFin50FIN2:
        return HasFin50FIN2Group;
    case FinisherFamily::kFIN3:
        return HasFIN3Group;
    case FinisherFamily::kFIN4:
        return HasFIN4Group;
    case FinisherFamily::kFin1000:
    case FinisherFamily::kFinBF11:
    case FinisherFamily::kFinType14:
    case FinisherFamily::kFinTalon:
        return nullptr;
    }
    return nullptr;
}

// The family's own list (without the extra sizes); -1 for a family out of range.
int OnFamilyList(const SettingsContext* context, FinisherFamily family, std::int32_t paper) {
    const auto code = static_cast<std::int16_t>(paper);
    const bool narrowModel = GetModelKindNumber(context) == kModelKindWithoutWideSizes;
    switch (family) {
    case FinisherFamily::kFin2250:
    case FinisherFamily::kFin1000:
    case FinisherFamily::kFinMF:
    case FinisherFamily::kFin50:
    case FinisherFamily::kFin50FIN2:
    case FinisherFamily::kFIN3:
        return OnList(kFin2250Papers, paper);
    case FinisherFamily::kFinBF11:
        return OnList(kFinBF11Papers, paper);
    case FinisherFamily::kFinType14:
        // On model kind 146 paper 517 answers 0 here although the list holds it; on other kinds
        // the list decides and gives 1.
        return narrowModel && (code == kPaper517 || code == kPaperP16K) ? 0 : OnList(kFinType14Papers, paper);
    case FinisherFamily::kFinTalon:
        return narrowModel && (code == kPaper517 || code == kPaperP16K) ? 0 : OnList(kFinTalonPapers, paper);
    case FinisherFamily::kFIN4:
        return OnList(kFIN4Papers, paper);
    }
    // -1 differs from 0 so that IsFinisherPaper stops at once instead of trying the extra sizes.
    return -1;
}

} // namespace

int IsFinisherPaper(const SettingsContext* context, FinisherFamily family, std::int32_t paper,
                    int withExtras) {
    if (!context) {
        return 0;
    }
    const int listed = OnFamilyList(context, family, paper);
    if (listed != 0) {
        return listed > 0 ? 1 : 0;
    }
    GroupTest statementGroup = StatementGroupOf(family);
    if (!withExtras || !statementGroup) {
        return 0;
    }
    const auto code = static_cast<std::int16_t>(paper);
    // A5 needs no option, while Statement below depends on the group test. FIN4 has a group test
    // but no A5, hence the exclusion.
    if (code == kPaperA5 && family != FinisherFamily::kFIN4) {
        return 1;
    }
    return code == kPaperStatement && statementGroup(context) ? 1 : 0;
}

int IsShortEdgePunchPaper(const SettingsContext* context, FinisherFamily family, std::int32_t paper) {
    if (!context) {
        return 0;
    }
    switch (family) {
    case FinisherFamily::kFin2250:
    case FinisherFamily::kFinMF:
    case FinisherFamily::kFin50:
    case FinisherFamily::kFin50FIN2:
    case FinisherFamily::kFIN3:
        return OnList(kShortEdgePapers, paper) ? 0 : 1;
    case FinisherFamily::kFIN4:
        // A code on no list, even 0, also answers 1. PunchTypeSupport therefore checks
        // IsFinisherPaper before it relies on this result.
        return OnList(kFIN4ShortEdgePapers, paper) ? 0 : 1;
    case FinisherFamily::kFin1000:
    case FinisherFamily::kFinBF11:
    case FinisherFamily::kFinType14:
    case FinisherFamily::kFinTalon:
        return 0;
    }
    return 0;
}

int IsLongPaper(const SettingsContext* context, std::int32_t paper) {
    return context && OnList(kLongPapers, paper) ? 1 : 0;
}
