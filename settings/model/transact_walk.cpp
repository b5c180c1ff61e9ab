// The transact walk that runs only the steps a change can reach (transact_walk.h).
#include "settings/model/transact_walk.h"

#include "settings/core/context_policy.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/model/computed_fields.h"
#include "settings/model/computed_internal.h"
#include "settings/model/rule_eval.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

namespace {

// The bytes of the image's private header that give the areas' bases: the places of the fields
// move with them.
constexpr std::uint32_t kAreaBasesOffset = kPublicDevmodeSize + kPrivArea1Base;
constexpr std::uint32_t kAreaBasesBytes = 6;

using Bits = std::vector<std::uint64_t>;

void SetBit(Bits& bits, std::uint32_t i) {
    bits[i >> 6] |= std::uint64_t{1} << (i & 63);
}

bool HasBit(const std::uint64_t* bits, std::size_t i) {
    return ((bits[i >> 6] >> (i & 63)) & 1) != 0;
}

// The bit of a field read record that stands for reads it cannot name.
constexpr std::size_t kUnknownReads = kFieldCount;

// A read record of that bit alone.
constexpr std::array<std::uint64_t, kFieldReadWords> kUnknownRecord = [] {
    std::array<std::uint64_t, kFieldReadWords> rows{};
    rows[kUnknownReads >> 6] = std::uint64_t{1} << (kUnknownReads & 63);
    return rows;
}();

} // namespace

// One context's walk state; what it holds is described with the layout it was taken for.
struct TransactWalkState {
    // What the places and the step index were taken for.
    const ModelDescription* model = nullptr;
    const TransactWalkIndex* index = nullptr;
    const FieldDictionary* dictionary = nullptr;
    const FieldDescriptor* rows = nullptr;
    std::uint32_t imageSize = 0;
    BYTE areaBases[kAreaBasesBytes] = {};
    // The context's rules make an action on the built-in function field a notice.
    bool noticeRules = false;
    bool valid = false;
    // Every walk runs every step without looking at what changed (tests).
    bool full = false;
    // The image and the written fields' change states as the last walk left them (and as far as
    // the walk in progress has looked).
    BYTE baseline[sizeof(SettingsImage)] = {};
    std::vector<std::uint8_t> changeStates; // per tracked field
    // The rows whose change state was written since the copy was compared (UiState::
    // rowFlagsWritten points here while the state lives; the bit of row kFieldCount: look at
    // every row), and per row the written fields that it holds, [rowWrittenStart[r],
    // rowWrittenStart[r + 1]) of rowWrittenFields.
    std::uint64_t rowFlagsWritten[kFieldReadWords] = {};
    std::vector<std::uint32_t> rowWrittenStart;
    std::vector<std::uint32_t> rowWrittenFields;
    // The steps still to run again (bit per step), the steps that run at every walk, and per step
    // 1 when its changes are looked for in the whole image (the index's opaque steps, and the
    // notice steps under the rules that make them notices).
    Bits dirty;
    Bits always;
    std::vector<std::uint8_t> opaque;
    // Per tracked field: its descriptor (null when not in the dictionary) and its place.
    std::vector<FieldDescriptor*> descriptors;
    std::vector<std::uint32_t> placeBegin;
    std::vector<std::uint32_t> placeEnd;
    // Per image byte: the tracked fields whose places cover it, [byteStart[b], byteStart[b + 1]).
    std::vector<std::uint32_t> byteStart;
    std::vector<std::uint32_t> byteFields;
    // The image bytes that some tracked field covers, as ascending runs [begin, end) that may take
    // in short gaps between fields: the other bytes concern no step and are not compared.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    // The pass of marking that last marked each tracked field's steps (so that a field whose bytes
    // differ in several places is marked once a pass).
    std::vector<std::uint32_t> markedIn;
    std::uint32_t markPass = 0;
    // The context of the walk in progress, whose image the marks compare with the copy.
    const SettingsContext* context = nullptr;
    // The steps whose computed fields may hold another value: one of the computed fields' inputs
    // changed since they were last looked at.
    Bits maybe;
    // Per tracked field: its row in the context's dictionary (-1 when it has none).
    std::vector<std::int32_t> fieldRows;
    // Per computed slot: the steps that test it, and the rows of the fields read to compute the
    // value they last saw (kFieldReadWords words each): a change of another input leaves the
    // value as it was. A slot not yet computed holds the unknown bit.
    std::vector<std::uint64_t> slotSteps;
    std::vector<std::uint64_t> slotReads;
    // The same reads by row: per row (and the unknown bit's row) the computed slots whose
    // slotReads hold it, slotWords words each, so that a changed field finds the slots it feeds
    // without a look at every slot.
    std::vector<std::uint64_t> rowSlots;
    std::size_t slotWords = 0;
    // Per computed field id: its slot, -1 for none.
    std::int16_t slotOfId[kLastComputedField - kFirstComputedField + 1] = {};
    // The steps that test a computed field, and those that test one without a read list.
    Bits computedReaders;
    Bits everyWriteReaders;
    bool anyEveryWrite = false;
    // The computed slots without a read list.
    std::vector<std::uint32_t> everyWriteSlots;
    // Per computed slot of the index: the value the steps that test it last saw (valid while
    // known), and whether an input changed since it was computed.
    std::vector<std::int32_t> computedSeen;
    std::vector<std::uint8_t> computedKnown;
    std::vector<std::uint8_t> computedPending;
    // The computed fields' values kept within the walk in progress: a value is kept while its
    // stamp equals computedStamp (0: no walk keeps values).
    std::uint32_t computedStamp = 0;
    std::uint32_t nextStamp = 0;
    std::int32_t computedValues[kLastComputedField - kFirstComputedField + 1] = {};
    std::uint32_t computedStamps[kLastComputedField - kFirstComputedField + 1] = {};
    // Per computed slot: the rows read to compute its kept value.
    std::vector<std::uint64_t> keptReads;
    // The computed field ids (less kFirstComputedField) whose values are kept now: those whose
    // reads are named (with the union of the rows they read), and the others, which any write
    // concerns.
    std::uint8_t keptNamed[kLastComputedField - kFirstComputedField + 1] = {};
    std::uint32_t keptNamedCount = 0;
    std::uint8_t keptOther[kLastComputedField - kFirstComputedField + 1] = {};
    std::uint32_t keptOtherCount = 0;
    std::uint64_t keptNamedReads[kFieldReadWords] = {};
    // The inputs of the paper judgements, kept the same way, and the rows read to take them.
    PaperInputs paperInputs = {};
    std::uint32_t paperInputsStamp = 0;
    std::uint64_t paperInputsReads[kFieldReadWords] = {};
};

