// The checks a change of a setting goes through, and the settings that a change carries along:
// paper geometry, resolution fields, public duplex and media type, the user macro's quality set
// and the re-run of the model's transact rules.
#pragma once

#include "settings/core/context.h"
#include "settings/core/context_policy.h"
#include "settings/model/public/rules.h"
#include "names/field_dictionary.h"

#include <cstdint>

struct FieldDescriptor;
struct UiEntry;
struct UiOption;
struct NumericValueRecord;

// UI types of the model without the flag values (kUiIdentity, kUiTypeUnknown).
constexpr int kUiTypePickOne = 1;
constexpr int kUiTypePickMany = 2;
constexpr int kUiTypeBoolean = 4;
constexpr int kUiTypeNumeric = 8;
constexpr int kUiTypePickPage = 257;
constexpr int kUiTypePickSlot = 513;

// User paper sizes beyond this many 1200-dpi dots in width or length are oversized.
constexpr std::int32_t kUserSizeOversizeDots = 154771;

// The feature event of the input paper's conversion that lets a module give the public paper
// length and width of a user size, and its record.
struct UserSizePublicRecord {
    SettingsImage* image; // the image whose dmPaperLength and dmPaperWidth are written
    std::uint64_t answer; // set non-zero by a module that filled the members
};

// --- Checks.

// The full check of value for field fieldId against the UI entry (null: no entry, any value is
// allowed): 1 allowed, 0 not offered (not among the options, outside the range, not 0 or 1 for a
// Boolean, no entry data to compare with, or a value the field's value map does not know), 4
// disabled by a rule, 5 hidden by a rule. A function switch's detail field answers 4 only while
// its switch is usable and on, never 5. Setting vdmNUPType may bring vdmNUPPOSTKind and
// vdmNUPType into line (the only writes).
int CanSetFieldValue(FieldDescriptor* d, FieldId fieldId, std::uint32_t value, SettingsContext* context,
                     UiEntry* entry);
// How the checks and rule lists of a library's build differ from the shared ones (ConstraintRules)
// is a part of the library's policy that each context carries
// (ContextPolicyOf(context).constraintRules).

// The plain check with the field's own entry, without hide rules and special cases: 1 allowed, 0
// refused (also when a rule disables the option).
int CheckFieldValueRange(FieldDescriptor* d, FieldId fieldId, std::uint32_t value, SettingsContext* context);
// 1 when an option of the list has the low 16 bits of value as its value; 0 for none or an empty
// list.
int IsValueInValueList(const UiOption* list, std::uint32_t value);
// 1 for 0 and 1.
int IsBinaryValue(std::uint32_t value);
// 1 when minimum <= value <= maximum (signed 32-bit); 0 for a null range.
int IsValueInNodeRange(const NumericValueRecord* range, std::int32_t value);

// --- Dependent updates. The image is the settings image whose public members are read and
// written (normally the context's own); fields named by id are the context's.

// The input paper size a of paper field fieldId (8): the source geometry fields, the oversize
// flag and the image's dmPaperLength/dmPaperWidth/dmFields. The form with defaults exchanges
// length and width while the image is landscape. 1 when a user size or a model paper was
// applied, 0 when the paper is neither (nothing but the oversize flag changes). A library's build
// may turn user sizes its own way (UserSizePaperRules, user_size_steps.h).
int ApplyPaperSize(std::int16_t paper, FieldId fieldId, SettingsContext* context, SettingsImage* image);
int ApplyPaperSizeWithDefaults(std::int16_t paper, FieldId fieldId, SettingsContext* context,
                               SettingsImage* image);
// The output paper size of field fieldId (46): the destination geometry fields; 1024 follows the
// input paper. 1 when geometry was written, else 0. Under the rendering library's rule
// (UserSizePaperRules::outputByRowOrientation) 1024 always copies the source geometry and answers
// whether the input paper's user size was put into the free-size fields (0 for a model paper).
int ApplyOutputPaperSize(std::int32_t paper, FieldId fieldId, SettingsContext* context, SettingsImage* image);
int ApplyOutputPaperSizeWithDefaults(std::int32_t paper, FieldId fieldId, SettingsContext* context,
                                     SettingsImage* image);
// Recalculation after a paper change: kind 1 applies the input and output papers with their
// defaults (a locale output paper 1025-1028 as the locale paper) and the zoom, kind 3 loads the user
// size of dmPaperSize, kind 4 that of vdmOutPaperSize (papers 384-393; GetUserSizeSteps); nothing
// for a null context or another kind.
void RecalcAfterPaperChange(SettingsContext* context, int kind);
// dmPrintQuality to dmYResolution and the destination resolutions, with the balance macro.
void RecalcResolution(SettingsImage* image, SettingsContext* context);
void UpdateBalanceMacro(std::int32_t resolution, SettingsContext* context);
// The source geometry of the custom size from the image's dmPaperLength and dmPaperWidth.
void RecalcPaperGeometry(SettingsImage* image, SettingsContext* context);
// The image's dmMediaType from vdmMediaType.
void CopyMediaTypeToPublic(SettingsImage* image, SettingsContext* context);
// Runs the transact rules of every field's UI entry, in dictionary order, through the model's
// index of the entries that have such rules; answers the dictionary's row count.
int RefreshAllFieldNodes(SettingsContext* context);
// The same by a walk over every row of the dictionary (the one used for a dictionary that is not
// the standard one).
int RefreshFieldNodesOfEveryRow(SettingsContext* context);
// Runs the transact rules of one field's entry; 0 when the field or its entry is missing.
std::int32_t RefreshFieldNode(SettingsContext* context, FieldId fieldId);
// Feature event 11 without argument: the chapter module lets the rules replace the chapter trays
// and print values they no longer allow (ValidateChapterTrays).
void SendFeatureEvent11(SettingsContext* context);
// Feature event 13 without argument: while chapters are on, the chapter module loads its limits
// once (feature event 12, SendFeatureEvent12).
void SendFeatureEvent13(SettingsContext* context);
