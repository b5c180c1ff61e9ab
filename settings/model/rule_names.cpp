// The process-wide rule-name lists, rule references, and the number readers of the rule language.
#include "settings/core/environment.h"
#include "settings/model/rule_internal.h"

#include <cstring>
#include "settings/model/xxh3.h"

namespace {

struct RuleName {
    RuleName* next;
    RuleName* sameBucket; // the next indexed name of its bucket
    char* name;
    std::int16_t number;
};

constexpr int kRuleNameLists = 6;

// One list per kind, with its last entry so that declarations append in constant time, and an
// index over it: chained buckets (a power of two of them) that hold the first declaration of
// each name, so that a lookup answers what a walk of the list from its start would, without the
// walk. The index is rebuilt twice as large when the names outnumber its buckets; when no
// memory is left for it, a larger list keeps the smaller index, and a list without one is
// walked. Parses never overlap in a process (they run under the global mutex), so the lists
// need no lock.
struct RuleNameList {
    RuleName* first;
    RuleName* last;
    std::uint32_t count;
    RuleName** buckets;
    std::uint32_t bucketCount;
};
RuleNameList g_names[kRuleNameLists];

constexpr std::uint32_t kFirstBuckets = 64;
constexpr std::uint32_t kMostBuckets = 1u << 20;

RuleName** BucketOf(const RuleNameList& list, const char* name) {
    std::uint64_t hash = Xxh3Of(name, std::strlen(name));
    return &list.buckets[hash & (list.bucketCount - 1)];
}

RuleName* FindIndexed(const RuleNameList& list, const char* name) {
    for (RuleName* entry = *BucketOf(list, name); entry; entry = entry->sameBucket) {
        if (std::strcmp(entry->name, name) == 0) {
            return entry;
        }
    }
    return nullptr;
}

// Indexes an entry of the list unless an earlier declaration of its name is indexed.
void IndexName(RuleNameList& list, RuleName* entry) {
    if (FindIndexed(list, entry->name)) {
        return;
    }
    RuleName** bucket = BucketOf(list, entry->name);
    entry->sameBucket = *bucket;
    *bucket = entry;
}

// Replaces the index by one of bucketCount buckets over the whole list, in declaration order;
// false (the old index kept) when there is no memory for it.
bool RebuildIndex(RuleNameList& list, std::uint32_t bucketCount) {
    auto** buckets = static_cast<RuleName**>(AllocZeroed(bucketCount * sizeof(RuleName*)));
    if (!buckets) {
        return false;
    }
    FreeGlobal(list.buckets);
    list.buckets = buckets;
    list.bucketCount = bucketCount;
    for (RuleName* entry = list.first; entry; entry = entry->next) {
        entry->sameBucket = nullptr;
        IndexName(list, entry);
    }
    return true;
}

struct ReferencePrefix {
    const char* prefix;
    std::uint32_t tag;
};

const ReferencePrefix kReferencePrefixes[] = {
#include "tables/rule_reference_prefixes.inc"
};
static_assert(sizeof kReferencePrefixes / sizeof kReferencePrefixes[0] == 7);

// The name list of a reference kind tag, -1 for none.
int NameListOfTag(std::uint32_t tag) {
    switch (tag) {
    case kRefJudge:
        return kNamesJudge;
    case kRefItem:
        return kNamesItem;
    case kRefAction:
        return kNamesAction;
    case kRefTransact:
        return kNamesTransact;
    case kRefAlertAction:
        return kNamesAlertAction;
    case kRefAlert:
        return kNamesAlert;
    default:
        return -1;
    }
}

bool IsBlankOrEquals(char c) {
    return c == '=' || IsBlankChar(static_cast<unsigned char>(c));
}

} // namespace

void RuleNamesReset() {
    RuleNamesFree();
}

void RuleNamesFree() {
    for (RuleNameList& list : g_names) {
        for (RuleName* entry = list.first; entry;) {
            RuleName* next = entry->next;
            FreeGlobal(entry->name);
            FreeGlobal(entry);
            entry = next;
        }
        FreeGlobal(list.buckets);
        list = {};
    }
}