namespace {

std::uint8_t ChangeStateOf(const FieldDescriptor* d) {
    return d ? static_cast<std::uint8_t>(d->flags & kFieldChangeMask) : 0;
}

bool NoticeRules(const SettingsContext* context) {
    return ContextPolicyOf(context).constraintRules.builtInFuncAsNotice;
}

bool SameLayout(const TransactWalkState& state, const SettingsContext* context,
                const TransactWalkIndex& index) {
    return state.valid && state.model == context->model && state.index == &index &&
           state.dictionary == context->dictionary && state.rows == context->dictionary->rows &&
           state.noticeRules == NoticeRules(context) && state.imageSize == GetSettingsImageSize() &&
           std::memcmp(state.areaBases, context->image->bytes + kAreaBasesOffset, kAreaBasesBytes) == 0;
}

// The reads of the value that the steps testing computed slot c see now (kFieldReadWords words),
// with the slot moved in the rows' lists to the rows it reads.
void SetSlotReads(TransactWalkState& state, std::size_t c, const std::uint64_t* reads) {
    std::uint64_t* held = state.slotReads.data() + c * kFieldReadWords;
    if (std::memcmp(held, reads, kFieldReadWords * sizeof(std::uint64_t)) == 0) {
        return;
    }
    const std::uint64_t slotBit = std::uint64_t{1} << (c & 63);
    for (std::size_t w = 0; w < kFieldReadWords; ++w) {
        for (std::uint64_t changed = held[w] ^ reads[w]; changed != 0; changed &= changed - 1) {
            const std::size_t row = (w << 6) + static_cast<std::size_t>(std::countr_zero(changed));
            state.rowSlots[row * state.slotWords + (c >> 6)] ^= slotBit;
        }
        held[w] = reads[w];
    }
}

// The places of the tracked fields in the context's image and the map from image bytes to them.
void TakeLayout(TransactWalkState& state, SettingsContext* context, const TransactWalkIndex& index) {
    const std::size_t fields = index.fields.size();
    const std::size_t steps = index.always.size();
    state.model = context->model;
    state.index = &index;
    state.dictionary = context->dictionary;
    state.rows = context->dictionary->rows;
    state.imageSize = GetSettingsImageSize();
    std::memcpy(state.areaBases, context->image->bytes + kAreaBasesOffset, kAreaBasesBytes);
    state.noticeRules = NoticeRules(context);
    // The walk that follows runs every step, from the image as it stands.
    std::memcpy(state.baseline, context->image->bytes, sizeof(SettingsImage));
    state.changeStates.assign(fields, 0);
    state.dirty.assign((steps + 63) / 64, 0);
    for (std::size_t i = 0; i < steps; ++i) {
        SetBit(state.dirty, static_cast<std::uint32_t>(i));
    }
    state.always.assign((steps + 63) / 64, 0);
    state.opaque.assign(steps, 0);
    for (std::size_t i = 0; i < steps; ++i) {
        const bool notice = state.noticeRules && index.notice[i];
        if (index.always[i] || notice) {
            SetBit(state.always, static_cast<std::uint32_t>(i));
        }
        state.opaque[i] = index.opaque[i] || notice ? 1 : 0;
    }
    state.descriptors.assign(fields, nullptr);
    state.fieldRows.assign(fields, -1);
    state.placeBegin.assign(fields, 0);
    state.placeEnd.assign(fields, 0);
    state.markedIn.assign(fields, 0);
    state.markPass = 0;
    state.maybe.assign((steps + 63) / 64, 0);
    state.computedReaders.assign((steps + 63) / 64, 0);
    state.everyWriteReaders.assign((steps + 63) / 64, 0);
    state.anyEveryWrite = false;
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::uint32_t k = index.stepComputedStart[i]; k < index.stepComputedStart[i + 1]; ++k) {
            SetBit(state.computedReaders, static_cast<std::uint32_t>(i));
            if (index.computedAfterEveryWrite[index.stepComputed[k]]) {
                SetBit(state.everyWriteReaders, static_cast<std::uint32_t>(i));
                state.anyEveryWrite = true;
            }
        }
    }
    state.maybe = state.computedReaders;
    const std::size_t slots = index.computedFields.size();
    state.everyWriteSlots.clear();
    for (std::size_t c = 0; c < slots; ++c) {
        if (index.computedAfterEveryWrite[c]) {
            state.everyWriteSlots.push_back(static_cast<std::uint32_t>(c));
        }
    }
    const std::size_t stepWords = (steps + 63) / 64;
    state.slotSteps.assign(slots * stepWords, 0);
    state.slotReads.assign(slots * kFieldReadWords, 0);
    state.slotWords = (slots + 63) / 64;
    state.rowSlots.assign(kFieldReadWords * 64 * state.slotWords, 0);
    state.keptReads.assign(slots * kFieldReadWords, 0);
    std::fill(std::begin(state.slotOfId), std::end(state.slotOfId), std::int16_t{-1});
    for (std::size_t c = 0; c < slots; ++c) {
        const std::uint32_t field = index.computedFields[c];
        for (std::uint32_t k = index.fieldStepStart[field]; k < index.fieldStepStart[field + 1]; ++k) {
            const std::uint32_t step = index.fieldSteps[k];
            state.slotSteps[c * stepWords + (step >> 6)] |= std::uint64_t{1} << (step & 63);
        }
        SetSlotReads(state, c, kUnknownRecord.data());
        state.slotOfId[index.fields[field] - kFirstComputedField] = static_cast<std::int16_t>(c);
    }
    state.computedSeen.assign(index.computedFields.size(), 0);
    state.computedKnown.assign(index.computedFields.size(), 0);
    state.computedPending.assign(index.computedFields.size(), 1);
    std::vector<std::uint32_t> count(sizeof(SettingsImage) + 1, 0);
    for (std::size_t f = 0; f < fields; ++f) {
        FieldDescriptor* d = FindField(context, FieldIdOf(index.fields[f]));
        state.descriptors[f] = d;
        if (d && d >= context->dictionary->rows &&
            d < context->dictionary->rows + context->dictionary->count &&
            context->dictionary->count <= kFieldCount) {
            state.fieldRows[f] = static_cast<std::int32_t>(d - context->dictionary->rows);
        }
        const BYTE* place = FieldAddressIn(context->image, d);
        if (!place) {
            continue;
        }
        const auto begin = static_cast<std::uint32_t>(place - context->image->bytes);
        const std::uint32_t end =
            std::min<std::uint32_t>(begin + std::max<std::uint32_t>(FieldSize(d), 1), sizeof(SettingsImage));
        state.placeBegin[f] = begin;
        state.placeEnd[f] = end;
        for (std::uint32_t b = begin; b < end; ++b) {
            ++count[b + 1];
        }
    }
    for (std::size_t b = 1; b < count.size(); ++b) {
        count[b] += count[b - 1];
    }
    // The written fields by row; the change states taken anew are compared in full once.
    state.rowWrittenStart.assign(kFieldCount + 1, 0);
    for (std::uint32_t f : index.writtenFields) {
        if (state.fieldRows[f] >= 0) {
            ++state.rowWrittenStart[static_cast<std::size_t>(state.fieldRows[f]) + 1];
        }
    }
    for (std::size_t r = 1; r < state.rowWrittenStart.size(); ++r) {
        state.rowWrittenStart[r] += state.rowWrittenStart[r - 1];
    }
    state.rowWrittenFields.assign(state.rowWrittenStart.back(), 0);
    {
        std::vector<std::uint32_t> next(state.rowWrittenStart.begin(), state.rowWrittenStart.end() - 1);
        for (std::uint32_t f : index.writtenFields) {
            if (state.fieldRows[f] >= 0) {
                state.rowWrittenFields[next[static_cast<std::size_t>(state.fieldRows[f])]++] = f;
            }
        }
    }
    state.rowFlagsWritten[kUnknownReads >> 6] |= std::uint64_t{1} << (kUnknownReads & 63);
    // Runs a few bytes apart are compared as one (the bytes between cover no field and mark
    // nothing): fewer and longer compares.
    constexpr std::uint32_t kRunGap = 48;
    state.runs.clear();
    for (std::uint32_t b = 0; b < sizeof(SettingsImage); ++b) {
        if (count[b + 1] == count[b]) {
            continue;
        }
        if (!state.runs.empty() && b - state.runs.back().second <= kRunGap) {
            state.runs.back().second = b + 1;
        } else {
            state.runs.emplace_back(b, b + 1);
        }
    }
    state.byteStart = count;
    state.byteFields.assign(count.back(), 0);
    for (std::size_t f = 0; f < fields; ++f) {
        for (std::uint32_t b = state.placeBegin[f]; b < state.placeEnd[f]; ++b) {
            state.byteFields[count[b]++] = static_cast<std::uint32_t>(f);
        }
    }
    for (std::uint32_t f : index.writtenFields) {
        state.changeStates[f] = ChangeStateOf(state.descriptors[f]);
    }
    state.valid = true;
}

