// The field default table: built-in defaults and fix-up handlers of the private devmode fields
// that a model description may not describe, and the fix-up walk over them.
//
// The walk hands a field to its handler only when the field validator answers that the model's
// vocabulary does not know the field (CheckFieldValueEx answers 2). In defaulting mode a handler
// writes its built-in value; in validation mode (2) it keeps a value its built-in rule accepts and
// writes the built-in value otherwise.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/pooled_name.h"

#include <cstddef>
#include <cstdint>

// Modes of the walk and the handlers: any mode other than kFixupValidation defaults.
constexpr std::int32_t kFixupDefaulting = 1;
constexpr std::int32_t kFixupValidation = 2;

// A handler: field id, the field's current value, its descriptor, the entry's default, the mode
// and the context. Answers 1 when the value was kept, 0 when a value was written or nothing was
// done. Every write goes through SetFieldValue (so the field is marked changed); a null
// descriptor writes nothing.
using FieldFixupHandler = int (*)(FieldId fieldId, std::uint32_t value, FieldDescriptor* d,
                                  std::uint32_t defaultValue, std::int32_t mode, SettingsContext* context);

// The characters of the table's names, every name followed by its zero.
const char* FieldDefaultText();

// A row's handler: its number among the handler kinds, so that the table holds no addresses. It
// reads as the handler, null for none.
class FieldFixupRef {
  public:
    constexpr FieldFixupRef() = default;
    static constexpr FieldFixupRef Kind(std::uint32_t kind) {
        FieldFixupRef ref;
        ref.kindAndOne_ = kind + 1;
        return ref;
    }
    operator FieldFixupHandler() const;

  private:
    std::uint32_t kindAndOne_ = 0; // 0: none
};

// A row of the table (read-only library data).
struct FieldDefaultEntry {
    std::uint32_t fieldId;
    FieldFixupRef handler; // null: nothing to do
    std::uint32_t defaultValue;
    PooledName<FieldDefaultText> name; // the field's dictionary name
};

constexpr std::size_t kFieldDefaultCount = 600;
constexpr std::size_t kFieldDefaultHandlerCount = 163;

// The kFieldDefaultCount rows in ascending field id order (35-615, 647, 679-696); never null.
const FieldDefaultEntry* GetFieldDefaultTable();
// The row of a field id; null for an id without one.
const FieldDefaultEntry* FindFieldDefault(FieldId fieldId);

// For every row in order: reads the field's value (GetFieldValue), asks CheckFieldValueEx (which
// validates and repairs a field the model describes), and on the answers that
// FixupTakesBuiltInDefault names calls the row's handler with the mode. The image, when given and not the
// context's, is made the context's image for the walk and given back afterwards. Nothing for a null context.
void ItemFixupWalk(SettingsImage* image, SettingsContext* context, std::int32_t mode);

// Whether the walk hands a field to its handler on this answer of its validator: on "not in the
// vocabulary", and on "no entry" for the fields that only the dialog controls editing them name.
bool FixupTakesBuiltInDefault(FieldId fieldId, int answer);

// 1 when the value equals the model kind number of the template context's driver record.
int IsTemplateModelId(std::uint32_t value);

// --- The handler kinds.

// Writes the entry default in every mode.
int FixupSetDefault(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                    std::int32_t mode, SettingsContext* context);
// Writes the entry default in every mode; vdmGRYNVer (233) the driver record's command-language
// version instead.
int FixupSetSwitchDefault(FieldId fieldId, std::uint32_t value, FieldDescriptor* d,
                          std::uint32_t defaultValue, std::int32_t mode, SettingsContext* context);
// Keeps a value the field enumeration table lists for the field (a field without a row never
// keeps); writes the entry default.
int FixupKeepEnumerated(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                        std::int32_t mode, SettingsContext* context);
// As FixupKeepEnumerated, writing the driver record's default of the field (display unit for
// vdmDspUnit, extended print area for vdmExtPrintArea; the entry default for any other field).
int FixupKeepEnumeratedDriverDefault(FieldId fieldId, std::uint32_t value, FieldDescriptor* d,
                                     std::uint32_t defaultValue, std::int32_t mode, SettingsContext* context);
// Keeps a value inside the field's built-in range (a field without a range never keeps); writes
// the entry default.
int FixupKeepInRange(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                     std::int32_t mode, SettingsContext* context);
// Keeps 0 <= value <= the dots of 50 mm at the current vdmDstResolutionW; writes the entry
// default.
int FixupMarginLimit(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                     std::int32_t mode, SettingsContext* context);
// Keeps the template's model kind number; writes the context's.
int FixupMachineId(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                   std::int32_t mode, SettingsContext* context);
// Keeps a preset number 0-127 or one whose low byte is 0xFF; writes the entry default.
int FixupPresetNo(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                  std::int32_t mode, SettingsContext* context);
// Keeps a value listed for the field; writes dmPrintQuality when IsPrintQualityValid accepts it,
// else the driver record's default destination resolution (horizontal for 38, vertical for 39).
int FixupDstResolution(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                       std::int32_t mode, SettingsContext* context);
// Keeps a built-in paper size or 1024; writes the entry default.
int FixupOutPaperSize(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                      std::int32_t mode, SettingsContext* context);
// Keeps every value in validation mode; writes the entry default otherwise.
int FixupOutputTray(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                    std::int32_t mode, SettingsContext* context);
// Keeps a built-in tray value; writes the entry default.
int FixupInsertTray(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                    std::int32_t mode, SettingsContext* context);
// Keep a known language id; write the driver record's default language / display language id.
int FixupLanguage(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                  std::int32_t mode, SettingsContext* context);
int FixupDisplayLanguage(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                         std::int32_t mode, SettingsContext* context);
// Keeps in every mode and answers 1.
int FixupKeepValue(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                   std::int32_t mode, SettingsContext* context);
// Changes nothing and answers 0.
int FixupNothing(FieldId fieldId, std::uint32_t value, FieldDescriptor* d, std::uint32_t defaultValue,
                 std::int32_t mode, SettingsContext* context);