int RuleNameAdd(const char* name, std::int16_t number, int kind) {
    if (!name || !*name || kind < 0 || kind >= kRuleNameLists) {
        return 0;
    }
    std::size_t length = std::strlen(name);
    auto* entry = static_cast<RuleName*>(RuleAlloc(sizeof(RuleName)));
    char* copy = static_cast<char*>(RuleAlloc(length + 1));
    if (!entry || !copy) {
        FreeGlobal(entry);
        FreeGlobal(copy);
        return kDescNoMemory;
    }
    std::memcpy(copy, name, length);
    entry->name = copy;
    entry->number = number;
    RuleNameList& list = g_names[kind];
    if (list.last) {
        list.last->next = entry;
    } else {
        list.first = entry;
    }
    list.last = entry;
    ++list.count;
    bool grow = list.count > list.bucketCount && list.bucketCount < kMostBuckets;
    if (!grow || !RebuildIndex(list, list.bucketCount ? 2 * list.bucketCount : kFirstBuckets)) {
        if (list.buckets) {
            IndexName(list, entry);
        }
    }
    return 0;
}

std::int16_t RuleNameLookup(const char* name, int kind) {
    if (!name || kind < 0 || kind >= kRuleNameLists) {
        return 0;
    }
    const RuleNameList& list = g_names[kind];
    if (list.buckets) {
        const RuleName* entry = FindIndexed(list, name);
        return entry ? entry->number : 0;
    }
    for (const RuleName* entry = list.first; entry; entry = entry->next) {
        if (std::strcmp(entry->name, name) == 0) {
            return entry->number;
        }
    }
    return 0;
}

std::uint32_t RuleParseRef(const char* word) {
    if (!word) {
        return 0;
    }
    for (const ReferencePrefix& row : kReferencePrefixes) {
        if (word[0] == row.prefix[0] && std::strncmp(word, row.prefix, std::strlen(row.prefix)) == 0) {
            // The tag keeps the upper half; only the low 16 bits of the number count.
            return row.tag | (static_cast<std::uint32_t>(ParseDecimal(word)) & 0xFFFFu);
        }
    }
    return kRefName;
}

std::uint64_t RuleReferenceFor(const char* word, std::uint32_t kindTag) {
    std::uint32_t reference = RuleParseRef(word);
    std::uint32_t tag = reference & 0xFFFF0000u;
    if (tag == kindTag && NameListOfTag(kindTag) >= 0) {
        return reference;
    }
    if (tag == kRefName) {
        int list = NameListOfTag(kindTag);
        return list < 0 ? 0 : static_cast<std::uint16_t>(RuleNameLookup(word, list));
    }
    return 0;
}

std::int32_t ParseDecimal(const char* text) {
    if (!text) {
        return 0;
    }
    // Unsigned arithmetic: a number of more digits than 32 bits hold wraps instead of overflowing.
    std::uint32_t number = 0;
    bool negative = false;
    for (; *text && !IsBlankOrEquals(*text); ++text) {
        if (*text >= '0' && *text <= '9') {
            number = number * 10u + static_cast<std::uint32_t>(*text - '0');
        } else if (*text == '-') {
            negative = true;
        }
    }
    return static_cast<std::int32_t>(negative ? 0u - number : number);
}

bool IsDecimalText(const char* text) {
    if (!text) {
        return false;
    }
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

const char* TextAfterEquals(const char* text) {
    if (!text) {
        return nullptr;
    }
    const char* equals = std::strchr(text, '=');
    return equals ? equals + 1 : nullptr;
}

const char* BufferText(const TextBuffer* buffer) {
    return buffer && buffer->bytes ? buffer->bytes : "";
}

std::int16_t DeclareStatementNumber(DescParseContext* parse, DescStatement* statement, int kind) {
    if (!statement) {
        return 0;
    }
    const char* qualifier = BufferText(&statement->qualifier1);
    auto number = static_cast<std::int16_t>(ParseDecimal(qualifier));
    if (number == 0) {
        return 0;
    }
    const char* name = TextAfterEquals(qualifier);
    if (name && RuleNameAdd(name, number, kind) != 0) {
        if (parse) {
            parse->outOfMemory = true;
        }
        return 0;
    }
    return number;
}