// The option of a tracked field as a judge reads it (GetFieldOption), from the copy and from the
// image; both 0 when the field has no place.
void OptionsOf(const TransactWalkState& state, std::uint32_t field, std::uint32_t* before,
               std::uint32_t* after) {
    const FieldDescriptor* d = state.descriptors[field];
    const std::uint32_t begin = state.placeBegin[field];
    *before = 0;
    *after = 0;
    if (!d || state.placeEnd[field] == begin || !state.context->image) {
        return;
    }
    auto option = [&](const BYTE* bytes) {
        return static_cast<std::uint32_t>(
            static_cast<std::int32_t>(MapValueToOption(state.context, d, FieldValueAt(bytes + begin, d))));
    };
    *before = option(state.baseline);
    *after = option(state.context->image->bytes);
}

// A new pass of marking: each field's steps are marked once within it.
void StartMarkPass(TransactWalkState& state) {
    if (++state.markPass == 0) {
        std::fill(state.markedIn.begin(), state.markedIn.end(), 0);
        state.markPass = 1;
    }
}

void MarkStepsOfField(TransactWalkState& state, const TransactWalkIndex& index, std::uint32_t field) {
    if (state.markedIn[field] == state.markPass) {
        return;
    }
    state.markedIn[field] = state.markPass;
    // The field's option before and after, for the steps that only compare it with constants (the
    // copy holds the field's old bytes until the field has been marked): such a step is concerned
    // when one of its comparisons answers otherwise.
    bool optionsRead = false;
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    // The answer for the last list of comparisons looked at: the steps of a field often make the
    // same comparisons (one judge's test in the lists of many entries), which share a list.
    std::uint32_t lastList = 0;
    bool lastKnown = false;
    bool lastConcerned = false;
    for (std::uint32_t k = index.fieldStepStart[field]; k < index.fieldStepStart[field + 1]; ++k) {
        const std::uint32_t list = index.fieldStepConsts[k];
        const std::uint32_t* first = index.stepConsts.data() + index.constListStart[list];
        const std::uint32_t* last = index.stepConsts.data() + index.constListStart[list + 1];
        if (first != last) {
            if (!optionsRead) {
                OptionsOf(state, field, &before, &after);
                optionsRead = true;
            }
            if (before == after) {
                continue;
            }
            if (!lastKnown || list != lastList) {
                lastList = list;
                lastKnown = true;
                lastConcerned = !std::all_of(first, last, [&](std::uint32_t compare) {
                    return StepCompare::Holds(compare, before) == StepCompare::Holds(compare, after);
                });
            }
            if (!lastConcerned) {
                continue;
            }
        }
        SetBit(state.dirty, index.fieldSteps[k]);
    }
    if (index.feedsComputed[field]) {
        // The computed fields whose last computation read the field are asked again before a step
        // that tests one is run or passed.
        const std::int32_t row = state.fieldRows[field];
        const std::size_t stepWords = state.maybe.size();
        const std::size_t slots = state.computedPending.size();
        const std::uint64_t* ofRow =
            row >= 0 ? state.rowSlots.data() + static_cast<std::size_t>(row) * state.slotWords : nullptr;
        const std::uint64_t* ofUnknown = state.rowSlots.data() + kUnknownReads * state.slotWords;
        for (std::size_t w = 0; w < state.slotWords; ++w) {
            // A field without a row may be any read: every slot.
            std::uint64_t bits = ofRow ? ofRow[w] | ofUnknown[w] : ~std::uint64_t{0};
            for (; bits != 0; bits &= bits - 1) {
                const std::size_t c = (w << 6) + static_cast<std::size_t>(std::countr_zero(bits));
                if (c >= slots || state.computedPending[c]) {
                    continue;
                }
                state.computedPending[c] = 1;
                const std::uint64_t* stepsOfSlot = state.slotSteps.data() + c * stepWords;
                for (std::size_t s = 0; s < stepWords; ++s) {
                    state.maybe[s] |= stepsOfSlot[s];
                }
            }
        }
    }
}

