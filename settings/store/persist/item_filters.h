// Filters of settings fields that the stored-settings and settings-file code share.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "names/field_dictionary.h"

#include <cstdint>
#include <span>

// Ids of the printer section and of the custom media fields.
constexpr std::uint16_t kFirstPrinterSectionId = FieldNumber(FieldId::vdmServerLogCode);
constexpr std::uint16_t kLastPrinterSectionId = FieldNumber(FieldId::vdmLockDstResolutionBoth);
constexpr std::uint16_t kFirstCustomMediaId = FieldNumber(FieldId::wdmCustomMediaDataNum);
constexpr std::uint16_t kLastCustomMediaId = FieldNumber(FieldId::wdmMedia16NameCharSet);

// 1 when custom media is active: feature bit 12 of the driver's mask and capability 1 of the
// context's model (FeatureBit and HasModelCapability; never with this driver's mask); 0 otherwise
// or for null.
int IsCustomMediaActive(const SettingsContext* context);
// 1 for the printer-section fields: ids 10001-10434 outside field group 5 (10001-10011, 10354,
// 10355); 0 otherwise or for null.
int IsPrinterSectionItem(const FieldDescriptor* row);
// 1 for ids 1495-1543 while custom media is active; 0 otherwise or for null.
int IsCustomMediaItem(const SettingsContext* context, const FieldDescriptor* row);

// --- Filters of the settings-file fields (each 1 when the field may take part, 0 for null).

// 0 for id 0, field group 4 (the public header words, ids 1-5), the rows that are not settings of
// a document (697-914, 1250-1543, 10001-10434) and the passwords and stored file names 207, 208,
// 608-610, 682, 683.
int IsSettingsFileItem(const FieldDescriptor* row);
// 0 for id 0 and the authentication fields 1113-1116.
int IsNotAuthenticationItem(const FieldDescriptor* row);
// 0 for id 0 and the printer's job-notification capabilities 562 and 563.
int IsNotJobCompleteSupportItem(const FieldDescriptor* row);
// 0 for id 0 and the lock information fields 1201-1216.
int IsNotLockInfoItem(std::uint16_t id);
// 0 for id 0, the passwords and the stored file names (207, 208, 608-610, 681-683).
int IsNotPasswordItem(const FieldDescriptor* row);
// 0 for id 0 and field group 3 (the public header words, ids 1-5).
int IsNotGroup3Item(const FieldDescriptor* row);
// 0 for id 0 and the job-notification fields 530, 531, 562 and 563.
int IsNotJobCompleteItem(const FieldDescriptor* row);
// 1 only for id 0, the lock information word 10386 and the lock bits 10418-10434.
int IsLockGroupItem(std::uint16_t id);
// 0 for the secrets that no settings file, preset file or shared file may carry: the job, stored,
// save-print and print-and-save passwords (207, 208, 610, 682), the authentication password and
// network key (1113, 1114) and the user codes (vdmUserCode 203, wdmDllLogCode 990, vdmLogCode
// 10003, vdmDllLogCode 10273); 1 for every other id.
int IsNotSecretItem(std::uint16_t id);
// The ids IsNotSecretItem answers 0 for.
std::span<const FieldId> SecretItemIds();
// Zero-fills the places of the secret fields (SecretItemIds) in an image of the context's layout,
// e.g. a copy of a devmode that is about to be stored where other users can read it. Nothing for
// a null context, one without a dictionary, or a null image.
void ClearSecretPlaces(SettingsContext* context, struct SettingsImage* image);
