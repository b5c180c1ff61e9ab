// Fuzz entry point of the compiled-model reader: any bytes are taken as a cache file's block (its
// total and stamp made to fit, so that the structure is what gets explored). A block that is
// accepted and relocated is walked; every address met must lie inside it.
#include "settings/core/environment.h"
#include "settings/model/desc_internal.h"
#include "settings/model/image_internal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Follows the records reachable from a block's header. The list methods pass a record's range to
// In before they read its fields, so a bad link ends in an abort, not a stray read. lo is the
// block's first byte, hi is one past its last, and steps is one budget shared by the whole walk.
struct Walk {
    const BYTE* lo;
    const BYTE* hi;
    long steps;

    // Aborts (a finding) when [p, p + bytes) leaves the block or a walk does not end.
    void In(const void* p, std::size_t bytes) {
        auto* b = static_cast<const BYTE*>(p);
        // The size is compared with the bytes left, not added to the pointer, so a huge size
        // cannot wrap. With 6 bytes left, a request for 8 aborts. The order matters: hi - b is
        // only formed once b is known to lie between lo and hi. The step limit turns a list that
        // links back to itself into an abort instead of a hang.
        if (b < lo || b > hi || bytes > static_cast<std::size_t>(hi - b) || ++steps > 10000000) {
            std::abort();
        }
    }
    void Text(const char* s) {
        if (s) {
            In(s, 1);
            // The search stops at hi, so a text without a terminator inside the block aborts. In
            // has already shown that s lies before hi.
            if (!std::memchr(s, 0, static_cast<std::size_t>(hi - reinterpret_cast<const BYTE*>(s)))) {
                std::abort();
            }
        }
    }
    void Judge(std::uint64_t address) {
        // Address 0 means no judge. The cells carry no count: only the end operator stops the
        // loop, and an array without one runs on until In aborts at hi.
        for (auto* c = reinterpret_cast<const JudgeCell*>(address); c; ++c) {
            In(c, sizeof *c);
            if (c->kind == kCellOperator && c->value == kOpEnd) {
                return;
            }
        }
    }
    void List(int kind, std::uint64_t address) {
        // Record sizes in bytes, indexed by kind, so kind must be 0 to 4. The words read below
        // stay inside them: for kind 4, w[3] covers bytes 24 to 31 of 32.
        static constexpr std::size_t kSizes[] = {40, 24, 24, 32, 32};
        for (auto* r = reinterpret_cast<const RuleRecordLink*>(address); r; r = r->next) {
            In(r, kSizes[kind]);
            auto* w = reinterpret_cast<const std::uint64_t*>(r);
            if (kind == 0) {
                Judge(w[1]), Judge(w[2]), Judge(w[3]);
            } else if (kind == 2) {
                // Nested lists always have a lower kind (4 holds 3, 3 holds 2, 2 holds 1), so this
                // recursion is at most four calls deep.
                Judge(w[1]), List(1, w[2]);
            } else if (kind == 3) {
                List(2, w[2]);
            } else if (kind == 4) {
                Judge(w[1]), List(3, w[3]);
            }
        }
    }
    void Block(const CommandBlock* block) {
        if (!block) {
            return;
        }
        In(block, sizeof *block);
        Judge(block->judge);
        for (const CommandElement* list : {block->first, block->second}) {
            for (const CommandElement* e = list; e; e = e->next) {
                // Elements differ in length by kind. The first 16 bytes are checked before kind is
                // read, then the longer range that the kind needs.
                In(e, 16);
                if (e->kind == kElementCommandString) {
                    In(e, 32);
                    if (e->extra) {
                        In(reinterpret_cast<const void*>(e->extra), e->payload.stringNumber);
                    }
                } else if (e->kind == kElementBlock) {
                    In(e, 24);
                    Block(e->payload.block);
                }
            }
        }
    }
    void Options(const UiEntry* e) {
        switch (UiRecordKindOf(e->typeWord)) {
        case UiRecordKind::OptionList:
            for (auto* o = static_cast<const UiOption*>(e->options); o; o = o->next) {
                In(o, UiOptionSize(e->typeWord));
                Text(o->invocation);
                UiOptionLayout layout = UiOptionLayoutOf(e->typeWord);
                if (layout == UiOptionLayout::Page) {
                    for (auto* p = static_cast<const PageValueRecord*>(o->list1); p; p = p->next) {
                        In(p, sizeof *p);
                    }
                } else if (layout == UiOptionLayout::Slot && o->list1) {
                    // Two bytes per unit of the count: a count of 5 needs 10 bytes.
                    In(o->list1, 2 * static_cast<std::size_t>(o->widthOrCount));
                } else if (layout == UiOptionLayout::Font) {
                    for (void* names : {o->list1, o->list2}) {
                        for (int i = 0; names && i < o->widthOrCount; ++i) {
                            // The pointer's own slot is checked before the text it points to.
                            In(static_cast<char* const*>(names) + i, 8);
                            Text(static_cast<char* const*>(names)[i]);
                        }
                    }
                }
            }
            return;
        case UiRecordKind::Boolean:
            In(e->options, sizeof(BooleanValueRecord));
            Text(static_cast<const BooleanValueRecord*>(e->options)->trueText);
            Text(static_cast<const BooleanValueRecord*>(e->options)->falseText);
            return;
        case UiRecordKind::Numeric:
        case UiRecordKind::String:
            In(e->options, 8);
            return;
        case UiRecordKind::None:
            // Model calls this only for entries with options, so a type word that allows none is a
            // finding here.
            std::abort();
        }
    }
    void Model(const ModelDescription* model) {
        const ModelDescHeader& h = model->header;
        for (const UiEntry* e = h.entries; e; e = e->next) {
            In(e, sizeof *e);
            if (e->optionCommand) {
                In(e->optionCommand, sizeof(OptionCommandPair));
                Text(e->optionCommand->prefix);
                Text(e->optionCommand->suffix);
            }
            if (e->options) {
                Options(e);
            }
        }
        for (const ExclusiveRecord* x = h.exclusives; x; x = x->next) {
            In(x, sizeof *x);
            Judge(x->disabledJudge), Judge(x->hiddenJudge), Judge(x->lastJudge);
            List(0, x->itemList), List(4, x->alertList), List(2, x->transactList),
                List(2, x->secondTransactList);
        }
        for (const CommandBlock* group : h.commandGroups) {
            Block(group);
        }
        for (FontIdEntry* const* list : {h.deviceFonts, h.fontCartridges}) {
            std::int32_t count = list == h.deviceFonts ? h.deviceFontCount : h.fontCartridgeCount;
            for (std::int32_t i = 0; list && i < count && list[i]; ++i) {
                In(list + i, 8);
                In(list[i], sizeof(FontIdEntry));
                Text(list[i]->name);
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Rounds down to a multiple of 8: an input of 1003 bytes gives a block of 1000, and the last 3
    // are ignored.
    std::size_t total = size & ~std::size_t{7};
    // The lower bound leaves room for the header and the stamp written below. The upper one, 4
    // MiB, also keeps the casts to 32 bits lossless.
    if (total < kModelHeaderSize + sizeof(ModelImageStamp) || total > (1u << 22)) {
        return 0;
    }
    auto* block = static_cast<ModelDescription*>(AllocZeroed(static_cast<std::uint32_t>(total)));
    if (!block) {
        return 0;
    }
    std::memcpy(block, data, total);
    // Set after the copy, which would otherwise overwrite these fields with input bytes.
    block->header.totalSize = static_cast<std::uint32_t>(total);
    ModelImageStamp* stamp = ImageStampOf(block, static_cast<std::uint32_t>(total));
    stamp->magic = kModelImageMagic;
    stamp->format = kModelImageFormat;
    // A refused block is not walked, only freed: Walk uses the stored fields as real addresses,
    // which they are only after relocation succeeds.
    if (DescRelocate(block, static_cast<std::uint32_t>(total))) {
        Walk walk{reinterpret_cast<const BYTE*>(block), reinterpret_cast<const BYTE*>(block) + total, 0};
        walk.Model(block);
    }
    FreeGlobal(block);
    return 0;
}