// The computed fields without a read list, and the steps that test them, to be asked again: at a
// walk's start and after every step that ran.
void PendEveryWriteComputed(TransactWalkState& state) {
    if (!state.anyEveryWrite) {
        return;
    }
    for (std::uint32_t c : state.everyWriteSlots) {
        state.computedPending[c] = 1;
    }
    for (std::size_t w = 0; w < state.maybe.size(); ++w) {
        state.maybe[w] |= state.everyWriteReaders[w];
    }
}

// The computed fields that the step tests, asked again where an input changed: the steps that
// test one whose value is another than they last saw are marked (earlier ones for the next walk).
void ResolveComputedFields(TransactWalkState& state, const TransactWalkIndex& index, SettingsContext* context,
                           std::size_t step) {
    for (std::uint32_t k = index.stepComputedStart[step]; k < index.stepComputedStart[step + 1]; ++k) {
        const std::uint32_t c = index.stepComputed[k];
        if (!state.computedPending[c]) {
            continue;
        }
        state.computedPending[c] = 0;
        const std::uint32_t field = index.computedFields[c];
        const FieldId id = FieldIdOf(index.fields[field]);
        const std::int32_t value = ComputedFieldValue(context, id);
        // The reads of the value the steps see now: those kept with it.
        SetSlotReads(state, c, state.keptReads.data() + c * kFieldReadWords);
        if (state.computedKnown[c] && state.computedSeen[c] == value) {
            continue;
        }
        state.computedKnown[c] = 1;
        state.computedSeen[c] = value;
        for (std::uint32_t s = index.fieldStepStart[field]; s < index.fieldStepStart[field + 1]; ++s) {
            SetBit(state.dirty, index.fieldSteps[s]);
        }
    }
}

