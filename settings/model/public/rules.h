// The model's rules over a context: nodes of fields, rule checks and runs, what a change carries, allowed
// values. A public header of its layer: the libraries and the host may include it.
#pragma once

#include "names/field_dictionary.h"
#include "platform/wintypes.h"

#include <cstdint>

struct SettingsContext;
struct SettingsImage;
struct FieldDescriptor;
struct UiEntry;
struct ExclusiveRecord;
struct ItemRecord;
struct TransactRecord;
struct LockRule;

// LookupFieldNode, except for the free-size width and length (340, 341), which take the first
// entry that the rules do not disable while the input free-size type reads 1.
UiEntry* GetFieldNode(FieldId fieldId, SettingsContext* context);

// The rules' disabled and hidden answer for the node and option value (0: the node as a whole).
int IsOptionDisabled(const UiEntry* node, std::uint16_t optionValue, SettingsContext* context);
int IsOptionHidden(const UiEntry* node, std::uint16_t optionValue, SettingsContext* context);

// The message id of the first alert of the node's alert list whose condition holds; 0 when none
// holds or the node has no alerts.
std::uint16_t FirstMatchingRule(const UiEntry* node, SettingsContext* context);

// Runs the node's change rules (its Transact list) through this build's rule-list step; the page
// id of an action that ends the run, else 0.
std::int32_t RunNodeTransacts(const UiEntry* node, SettingsContext* context);

// 1 only for field 1420 when preview printing applies (front-function bit 0x100, no API use, no
// job-binder pass-through, preview print and the companion viewer installed); else 0.
std::int32_t JudgePreviewPrint(SettingsContext* context, FieldId fieldId);

// The UI node of the setting: the model entry of the field's model key (FindNodeByKey); null for
// a field that does not exist, has no model key or no node, or a context without a model.
UiEntry* NodeOfItemDirect(SettingsContext* context, FieldId fieldId);

// CanSetFieldValue with the field's own entry (GetFieldNode).
int CanSetFieldValueByNode(FieldDescriptor* d, FieldId fieldId, std::uint32_t value,
                           SettingsContext* context);

// The change notice of a control's action word or a rule's built-in function (16 bits): 1, 3 and 4
// recalculate after a paper change (RecalcAfterPaperChange with the notice), 2 raises change flag
// 0x10000000, any other value (0 included) goes to the feature modules as a command
// (SendFeatureCommand). Nothing for a null context.
void NotifyItemChange(SettingsContext* context, std::uint16_t notice);

// vdmDstResolutionW to vdmDstResolutionH, dmPrintQuality and dmYResolution.
void RecalcDstResolution(SettingsImage* image, SettingsContext* context);

// The image's dmDuplex from the private duplex settings.
void GetEffectiveDuplex(SettingsImage* image, SettingsContext* context);

// The allowed values of the job variable of the key (32-bit each). *count (when given) receives
// how many there are. Answers 0 when there are none or when they were copied into buffer, which
// has room for capacity values; 1 when buffer is null or too small (nothing is written into it);
// -1 when memory is short.
int ItemListValues(SettingsContext* context, std::uint16_t key, std::uint32_t capacity, std::uint32_t* buffer,
                   std::uint32_t* count);

// The resolutions of the vdmDstResolutionW entry (PickOne, dpi symbols), or of the
// vdmDstResolutionBoth entry (PickOne, resolution code symbols) when the first is Numeric; options
// that a rule disables are left out unless a feature module answers event 30 non-zero. The form
// kCodes writes std::int32_t codes, kPairs ResolutionPair elements (the vdmDstResolutionBoth walk
// lists only square resolutions there, each x once in a row). A resolution that cannot be listed
// gives one element: the driver record's default resolution 600. Answers the count (at least 1),
// or kCapsFailed for an output too small.
enum class ResolutionListForm : int { kPairs = 0, kCodes = 1 };
std::int32_t BuildResolutionList(SettingsContext* context, void* out, std::int32_t capacity,
                                 ResolutionListForm form);

// 1 when vdmSourceOptionTypeDuplex (10014) is non-zero, else 0.
int HasDuplexUnit(SettingsContext* context);

// The node's default value: the value of the default option, the Boolean, Numeric or String
// default; 0 without a node or for PickMany.
std::int32_t GetNodeDefaultValue(FieldId fieldId, SettingsContext* context);

// 1 when the model offers sort types (collation).
int IsCollateSupported(SettingsContext* context);

// The first ItemRecord of the record's Item list with that option value; null when none.
ItemRecord* FindNodeOption(const ExclusiveRecord* record, std::uint16_t optionValue);

// Applies a Transact list; answers the page id of an Action of target kind 1 (which ends the
// run), else 0. A rule sharing the previous rule's condition program is skipped without a second
// evaluation when that program did not hold. An action on wdmBuiltInFunc is a change notice
// (NotifyItemChange) instead of a write when the build's ConstraintRules say so.
std::int32_t RunTransactList(const TransactRecord* first, SettingsContext* context);

// The eight lock rules, in the order they are tried (also the user interface's lock table);
// static data, never null.
const LockRule* GetLockRules();

// 8.
int GetLockRuleCount();
