// Allocation and release of the records that the rule and command statements build.
#include "settings/core/environment.h"
#include "settings/model/rule_internal.h"

#include <atomic>
#include <cstdint>

namespace {
// Allocations left before RuleAlloc fails (tests only); negative lets every one through.
std::atomic<int> g_allocationsLeft{-1};
} // namespace

void* RuleAlloc(std::size_t bytes) {
    // The size is passed on in 32 bits: without the upper check, a request of 2^32 + 8 bytes would
    // be cut to 8 and still succeed.
    if (bytes == 0 || bytes > UINT32_MAX) {
        return nullptr;
    }
    int left = g_allocationsLeft.load();
    if (left == 0) {
        return nullptr;
    }
    // Set to 2, the count goes to 1, then 0, and stays there, so later calls keep failing.
    if (left > 0) {
        g_allocationsLeft.store(left - 1);
    }
    return AllocZeroed(static_cast<std::uint32_t>(bytes));
}

void SetRuleAllocFailureForTests(int successes) {
    g_allocationsLeft.store(successes < 0 ? -1 : successes);
}

void FreeJudgeRecords(JudgeRecord* first) {
    while (first) {
        JudgeRecord* next = first->next;
        FreeGlobal(first->program);
        FreeGlobal(first);
        first = next;
    }
}

void FreeRuleLists(RuleList* first) {
    while (first) {
        RuleList* next = first->next;
        // One loop serves every record kind because each begins with its link; the references
        // inside are tags and numbers, not owned blocks.
        for (RuleRecordLink* record = first->first; record;) {
            RuleRecordLink* following = record->next;
            FreeGlobal(record);
            record = following;
        }
        FreeGlobal(first);
        first = next;
    }
}

// The caller must clear its own head and tail pointers afterwards, as OnExclusive does.
void FreeExclusiveRecords(ExclusiveRecord* first) {
    while (first) {
        ExclusiveRecord* next = first->next;
        FreeGlobal(first);
        first = next;
    }
}

void FreeCommandStrings(CommandStringRecord* first) {
    while (first) {
        CommandStringRecord* next = first->next;
        FreeGlobal(first->text);
        FreeGlobal(first);
        first = next;
    }
}

void FreeOptionCommand(OptionCommandPair* pair) {
    // Null must be turned away here, since the texts are read through the pair before it is
    // released.
    if (!pair) {
        return;
    }
    FreeGlobal(pair->prefix);
    FreeGlobal(pair->suffix);
    FreeGlobal(pair);
}