// The steps of the fields whose bytes differ from the copy, marked; the copy follows the image.
// Only the bytes of tracked fields are compared.
void MarkImageChanges(TransactWalkState& state, const TransactWalkIndex& index, const SettingsImage* image) {
    StartMarkPass(state);
    for (const auto& [begin, end] : state.runs) {
        if (std::memcmp(image->bytes + begin, state.baseline + begin, end - begin) == 0) {
            continue;
        }
        for (std::uint32_t b = begin; b < end; ++b) {
            if (image->bytes[b] != state.baseline[b]) {
                for (std::uint32_t k = state.byteStart[b]; k < state.byteStart[b + 1]; ++k) {
                    MarkStepsOfField(state, index, state.byteFields[k]);
                }
                state.baseline[b] = image->bytes[b];
            }
        }
    }
}

// The steps that write a field whose change state differs from the copy, marked (a step run again
// marks the fields it writes as changed). Only the fields of the rows whose change state was
// written since are compared, every written field after a bulk restore or a new layout.
void MarkChangeStateChanges(TransactWalkState& state, const TransactWalkIndex& index) {
    StartMarkPass(state);
    const auto compare = [&](std::uint32_t f) {
        const std::uint8_t now = ChangeStateOf(state.descriptors[f]);
        if (now != state.changeStates[f]) {
            state.changeStates[f] = now;
            MarkStepsOfField(state, index, f);
        }
    };
    if (HasBit(state.rowFlagsWritten, kUnknownReads)) {
        std::fill(std::begin(state.rowFlagsWritten), std::end(state.rowFlagsWritten), 0);
        for (std::uint32_t f : index.writtenFields) {
            compare(f);
        }
        return;
    }
    for (std::size_t w = 0; w < kFieldReadWords; ++w) {
        std::uint64_t bits = std::exchange(state.rowFlagsWritten[w], 0);
        while (bits != 0) {
            const std::size_t row = (w << 6) + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            for (std::uint32_t k = state.rowWrittenStart[row]; k < state.rowWrittenStart[row + 1]; ++k) {
                compare(state.rowWrittenFields[k]);
            }
        }
    }
}

