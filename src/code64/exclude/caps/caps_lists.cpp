// The capability records that answer lists: option values and their names, papers and their
// extents, print methods, watermark kinds and stamps, presets, macros and quality sets.
#include "caps/caps_support.h"

#include "api_globals.h"
#include "api_helpers.h"

#include "platform/winfile.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/named_lists.h"

#include <algorithm>
#include <array>
#include <vector>

namespace gryn::api {

namespace {

// Widths in bytes of one name slot. The all-capabilities block has name kinds of the same 24, 64
// and 260 bytes and sizes its fill buffers from them, so a width changed here alone would no
// longer agree with the space laid out there.
constexpr std::size_t kTrayNameBytes = 24;
constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kLongNameBytes = 260;

// --- Model lists of values and names, taken whole.

ValueList TrayBins(SettingsContext* context) {
    // A negative result becomes an optional without a value, which stands for failure. A vector
    // with no elements is something else: a list that was read and has nothing in it. The helpers
    // below keep the two apart in the same way.
    std::vector<std::int32_t> bins;
    return ApiTrayBins(context, &bins) < 0 ? ValueList{} : ValueList{bins};
}

ValueList PaperSizes(SettingsContext* context, FieldId item) {
    std::vector<std::int32_t> papers;
    return ApiPaperSizes(context, item, &papers) < 0 ? ValueList{} : ValueList{papers};
}

NameList TrayNames(SettingsContext* context, std::size_t slotChars) {
    std::vector<std::u16string> names;
    return ApiTrayNames(context, slotChars, &names) < 0 ? NameList{} : NameList{names};
}

NameList PaperNames(SettingsContext* context, FieldId item, std::size_t slotChars) {
    std::vector<std::u16string> names;
    return ApiPaperNames(context, item, slotChars, &names) < 0 ? NameList{} : NameList{names};
}

// The option list as the model names it: ids and names of every option.
NameList OptionNames(SettingsContext* context, FieldId item) {
    // Ids and names are fetched as two separate lists and then handed on together, so both calls
    // take the same item and the same last argument. Changing one without the other could put a
    // name beside the wrong id.
    return QueryOptionNames(context, item, ListOptionIdsEx(context, item, false),
                            ListOptionNamesEx(context, item, false));
}

// A failed list answers 0 where the record says so.
ValueList OrEmpty(ValueList list) {
    // The result holds a value whatever came in, so callers such as ColourModes may dereference it
    // without a test. Use it only where a failed list is meant to look like an empty one.
    return list ? list : ValueList{std::vector<std::int32_t>{}};
}

// Holds a value with zero elements, unlike ValueList{}, which holds none and means failure. The
// records return it when their gate is closed.
ValueList Empty() {
    return std::vector<std::int32_t>{};
}

// Runs a query with vdmAdjustMode held at 0 when it is 1, putting it back on every path.
template <typename Query> auto WithAdjustModeOff(SettingsContext* context, Query query) {
    // Only the value 1 is replaced. Any other value stays untouched, which is why the restore can
    // write a plain 1 instead of a saved number.
    const bool held = GetItemValue(context, FieldId::vdmAdjustMode) == 1;
    if (held) {
        SetItemValue(context, FieldId::vdmAdjustMode, 0);
    }
    // The answer is kept in a local because the query has to finish while the mode is still 0;
    // restoring comes after it.
    auto answer = query();
    if (held) {
        SetItemValue(context, FieldId::vdmAdjustMode, 1);
    }
    return answer;
}

// Runs a query on a copy of the settings that is put back afterwards (the undo stack).
template <typename Query> auto Undone(SettingsContext* context, Query query) {
    // One push is matched by one pop, so queries may write settings and load stamps or quality
    // sets freely. The query must return its result by value: the settings it was read from are
    // rolled back before the caller sees it.
    PushUndo(context);
    auto answer = query();
    PopUndo(context, 1);
    return answer;
}

// --- The records.

std::int32_t InputTrays(const CapabilityCall& c) {
    // Like the other records here, this one works its list out anew at each call. The
    // all-capabilities block calls once with a null buffer for the count and again with a buffer
    // of that size, so both calls have to produce the same elements in the same order.
    return AnswerValues(c, QueryOptionList(c.context, FieldId::dmDefaultSource));
}

std::int32_t InputTrayNames(const CapabilityCall& c) {
    // The names go through the same field as the tray list of InputTrays, so that the two answers
    // can be matched. The slot width of 24 is used twice, for reading the names from the model and
    // for writing them to the caller, and has to be the same in both places.
    return AnswerNames(c,
                       QueryOptionNames(c.context, FieldId::dmDefaultSource, TrayBins(c.context),
                                        TrayNames(c.context, kTrayNameBytes)),
                       kTrayNameBytes);
}

std::int32_t MediaTypes(const CapabilityCall& c) {
    return AnswerValues(c, QueryOptionList(c.context, FieldId::vdmMediaType));
}

std::int32_t MediaTypeNames(const CapabilityCall& c) {
    // This handler serves two rows of the table, 5 and 127. The id of the call selects the slot
    // width: 260 bytes for 127, otherwise 64.
    return AnswerNames(c, OptionNames(c.context, FieldId::vdmMediaType),
                       c.id == 127 ? kLongNameBytes : kNameBytes);
}

std::int32_t OutputTrays(const CapabilityCall& c) {
    return AnswerValues(c, QueryOptionList(c.context, FieldId::vdmOutputTrayID));
}

std::int32_t OutputTrayNames(const CapabilityCall& c) {
    return AnswerNames(c, OptionNames(c.context, FieldId::vdmOutputTrayID), kNameBytes);
}

std::int32_t Papers(const CapabilityCall& c) {
    return AnswerValues(c, PaperSizes(c.context, FieldId::dmPaperSize));
}

std::int32_t PaperNameList(const CapabilityCall& c) {
    return AnswerNames(c, PaperNames(c.context, FieldId::dmPaperSize, kNameBytes), kNameBytes);
}

std::int32_t PaperExtents(const CapabilityCall& c) {
    // A flat vector in which two consecutive integers make up one entry. A negative result is
    // passed on as a missing list, not as zero pairs.
    std::vector<std::int32_t> pairs;
    return AnswerPairs(c, ApiPaperExtents(c.context, &pairs) < 0
                              ? std::nullopt
                              : std::optional<std::vector<std::int32_t>>{pairs});
}

std::int32_t OutputPapers(const CapabilityCall& c) {
    return AnswerValues(c, QueryOptionList(c.context, FieldId::vdmOutPaperSize));
}

std::int32_t OutputPaperNames(const CapabilityCall& c) {
    // Both the sizes and the names are read for vdmOutPaperSize here, not for dmPaperSize as in
    // Papers and PaperNameList. The two have to name the same item to stay matched.
    return AnswerNames(c,
                       QueryOptionNames(c.context, FieldId::vdmOutPaperSize,
                                        PaperSizes(c.context, FieldId::vdmOutPaperSize),
                                        PaperNames(c.context, FieldId::vdmOutPaperSize, kNameBytes)),
                       kNameBytes);
}

// Print methods: the companion tools' work settings are renewed first and stay.
std::int32_t PrintMethods(const CapabilityCall& c) {
    // Both settings are written before the options of vdmPrnMethod are counted, so the count sees
    // the current state of the companion tools. There is no Undone around this: even a call that
    // only wants the size changes the context.
    SetItemValue(c.context, FieldId::vdmJBInstalled, ApiIsCompanionInstalled(c.context, 2) ? 1 : 0);
    SetItemValue(c.context, FieldId::vdmCompanionViewer, ApiIsCompanionInstalled(c.context, 8) ? 1 : 0);
    return AnswerValues(c, CountFieldOptions(c.context, FieldId::vdmPrnMethod));
}

std::int32_t WatermarkKinds(const CapabilityCall& c) {
    // Only an answer of exactly 0 from capability 31 closes the gate; a negative answer lets the
    // record continue. Stamps and StampNames apply the same test, so the three agree on when they
    // are empty.
    if (AskCapability(c, 31) == 0) {
        return AnswerValues(c, Empty());
    }
    // Kinds 1 and 2 are present whenever the gate is open. Kind 3 depends on the option check, and
    // 128 needs both interface version 3 and the feature bit. With version 2 and a usable option
    // the answer is {1, 2, 3}, whatever the feature bit says.
    std::vector<std::int32_t> kinds{1, 2};
    if (IsOptionUsable(c.context, 1003, 2407, 1) == 1) {
        kinds.push_back(3);
    }
    if (GetDrvApiVersion() >= 3 && ApiFeatureBit(c.context, 0) == 1) {
        kinds.push_back(128);
    }
    return AnswerValues(c, kinds);
}

std::int32_t Stamps(const CapabilityCall& c) {
    if (AskCapability(c, 31) == 0) {
        return AnswerValues(c, Empty());
    }
    // Reading a stamp's id means loading the stamp into the settings, so the whole loop runs under
    // Undone. The list starts with the fixed value 256, then holds each stamp's id plus one: two
    // stamps with ids 256 and 257 give {256, 257, 258}.
    return AnswerValues(c, Undone(c.context, [&] {
                            std::vector<std::int32_t> values{256};
                            const int count = ApiStampCount(c.context);
                            for (int n = 0; n < count; ++n) {
                                ApiLoadStamp(c.context, n);
                                values.push_back(
                                    static_cast<std::int32_t>(GetItemValue(c.context, FieldId::vdmWmID)) + 1);
                            }
                            return values;
                        }));
}

std::u16string FieldText(SettingsContext* context, FieldId item) {
    // The array starts zeroed and the length passed is one less than its size, so the last element
    // remains as a terminator for the string built from it.
    std::array<WCHAR, 261> text{};
    GetFieldText(context, item, text.data(), text.size() - 1);
    return std::u16string(text.data());
}

std::int32_t StampNames(const CapabilityCall& c) {
    if (AskCapability(c, 31) == 0) {
        return AnswerNames(c, std::vector<std::u16string>{}, kNameBytes);
    }
    return AnswerNames(c,
                       Undone(c.context,
                              [&] {
                                  // The empty first name belongs to the fixed value 256 that
                                  // Stamps puts first. Both records walk the stamps in the same
                                  // order after it, so entry n here names value n there; a change
                                  // to one loop has to be made in the other.
                                  std::vector<std::u16string> names{u""};
                                  const int count = ApiStampCount(c.context);
                                  for (int n = 0; n < count; ++n) {
                                      ApiLoadStamp(c.context, n);
                                      // The kind decides which field holds the name: 1 and 128 use
                                      // the character name, 2 and 3 the image name. Any other kind
                                      // still adds an empty name, because skipping it would shift
                                      // all later names against the values of Stamps.
                                      const auto kind = GetItemValue(c.context, FieldId::vdmWmKind);
                                      names.push_back(kind == 1 || kind == 128
                                                          ? FieldText(c.context, FieldId::wdmWmCharName)
                                                      : kind == 2 || kind == 3
                                                          ? FieldText(c.context, FieldId::wdmWmImageName)
                                                          : u"");
                                  }
                                  return names;
                              }),
                       kNameBytes);
}

std::int32_t SortTypes(const CapabilityCall& c) {
    return AnswerValues(c, QueryOptionList(c.context, FieldId::vdmSortType));
}
std::int32_t StapleTypes(const CapabilityCall& c) {
    return AnswerValues(c, QueryOptionList(c.context, FieldId::vdmStapleType));
}
std::int32_t PunchTypes(const CapabilityCall& c) {
    return AnswerValues(c, QueryOptionList(c.context, FieldId::vdmPunchType));
}
std::int32_t Emulations(const CapabilityCall& c) {
    return AnswerValues(c, CountFieldOptions(c.context, FieldId::vdmEmulation));
}
std::int32_t ExtPrintAreas(const CapabilityCall& c) {
    return AnswerValues(c, CountFieldOptions(c.context, FieldId::vdmExtPrintArea));
}

std::int32_t Resolutions(const CapabilityCall& c) {
    // A negative result is reported as a failed list, while a successful call without codes
    // answers an empty one.
    std::vector<std::int32_t> codes;
    return AnswerValues(c, ApiResolutions(c.context, &codes) < 0 ? ValueList{} : ValueList{codes});
}

std::int32_t MarkPaperTypes(const CapabilityCall& c) {
    if (AskCapability(c, 23) == 0) {
        return AnswerValues(c, Empty());
    }
    // There are two outcomes once the gate is open. If the field has a node and its option 0 is
    // not disabled, the answer is the field's own options followed by 0; otherwise it is the fixed
    // pair {1, 0}. The null test has to come first, as the node is handed to IsOptionDisabled.
    const UiEntry* node = GetFieldNode(FieldId::vdmMarkPaperType, c.context);
    if (node && !IsOptionDisabled(node, 0, c.context)) {
        ValueList values = CountFieldOptions(c.context, FieldId::vdmMarkPaperType);
        if (!values) {
            // The size query answers the failed list's size; the fill fails.
            return c.buffer ? -1 : AnswerValues(c, std::vector<std::int32_t>{0, 0});
        }
        // The closing 0 makes the answer one longer than the option list: options {1, 2} become
        // {1, 2, 0}.
        values->push_back(0);
        return AnswerValues(c, values);
    }
    return AnswerValues(c, std::vector<std::int32_t>{1, 0});
}

std::int32_t ColourModes(const CapabilityCall& c) {
    // OrEmpty guarantees a value, so the dereferences below are valid even when the count failed.
    ValueList values = OrEmpty(
        WithAdjustModeOff(c.context, [&] { return CountFieldOptions(c.context, FieldId::vdmColorMode); }));
    // The extra mode 255 is added only behind at least one real mode. A failed or empty list
    // therefore stays empty even with the feature bit set, while {1, 2} becomes {1, 2, 255}.
    if (!values->empty() && ApiFeatureBit(c.context, 1) == 1) {
        values->push_back(255);
    }
    return AnswerValues(c, values);
}

std::int32_t EnabledStapleTypes(const CapabilityCall& c) {
    // Capability 40 is the StapleTypes record above, asked here as a gate. When it answers 0 the
    // options are not counted at all, and when the count itself fails the answer is an empty list,
    // not an error.
    return AnswerValues(c, AskCapability(c, 40) != 0
                               ? OrEmpty(CountFieldOptions(c.context, FieldId::vdmStapleType))
                               : Empty());
}
std::int32_t EnabledPunchTypes(const CapabilityCall& c) {
    // The same scheme as for the staple types, with PunchTypes (41) as the gate.
    return AnswerValues(c, AskCapability(c, 41) != 0
                               ? OrEmpty(CountFieldOptions(c.context, FieldId::vdmPunchType))
                               : Empty());
}

std::int32_t FoldKinds(const CapabilityCall& c) {
    // Value 0 is offered with or without the folding unit; 1 to 3 are added for any non-zero
    // setting.
    return AnswerValues(c, GetItemValue(c.context, FieldId::vdmOutputOption3TypeFoldingUnit) == 0
                               ? std::vector<std::int32_t>{0}
                               : std::vector<std::int32_t>{0, 1, 2, 3});
}

std::int32_t TwoPlaneStamps(const CapabilityCall& c) {
    std::vector<std::int32_t> values;
    // The two checks are independent, so the answer can be {1}, {2}, {1, 2} or empty. A caller
    // must read the values and not infer them from the count.
    if (IsOptionUsable(c.context, 1022, 2878, 3) == 1) {
        values.push_back(1);
    }
    if (IsOptionUsable(c.context, 1023, 2879, 3) == 1) {
        values.push_back(2);
    }
    return AnswerValues(c, values);
}

std::int32_t Presets(const CapabilityCall& c) {
    std::vector<std::int32_t> values;
    // Preset values count from 1. A count of zero or less never enters the loop and gives an empty
    // list.
    for (int n = 1, count = PresetCount(c.context); n <= count; ++n) {
        values.push_back(n);
    }
    return AnswerValues(c, values);
}

// Preset names are cut to what their slot holds.
std::int32_t PresetNames(const CapabilityCall& c) {
    // The number of names is taken from the Presets record (85), so both lists have the same
    // length. A negative answer there is passed on as failure before any profile text is read.
    const std::int32_t n = AskCapability(c, 85);
    if (n < 0) {
        return -1;
    }
    // The path and the section come from one text slot of the context: each is copied first.
    const std::u16string section(ApiIniSection(c.context));
    const std::u16string path(ApiIniPath(c.context));
    std::vector<std::u16string> names;
    for (int k = 0; k < n; ++k) {
        WCHAR key[64] = {};
        // The key is built from the zero-based k, while Presets counts from 1: the name at k = 0
        // belongs to preset 1.
        PresetKey(key, k, 1);
        std::array<WCHAR, 261> text{};
        // A key that is absent returns the empty default, and that empty name is still added
        // below. Dropping it would move the following names to the wrong presets.
        GetPrivateProfileStringW(section.c_str(), key, u"", text.data(), 260, path.c_str());
        std::u16string name(text.data());
        // Shorten until the ANSI form leaves room for the terminator.
        while (!name.empty() && !AnsiInSlot(name, kNameBytes)) {
            // One UTF-16 unit is removed per round and the ANSI form is measured again, because
            // characters can differ in their ANSI length. With single-byte characters a name of 70
            // is cut to 63, which leaves one of the 64 bytes for the terminator. The test for an
            // empty name ends the loop in any case.
            name.pop_back();
        }
        names.push_back(name);
    }
    return AnswerNames(c, names, kNameBytes);
}

std::int32_t AuthenticationModes(const CapabilityCall& c) {
    // An unusable item gives an empty list, not an error. Otherwise 0 and 1 are both present and 2
    // is added only when secure authentication is offered.
    if (IsItemUsable(c.context, FieldId::vdmPrnFuncAuthenticationMode, 0, 1) == 0) {
        return AnswerValues(c, Empty());
    }
    std::vector<std::int32_t> values{0, 1};
    if (IsSecureAuthenticationOffered(c.context)) {
        values.push_back(2);
    }
    return AnswerValues(c, values);
}

std::int32_t LoadShareValues(const CapabilityCall& c) {
    std::vector<std::int32_t> values;
    // The rows come from a shared table and not from the handle's context. Rows that are not
    // offered are left out and the others keep their table order, so an index in the answer is not
    // an index in the table.
    const LoadShareMode* rows = LoadShareModes();
    for (std::size_t i = 0; i < kLoadShareModes; ++i) {
        if (rows[i].offered) {
            values.push_back(static_cast<std::int32_t>(rows[i].value));
        }
    }
    return AnswerValues(c, values);
}

std::int32_t DuplexTypesOn(const CapabilityCall& c) {
    if (AskCapability(c, 29) == 0) {
        return AnswerValues(c, Empty());
    }
    std::vector<std::int32_t> values;
    // The leading 0 is offered only while the duplex setting is not locked. It also affects the
    // failure case below, which looks at whether this entry was added.
    if (!IsSettingLocked(c.context, EngineLock::kDuplex)) {
        values.push_back(0);
    }
    // The duplex switch is turned on just for this query, so the types are listed as they would be
    // with duplex active, whatever the user has set; Undone then takes the switch back. With types
    // {1, 2} the answer is {0, 1, 2} when unlocked and {1, 2} when locked.
    const ValueList types = Undone(c.context, [&] {
        SetItemValue(c.context, FieldId::vdmFuncSelectDuplex, 1);
        return QueryOptionList(c.context, FieldId::vdmDuplexType);
    });
    if (!types) {
        // The failed list's -1, one more for the leading 0 when there is one.
        return values.empty() ? -1 : AnswerValues(c, Empty());
    }
    values.insert(values.end(), types->begin(), types->end());
    return AnswerValues(c, values);
}

std::int32_t DuplexTypes(const CapabilityCall& c) {
    if (AskCapability(c, 29) == 0) {
        return AnswerValues(c, Empty());
    }
    std::vector<std::int32_t> values;
    if (!IsSettingLocked(c.context, EngineLock::kDuplex)) {
        values.push_back(0);
    }
    // Unlike DuplexTypesOn, this record leaves the duplex switch as it is and ignores a failed
    // count. What remains then is {0}, or an empty list when the setting is locked.
    if (const ValueList types = CountFieldOptions(c.context, FieldId::vdmDuplexType)) {
        values.insert(values.end(), types->begin(), types->end());
    }
    return AnswerValues(c, values);
}

void Append(std::vector<std::int32_t>& values, const ValueList& more) {
    // A failed list adds nothing, so one kind without an answer does not discard what the callers
    // have gathered already.
    if (more) {
        values.insert(values.end(), more->begin(), more->end());
    }
}

std::int32_t NupTypes(const CapabilityCall& c) {
    return AnswerValues(c, Undone(c.context, [&]() -> ValueList {
                            // This list has to be read before the kind is changed below, as it
                            // stands for the kind currently set. Its failure fails the whole
                            // record, whereas a failure of the second list is ignored by Append.
                            ValueList values = QueryOptionList(c.context, FieldId::vdmNUPType);
                            if (!values) {
                                return std::nullopt;
                            }
                            // Any answer other than 0, 2 or 3, a negative one included, leads to a
                            // second pass with the kind set to 9. Its types are appended as they
                            // come: a type found in both passes appears twice.
                            const int allowed = ApiIsFieldValueAllowed(c.context, FieldId::vdmNUPPOSTKind, 9);
                            if (allowed != 0 && allowed != 2 && allowed != 3) {
                                SetItemValue(c.context, FieldId::vdmNUPPOSTKind, 9);
                                Append(*values, CountFieldOptions(c.context, FieldId::vdmNUPType));
                            }
                            return values;
                        }));
}

std::int32_t NupTypesOfEveryKind(const CapabilityCall& c) {
    return AnswerValues(c, Undone(c.context, [&]() -> ValueList {
                            std::vector<std::int32_t> values;
                            // The leading 0 depends on the lock of the kind, not on whether any
                            // kind can be listed. With no kinds and no lock the answer is {0}.
                            if (!IsSettingLocked(c.context, EngineLock::kNupKind)) {
                                values.push_back(0);
                            }
                            const ValueList kinds = CountFieldOptions(c.context, FieldId::vdmNUPPOSTKind);
                            // The kinds are collected in full before the first one is set, so
                            // changing the setting inside the loop cannot alter the sequence being
                            // walked. A failed list of kinds is treated as having none.
                            for (const std::int32_t kind : kinds ? *kinds : std::vector<std::int32_t>{}) {
                                SetItemValue(c.context, FieldId::vdmNUPPOSTKind,
                                             static_cast<std::uint64_t>(kind));
                                // The types depend on the kind just written, hence the set before
                                // each count. Repeats are kept: if kinds 1 and 9 give {2, 4} and
                                // {2}, an unlocked setting answers {0, 2, 4, 2}.
                                Append(values, CountFieldOptions(c.context, FieldId::vdmNUPType));
                            }
                            return values;
                        }));
}

std::int32_t ColourValues(const CapabilityCall& c) {
    // A closed gate answers an empty list, but with the gate open a failed option list remains a
    // failure. CornerPositions below differs here, as it turns that failure into an empty list.
    return AnswerValues(c, AskCapability(c, 8) != 0 ? QueryOptionList(c.context, FieldId::dmColor) : Empty());
}

std::int32_t CornerPositions(const CapabilityCall& c) {
    return AnswerValues(c, AskCapability(c, 108) != 0
                               ? OrEmpty(CountFieldOptions(c.context, FieldId::vdmCornerPosi))
                               : Empty());
}

std::int32_t PrintMacros(const CapabilityCall& c) {
    return AnswerValues(c, CountFieldOptions(c.context, FieldId::vdmPrintMacro));
}
std::int32_t BalanceMacros(const CapabilityCall& c) {
    return AnswerValues(c, CountFieldOptions(c.context, FieldId::vdmBalanceMacro));
}

// The entry that UserMacros puts first, whether or not any quality set exists.
constexpr std::int32_t kUserMacroNone = 160;

std::int32_t UserMacros(const CapabilityCall& c) {
    // An item that is on no page still answers one entry, so this record is not empty even where
    // user macros cannot be chosen.
    if (IsItemOnSomePage(c.context, FieldId::vdmUserPrintMacro) == 0) {
        return AnswerValues(c, std::vector<std::int32_t>{kUserMacroNone});
    }
    return AnswerValues(c, Undone(c.context, [&] {
                            std::vector<std::int32_t> values{kUserMacroNone};
                            // Each quality set is loaded into the settings to read its macro
                            // value, which is why the loop runs under Undone. UserMacroNames later
                            // finds the set again from the value alone.
                            for (int i = 0, count = QualityCount(c.context); i < count; ++i) {
                                ApiLoadQualitySet(c.context, i);
                                values.push_back(static_cast<std::int32_t>(
                                    GetItemValue(c.context, FieldId::vdmUserPrintMacro)));
                            }
                            return values;
                        }));
}

std::int32_t TonerSaveValues(const CapabilityCall& c) {
    // The first page that shows the toner-save switch is chosen, 1006 before 1029. With the switch
    // on neither page the list is empty.
    std::int16_t page = 0;
    if (IsItemOnPage(c.context, FieldId::vdmFuncSelectTonerSave, 1006) == 1) {
        page = 1006;
    } else if (IsItemOnPage(c.context, FieldId::vdmFuncSelectTonerSave, 1029) == 1) {
        page = 1029;
    } else {
        return AnswerValues(c, Empty());
    }
    // The value field is looked up on the page chosen above. If it is there, all its options are
    // listed; if only the switch is there, the single value currently set is the answer.
    if (IsItemOnPage(c.context, FieldId::vdmTonerSave, page) == 1) {
        return AnswerValues(c, CountFieldOptions(c.context, FieldId::vdmTonerSave));
    }
    return AnswerValues(c, std::vector<std::int32_t>{
                               static_cast<std::int32_t>(GetItemValue(c.context, FieldId::vdmTonerSave))});
}

std::int32_t IcmTypes(const CapabilityCall& c) {
    // Capability 276 can answer 0 or -1, and both close the gate. Testing for 0 alone would let
    // the failure through as if matching were available.
    const std::int32_t matching = AskCapability(c, 276);
    return AnswerValues(c, matching != 0 && matching != -1
                               ? OrEmpty(CountFieldOptions(c.context, FieldId::vdmICMType))
                               : Empty());
}
std::int32_t IcmIntents(const CapabilityCall& c) {
    // The same two closed answers as in IcmTypes; IcmIntentNames repeats the test so that intents
    // and names are empty together.
    const std::int32_t matching = AskCapability(c, 276);
    return AnswerValues(c, matching != 0 && matching != -1
                               ? OrEmpty(CountFieldOptions(c.context, FieldId::vdmICMIntent))
                               : Empty());
}

std::int32_t ColourMatchingModes(const CapabilityCall& c) {
    // The modes are counted with the adjust mode held off, and ColourMatchingNames reads its names
    // under the same condition. Keep the two alike, or modes and names may differ in number.
    ValueList values = OrEmpty(WithAdjustModeOff(
        c.context, [&] { return CountFieldOptions(c.context, FieldId::vdmColorMatchingMode); }));
    // Registered profiles follow the modes as 200 plus their index: modes {0, 1} with three
    // profiles give {0, 1, 200, 201, 202}. A count of zero or less adds nothing.
    for (std::int32_t i = 0, n = CountColourProfiles(c.context); i < n; ++i) {
        values->push_back(200 + i);
    }
    return AnswerValues(c, values);
}

std::int32_t PrintMacroNames(const CapabilityCall& c) {
    return AnswerSlots(c, QueryItemValueNames(c.context, FieldId::vdmPrintMacro, 0), kNameBytes);
}
std::int32_t BalanceMacroNames(const CapabilityCall& c) {
    return AnswerSlots(c, QueryItemValueNames(c.context, FieldId::vdmBalanceMacro, 0), kNameBytes);
}

// The names of the quality sets behind the user macros: value v names set v - 32.
std::int32_t UserMacroNames(const CapabilityCall& c) {
    // The count comes from the UserMacros record (271), and one name is produced for each of its
    // values, including the leading 160.
    const std::int32_t n = AskCapability(c, 271);
    if (n < 0) {
        return -1;
    }
    std::vector<std::int32_t> values(static_cast<std::size_t>(n));
    // The values are asked a second time with a buffer and must come back in the same number,
    // otherwise the names could not be matched. The test for n > 0 matters: an empty vector may
    // return a null pointer, which would make this a size query.
    if (n > 0 && AskCapability(c, 271, values.data()) != n) {
        return -1;
    }
    const FieldDescriptor* field = FindField(c.context, FieldId::wdmUserSetName);
    // A size of 0 makes the record fail as soon as a set has a non-empty name; empty names pass.
    const std::size_t fieldBytes = FieldSizeOf(field);
    return AnswerNames(
        c,
        Undone(c.context,
               [&]() -> NameList {
                   std::vector<std::u16string> names;
                   for (const std::int32_t value : values) {
                       std::u16string name;
                       // The set index is the value minus 32, so value 33 loads set 1 and the
                       // leading 160 tries set 128. If no set loads, the name stays empty but is
                       // still added, keeping names and values in step.
                       if (ApiLoadQualitySet(c.context, value - 32)) {
                           name = FieldText(c.context, FieldId::wdmUserSetName);
                       }
                       // The name may take no more bytes than its field holds.
                       if (!name.empty() &&
                           (fieldBytes == 0 || !AnsiInSlot(name, std::min(fieldBytes, kNameBytes)))) {
                           // A name that is too long fails the whole list, where PresetNames would
                           // shorten it. The limit is the smaller of the field size and the
                           // 64-byte slot: a field of 32 bytes allows 32. Undone still restores
                           // the settings, since this only leaves the lambda.
                           return std::nullopt;
                       }
                       names.push_back(name);
                   }
                   return names;
               }),
        kNameBytes);
}

std::int32_t IcmIntentNames(const CapabilityCall& c) {
    const std::int32_t matching = AskCapability(c, 276);
    if (matching == 0 || matching == -1) {
        return AnswerNames(c, std::vector<std::u16string>{}, kNameBytes);
    }
    const SlotList names = QueryItemValueNames(c.context, FieldId::vdmICMIntent, 1);
    // With matching available, a failed name list is answered as an empty one, as IcmIntents does
    // for its values.
    return AnswerSlots(c, names ? names : SlotList{std::vector<std::optional<std::u16string>>{}}, kNameBytes);
}

// Colour-matching mode names, then one slot per registered profile; every profile keeps its own
// slot and its name is written within it.
std::int32_t ColourMatchingNames(const CapabilityCall& c) {
    SlotList names = WithAdjustModeOff(
        c.context, [&] { return QueryItemValueNames(c.context, FieldId::vdmColorMatchingMode, 1); });
    if (!names) {
        // Creates an empty list in place of the failed one so that the profile names below can
        // still be added. ColourMatchingModes does the same for the values through OrEmpty.
        names.emplace();
    }
    for (std::int32_t i = 0, n = CountColourProfiles(c.context); i < n; ++i) {
        std::u16string name;
        // A profile without a readable name gets a slot without a value instead of being skipped.
        // The slot of profile i has to stay in the position where ColourMatchingModes puts 200 +
        // i.
        names->push_back(GetColourProfileName(c.context, i, &name) && !name.empty()
                             ? std::optional<std::u16string>{name}
                             : std::nullopt);
    }
    return AnswerSlots(c, names, kNameBytes);
}

// The field number is narrowed to 16 bits explicitly, as a braced initialiser does not accept a
// narrowing conversion of a value that is not a constant.
constexpr DrvCapabilityEntry Row(std::uint32_t id, FieldId item, CapabilityHandler handler) {
    return {id, 1, static_cast<std::uint16_t>(FieldNumber(item)), handler};
}
// For records that are not tied to a single settings item; the field number is then 0.
constexpr DrvCapabilityEntry Row(std::uint32_t id, CapabilityHandler handler) {
    return {id, 1, 0, handler};
}

// The ids are also used inside the handlers: AskCapability is called with 40, 41, 85 and 271,
// which are rows of this table. Renumbering one of those rows means changing these calls too.
// Gates such as 29, 31 and 276 have no row here.
const DrvCapabilityEntry kListRows[] = {
    Row(2, InputTrays),
    Row(3, InputTrayNames),
    Row(4, MediaTypes),
    Row(5, MediaTypeNames),
    Row(6, OutputTrays),
    Row(7, OutputTrayNames),
    Row(10, Papers),
    Row(11, PaperNameList),
    Row(12, PaperExtents),
    Row(15, OutputPapers),
    Row(16, OutputPaperNames),
    Row(18, PrintMethods),
    Row(30, WatermarkKinds),
    Row(32, Stamps),
    Row(33, StampNames),
    Row(39, SortTypes),
    Row(40, StapleTypes),
    Row(41, PunchTypes),
    Row(45, Emulations),
    Row(47, ExtPrintAreas),
    Row(54, Resolutions),
    Row(56, MarkPaperTypes),
    Row(61, FieldId::vdmColorMode, ColourModes),
    Row(66, EnabledStapleTypes),
    Row(67, EnabledPunchTypes),
    Row(75, FieldId::vdmFuncSelectFold, FoldKinds),
    Row(77, FieldId::wdmWMPrinterStamp2PlanePrint, TwoPlaneStamps),
    Row(85, FieldId::vdmPresetNo, Presets),
    Row(86, PresetNames),
    Row(92, AuthenticationModes),
    Row(93, LoadShareValues),
    Row(103, DuplexTypesOn),
    Row(104, DuplexTypes),
    Row(105, NupTypes),
    Row(106, NupTypesOfEveryKind),
    Row(107, ColourValues),
    Row(109, CornerPositions),
    Row(127, MediaTypeNames),
    Row(266, FieldId::vdmPrintMacro, PrintMacros),
    Row(267, FieldId::vdmPrintMacro, PrintMacroNames),
    Row(268, FieldId::vdmBalanceMacro, BalanceMacros),
    Row(269, FieldId::vdmBalanceMacro, BalanceMacroNames),
    Row(271, UserMacros),
    Row(272, UserMacroNames),
    Row(275, TonerSaveValues),
    Row(277, FieldId::vdmICMType, IcmTypes),
    Row(278, FieldId::vdmICMIntent, IcmIntents),
    Row(279, FieldId::vdmICMIntent, IcmIntentNames),
    Row(281, FieldId::vdmColorMatchingMode, ColourMatchingModes),
    Row(282, FieldId::vdmColorMatchingMode, ColourMatchingNames),
};

} // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// the caller has nothing to free.
std::span<const DrvCapabilityEntry> ListCapabilityRows() {
    return kListRows;
}

} // namespace gryn::api