// After a step whose changes are its written fields: the steps of those that changed, marked.
void MarkWrittenChanges(TransactWalkState& state, const TransactWalkIndex& index, const SettingsImage* image,
                        std::uint32_t step) {
    StartMarkPass(state);
    for (std::uint32_t k = index.writeStart[step]; k < index.writeStart[step + 1]; ++k) {
        const std::uint32_t f = index.writes[k];
        state.changeStates[f] = ChangeStateOf(state.descriptors[f]);
        const std::uint32_t begin = state.placeBegin[f];
        const std::uint32_t size = state.placeEnd[f] - begin;
        if (size != 0 && std::memcmp(image->bytes + begin, state.baseline + begin, size) != 0) {
            MarkStepsOfField(state, index, f);
            std::memcpy(state.baseline + begin, image->bytes + begin, size);
        }
    }
}

// The compiled judge of step i, null when the index has none.
const CompiledJudge* JudgeOfStep(const TransactWalkIndex& index, std::size_t i) {
    return i < index.judges.size() ? &index.judges[i] : nullptr;
}

// Runs a step of the walk; judge, when given, is the judge of its record compiled.
void RunStep(SettingsContext* context, const FieldNodeStep& step, const CompiledJudge* judge = nullptr) {
    if (step.record) {
        RunTransactRecord(step.record, context, judge);
        return;
    }
    if (!step.node) {
        // GetFieldNode writes a field to choose the entry.
        ForgetComputedValues(context);
    }
    if (const UiEntry* entry = step.node ? step.node : GetFieldNode(FieldIdOf(step.field), context)) {
        RunNodeTransacts(entry, context);
    }
}

// A stamp that no kept value carries; the stamps of the kept values start over when it wraps.
std::uint32_t FreshStamp(TransactWalkState& state) {
    if (++state.nextStamp == 0) {
        std::fill(std::begin(state.computedStamps), std::end(state.computedStamps), 0);
        state.paperInputsStamp = 0;
        state.nextStamp = 1;
    }
    return state.nextStamp;
}

// A new stamp for the values kept from here on: none of the values kept so far holds.
void StartKeeping(TransactWalkState& state) {
    state.computedStamp = FreshStamp(state);
    state.keptNamedCount = 0;
    state.keptOtherCount = 0;
    std::fill(std::begin(state.keptNamedReads), std::end(state.keptNamedReads), 0);
}

bool ReadsAnyRow(const std::uint64_t* reads, const FieldWriteLog& log) {
    if (HasBit(reads, kUnknownReads)) {
        return true;
    }
    for (int k = 0; k < log.count; ++k) {
        if (HasBit(reads, log.rows[k])) {
            return true;
        }
    }
    return false;
}

// The rows read to compute the kept value of a computed field (its id less kFirstComputedField);
// the unknown bit alone when they are not named.
const std::uint64_t* KeptReadsOf(const TransactWalkState& state, std::size_t i) {
    const std::int16_t slot = state.valid ? state.slotOfId[i] : std::int16_t{-1};
    const auto id = FieldIdOf(static_cast<std::uint16_t>(i + kFirstComputedField));
    return slot >= 0 && HasComputedFieldReads(id) ? state.keptReads.data() + slot * kFieldReadWords
                                                  : kUnknownRecord.data();
}

// The kept values (and paper inputs) whose computation read a row of the log, forgotten; the
// others hold, since a computed field reads nothing but the image's fields that its record names.
void ForgetReadersOfWrites(TransactWalkState& state, const FieldWriteLog& log) {
    if (state.computedStamp == 0) {
        return;
    }
    if (log.overflow) {
        StartKeeping(state);
        return;
    }
    for (std::uint32_t k = 0; k < state.keptOtherCount; ++k) {
        state.computedStamps[state.keptOther[k]] = 0;
    }
    state.keptOtherCount = 0;
    const bool paperKept = state.paperInputsStamp == state.computedStamp;
    if (paperKept && ReadsAnyRow(state.paperInputsReads, log)) {
        state.paperInputsStamp = 0;
    }
    if (!ReadsAnyRow(state.keptNamedReads, log)) {
        return;
    }
    // Some kept value read a written row: those that did are forgotten and the union of the
    // others' reads is taken again.
    std::fill(std::begin(state.keptNamedReads), std::end(state.keptNamedReads), 0);
    std::uint32_t kept = 0;
    for (std::uint32_t k = 0; k < state.keptNamedCount; ++k) {
        const std::uint8_t i = state.keptNamed[k];
        const std::uint64_t* reads = KeptReadsOf(state, i);
        if (ReadsAnyRow(reads, log)) {
            state.computedStamps[i] = 0;
            continue;
        }
        state.keptNamed[kept++] = i;
        for (int w = 0; w < kFieldReadWords; ++w) {
            state.keptNamedReads[w] |= reads[w];
        }
    }
    state.keptNamedCount = kept;
}

// Keeps the computed values of the walk from here on, until a write or the walk's end.
struct KeepComputedValues {
    explicit KeepComputedValues(TransactWalkState& walk) : state(walk) { StartKeeping(state); }
    ~KeepComputedValues() { state.computedStamp = 0; }
    KeepComputedValues(const KeepComputedValues&) = delete;
    KeepComputedValues& operator=(const KeepComputedValues&) = delete;
    TransactWalkState& state;
};

TransactWalkState* StateOf(SettingsContext* context) {
    if (!context->work->transactWalk) {
        context->work->transactWalk = new (std::nothrow) TransactWalkState();
        context->work->rowFlagsWritten =
            context->work->transactWalk ? context->work->transactWalk->rowFlagsWritten : nullptr;
    }
    return context->work->transactWalk;
}

} // namespace

void RunTransactWalk(SettingsContext* context, const std::vector<FieldNodeStep>& steps,
                     const TransactWalkIndex& index) {
    TransactWalkState* state = context->work && context->image ? StateOf(context) : nullptr;
    if (state && state->full) {
        state->valid = false;
        state = nullptr;
    }
    if (state && !SameLayout(*state, context, index)) {
        try {
            TakeLayout(*state, context, index);
        } catch (const std::bad_alloc&) {
            state->valid = false;
            state = nullptr;
        }
    }
    if (!state) {
        if (context->work && context->work->transactWalk) {
            context->work->transactWalk->valid = false;
        }
        // Every step, with the list of an entry that the steps run one record at a time run whole
        // by RunTransactList (the same, and the walk that the tests compare the tracked one with).
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const FieldNodeStep& step = steps[i];
            if (step.record && i > 0 && steps[i - 1].record && steps[i - 1].node == step.node) {
                continue;
            }
            if (step.record) {
                RunNodeTransacts(step.node, context);
            } else {
                RunStep(context, step);
            }
        }
        return;
    }
    state->context = context;
    const SettingsImage* image = context->image;
    MarkImageChanges(*state, index, image);
    MarkChangeStateChanges(*state, index);
    PendEveryWriteComputed(*state);
    const KeepComputedValues keep(*state);
    // While the modified word is 0 any step that writes sets it: every step runs, as after a
    // change of layout (a fresh state has every step marked).
    bool runAll = context->work->modified == 0;
    const std::size_t count = steps.size();
    std::size_t next = 0;
    while (next < count) {
        const std::size_t word = next >> 6;
        std::uint64_t ready =
            runAll ? ~std::uint64_t{0} : state->dirty[word] | state->always[word] | state->maybe[word];
        ready &= ~std::uint64_t{0} << (next & 63);
        if (ready == 0) {
            next = (word + 1) << 6;
            continue;
        }
        const std::size_t i = (word << 6) + static_cast<std::size_t>(std::countr_zero(ready));
        if (i >= count) {
            break;
        }
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        if (state->maybe[word] & bit) {
            state->maybe[word] &= ~bit;
            ResolveComputedFields(*state, index, context, i);
        }
        if (!runAll && ((state->dirty[word] | state->always[word]) & bit) == 0) {
            // The computed fields it tests hold the values it last saw.
            next = i + 1;
            continue;
        }
        state->dirty[word] &= ~bit;
        RunStep(context, steps[i], JudgeOfStep(index, i));
        // A notice may have replaced the image or moved its areas: then the rest of the walk runs
        // every step and the next walk takes the layout anew.
        image = context->image;
        if (state->opaque[i] && (!image || std::memcmp(state->areaBases, image->bytes + kAreaBasesOffset,
                                                       kAreaBasesBytes) != 0)) {
            state->valid = false;
            for (std::size_t rest = i + 1; rest < count; ++rest) {
                RunStep(context, steps[rest], JudgeOfStep(index, rest));
            }
            return;
        }
        if (state->opaque[i]) {
            MarkImageChanges(*state, index, image);
            MarkChangeStateChanges(*state, index);
            runAll = runAll || context->work->modified == 0;
        } else {
            MarkWrittenChanges(*state, index, image, static_cast<std::uint32_t>(i));
        }
        PendEveryWriteComputed(*state);
        next = i + 1;
    }
}

std::int32_t ComputedFieldValue(SettingsContext* context, FieldId fieldId) {
    TransactWalkState* state = context && context->work ? context->work->transactWalk : nullptr;
    const bool inRange =
        FieldNumber(fieldId) >= kFirstComputedField && FieldNumber(fieldId) <= kLastComputedField;
    if (!state || state->computedStamp == 0 || !inRange) {
        return CallBuiltInFunction(context, fieldId);
    }
    const std::size_t i = FieldNumber(fieldId) - kFirstComputedField;
    const std::int16_t slot = state->valid ? state->slotOfId[i] : std::int16_t{-1};
    // The page-size check of the resolution reads more than fields (the stored user sizes, the
    // feature modules): what it read is no record of what it depends on.
    const bool listed = HasComputedFieldReads(fieldId);
    const std::uint64_t* unknown = kUnknownRecord.data();
    if (state->computedStamps[i] == state->computedStamp) {
        AddFieldReads(context,
                      slot >= 0 && listed ? state->keptReads.data() + slot * kFieldReadWords : unknown);
        return state->computedValues[i];
    }
    std::int32_t value = 0;
    {
        FieldReadRecord record(context);
        value = CallBuiltInFunction(context, fieldId);
        if (slot >= 0) {
            std::copy_n(listed ? record.Rows() : unknown, kFieldReadWords,
                        state->keptReads.data() + slot * kFieldReadWords);
        }
    }
    if (!listed) {
        AddFieldReads(context, unknown);
    }
    if (state->computedStamp != 0) {
        state->computedValues[i] = value;
        state->computedStamps[i] = state->computedStamp;
        const std::uint64_t* reads = KeptReadsOf(*state, i);
        if (HasBit(reads, kUnknownReads)) {
            state->keptOther[state->keptOtherCount++] = static_cast<std::uint8_t>(i);
        } else {
            state->keptNamed[state->keptNamedCount++] = static_cast<std::uint8_t>(i);
            for (int w = 0; w < kFieldReadWords; ++w) {
                state->keptNamedReads[w] |= reads[w];
            }
        }
    }
    return value;
}

bool RecallPaperInputs(SettingsContext* context, PaperInputs* inputs) {
    const TransactWalkState* state = context && context->work ? context->work->transactWalk : nullptr;
    if (!state || state->computedStamp == 0 || state->paperInputsStamp != state->computedStamp) {
        return false;
    }
    *inputs = state->paperInputs;
    AddFieldReads(context, state->paperInputsReads);
    return true;
}

void KeepPaperInputs(SettingsContext* context, const PaperInputs& inputs, const std::uint64_t* reads) {
    TransactWalkState* state = context && context->work ? context->work->transactWalk : nullptr;
    if (!state || state->computedStamp == 0) {
        return;
    }
    state->paperInputs = inputs;
    state->paperInputsStamp = state->computedStamp;
    std::copy_n(reads, kFieldReadWords, state->paperInputsReads);
}

FieldReadRecord::FieldReadRecord(SettingsContext* context)
    : context_(context && context->work ? context : nullptr),
      outer_(context_ ? context_->work->fieldReads : nullptr) {
    if (context_) {
        context_->work->fieldReads = rows_;
    }
}

FieldReadRecord::~FieldReadRecord() {
    if (context_) {
        context_->work->fieldReads = outer_;
        AddFieldReads(context_, rows_);
    }
}

void AddFieldReads(SettingsContext* context, const std::uint64_t* rows) {
    std::uint64_t* reads = context && context->work ? context->work->fieldReads : nullptr;
    if (!reads) {
        return;
    }
    for (int w = 0; w < kFieldReadWords; ++w) {
        reads[w] |= rows[w];
    }
}

void ForgetComputedValues(SettingsContext* context) {
    TransactWalkState* state = context && context->work ? context->work->transactWalk : nullptr;
    if (state && state->computedStamp != 0) {
        StartKeeping(*state);
    }
}

ActionWriteRecord::ActionWriteRecord(SettingsContext* context)
    : context_(context && context->work ? context : nullptr),
      outer_(context_ ? context_->work->fieldWrites : nullptr) {
    if (context_) {
        context_->work->fieldWrites = &log_;
    }
}

ActionWriteRecord::~ActionWriteRecord() {
    if (!context_) {
        return;
    }
    context_->work->fieldWrites = outer_;
    if (outer_) {
        for (int k = 0; k < log_.count && !outer_->overflow; ++k) {
            const std::uint16_t row = log_.rows[k];
            if (std::find(outer_->rows, outer_->rows + outer_->count, row) != outer_->rows + outer_->count) {
                continue;
            }
            if (outer_->count == FieldWriteLog::kRows) {
                outer_->overflow = true;
            } else {
                outer_->rows[outer_->count++] = row;
            }
        }
        outer_->overflow = outer_->overflow || log_.overflow;
    }
    if (TransactWalkState* state = context_->work->transactWalk) {
        ForgetReadersOfWrites(*state, log_);
    }
}

void FreeTransactWalkState(SettingsContext* context) {
    if (context && context->work) {
        context->work->rowFlagsWritten = nullptr;
        delete context->work->transactWalk;
        context->work->transactWalk = nullptr;
    }
}

int SetFullTransactWalk(SettingsContext* context, bool full) {
    TransactWalkState* state = context && context->work ? StateOf(context) : nullptr;
    if (!state) {
        return 0;
    }
    state->full = full;
    state->valid = false;
    return 1;
}
