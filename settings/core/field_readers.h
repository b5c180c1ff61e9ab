// Cached readers of the settings that the computed rule fields read again and again, the
// finisher option groups and the sheet orientation built on them, and the model kind numbers of
// the driver record.
//
// A reader finds its field once per settings context and keeps the descriptor in its own slot of
// the context's work area (UiState::readerSlots); every later read is one typed read through that
// descriptor. The descriptors belong to the context's own dictionary, which lives as long as the
// context, so a slot once set stays valid. A value written between two reads (SetItemValue,
// SetFieldValue, a new image) is seen by the next read: only the descriptor is kept, never the
// value.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// The readers, one slot each, in the order of their slots in the block. Two readers of one field
// keep separate slots (the FIN2 options are read by two groups).
enum ReaderSlot : int {
    kReadOrientation = 0,      // dmOrientation (7): 1 portrait, 2 landscape
    kReadDefaultSource,        // dmDefaultSource (13): the source tray kind (DMBIN code)
    kReadCoverInputTray,       // vdmCoverInputTray (125)
    kReadMPInputTray,          // vdmMPInputTray (123)
    kReadFuncStaple,           // vdmFuncSelectStaple (63)
    kReadStapleType,           // vdmStapleType (121)
    kReadFuncPunch,            // vdmFuncSelectPunch (62)
    kReadPunchType,            // vdmPunchType (120)
    kReadFuncNup,              // vdmFuncSelectNup (56)
    kReadNupType,              // vdmNUPType (92)
    kReadFuncDuplex,           // vdmFuncSelectDuplex (58)
    kReadDuplexType,           // vdmDuplexType (94)
    kReadMultiPaper,           // vdmTray29PaperMulti (10203)
    kReadManualPaper,          // vdmTray28PaperManual (10202)
    kReadLctPaper,             // vdmTray26PaperLCT1 (10200)
    kReadTray1Paper,           // vdmTray1Paper (10175)
    kReadTray2Paper,           // vdmTray2Paper (10176)
    kReadTray3Paper,           // vdmTray3Paper (10177)
    kReadTray4Paper,           // vdmTray4Paper (10178)
    kReadCoverFeederPaper,     // vdmTray30PaperExt1 (10204)
    kReadTray5Paper,           // vdmTray5Paper (10179), or vdmTray26PaperLCT1 by model kind
    kReadTray6Paper,           // vdmTray6Paper (10180)
    kReadMultiOrient,          // vdmTrayOrient28 (10171)
    kReadManualOrient,         // vdmTrayOrient27 (10170)
    kReadLctOrient,            // vdmTrayOrient25 (10168)
    kReadTray1Orient,          // vdmTrayOrient0 (10143)
    kReadTray2Orient,          // vdmTrayOrient1 (10144)
    kReadTray3Orient,          // vdmTrayOrient2 (10145)
    kReadTray4Orient,          // vdmTrayOrient3 (10146)
    kReadCoverFeederOrient,    // vdmTrayOrient29 (10172)
    kReadTray5Orient,          // vdmTrayOrient4 (10147), or vdmTrayOrient25 by model kind
    kReadTray6Orient,          // vdmTrayOrient5 (10148)
    kReadMultiLock,            // vdmTrayLock28 (10267)
    kReadLctLock,              // vdmTrayLock25 (10264)
    kReadTray1Lock,            // vdmTrayLock0 (10239)
    kReadTray2Lock,            // vdmTrayLock1 (10240)
    kReadTray3Lock,            // vdmTrayLock2 (10241)
    kReadTray4Lock,            // vdmTrayLock3 (10242)
    kReadManualLock,           // vdmTrayLock27 (10266)
    kReadTray5Lock,            // vdmTrayLock4 (10243), or vdmTrayLock25 by model kind
    kReadTray6Lock,            // vdmTrayLock5 (10244)
    kReadOptManual,            // vdmSourceOptionTypeManual (10021)
    kReadOptMulti,             // vdmSourceOptionTypeMulti (10022)
    kReadOptLct1,              // vdmSourceOptionTypeLCT1 (10018)
    kReadOptFin2000,           // vdmOutputOptionTypeFin2000 (10058)
    kReadOptFin2000NA,         // vdmOutputOptionTypeFin2000NA (10074)
    kReadOptFin2000EU,         // vdmOutputOptionTypeFin2000EU (10075)
    kReadOptFin2000NE,         // vdmOutputOptionTypeFin2000NE (10076)
    kReadOptFin2000NoPunch,    // vdmOutputOptionTypeFin2000NoPunch (10077)
    kReadOptFin1000,           // vdmOutputOptionTypeFin1000 (10049)
    kReadOptFinBF,             // vdmOutputOptionTypeFinBF (10059)
    kReadOptType14,            // vdmOutputOptionType14 (10060)
    kReadOptType15,            // vdmOutputOptionType15 (10061)
    kReadOptFin3000,           // vdmOutputOptionTypeFin3000 (10050)
    kReadOptFin3000NA2,        // vdmOutputOption2TypeFin3000NA2 (10078)
    kReadOptFin3000EU2,        // vdmOutputOption2TypeFin3000EU2 (10079)
    kReadOptFin3000NA3,        // vdmOutputOption2TypeFin3000NA3 (10080)
    kReadOptFin3000NoPunch,    // vdmOutputOption2TypeFin3000NoPunch (10081)
    kReadOptFinMF,             // vdmOutputOption2TypeFinMF (10082)
    kReadOptFIN1NA,            // vdmOutputOption2TypeFIN1NA (10086)
    kReadOptFIN1EU,            // vdmOutputOption2TypeFIN1EU (10087)
    kReadOptFIN1NE,            // vdmOutputOption2TypeFIN1NE (10088)
    kReadOptFIN1NoPunch,       // vdmOutputOption2TypeFIN1NoPunch (10089)
    kReadOptFIN2NA,            // vdmOutputOption2TypeFIN2NA (10090), first set (HasFIN2Group)
    kReadOptFIN2EU,            // vdmOutputOption2TypeFIN2EU (10091), first set
    kReadOptFIN2NE,            // vdmOutputOption2TypeFIN2NE (10092), first set
    kReadOptFIN2NoPunch,       // vdmOutputOption2TypeFIN2NoPunch (10093), first set
    kReadOptFin100,            // vdmOutputOption2TypeFin100 (10084)
    kReadOptFIN3NA,            // vdmOutputOption2TypeFIN3NA (10094)
    kReadOptFIN3EU,            // vdmOutputOption2TypeFIN3EU (10095)
    kReadOptFIN3NE,            // vdmOutputOption2TypeFIN3NE (10096)
    kReadOptFIN3NoPunch,       // vdmOutputOption2TypeFIN3NoPunch (10097)
    kReadTray7Paper,           // vdmTray7Paper (10181)
    kReadTray7Orient,          // vdmTrayOrient6 (10149)
    kReadTray7Lock,            // vdmTrayLock6 (10245)
    kReadOptFin1Dom,           // vdmOutputOption2TypeFin1Dom (10102)
    kReadOptFIN4NA2,           // vdmOutputOption2TypeFIN4NA2 (10098)
    kReadOptFIN4EU,            // vdmOutputOption2TypeFIN4EU (10099)
    kReadOptFIN4NE,            // vdmOutputOption2TypeFIN4NE (10100)
    kReadOptFIN4NoPunch,       // vdmOutputOption2TypeFIN4NoPunch (10101)
    kReadOptFin2Dom,           // vdmOutputOption2TypeFin2Dom (10103)
    kReadOptFin50,             // vdmOutputOption2TypeFin50 (10083)
    kReadOptFIN2NASecond,      // vdmOutputOption2TypeFIN2NA (10090), second set (HasFin50FIN2Group)
    kReadOptFIN2EUSecond,      // vdmOutputOption2TypeFIN2EU (10091), second set
    kReadOptFIN2NESecond,      // vdmOutputOption2TypeFIN2NE (10092), second set
    kReadOptFIN2NoPunchSecond, // vdmOutputOption2TypeFIN2NoPunch (10093), second set
    kReaderSlotCount
};

// --- Model kind numbers of the context's driver record (the template's when the context has
// none; 0 for a null context).

// The model kind number (slot 36): 150 for the driver's own model.
std::uint32_t GetModelKindNumber(const SettingsContext* context);
// The machine sub-kind (slot 37).
std::uint32_t GetMachineSubKind(const SettingsContext* context);

// --- Readers.

// The field of a reader for the context: the tray-5 readers take the tray-5 fields on model kinds
// 140, 144 and 150 and the large-capacity fields on every other kind. 0 for a slot out of range.
std::uint16_t ReaderFieldId(const SettingsContext* context, ReaderSlot slot);
// The value of the reader's field as GetFieldValue gives it (a 32-bit quantity in a 64-bit word).
// The first read stores the field's descriptor in the reader's slot; a field that does not exist
// leaves the slot empty and reads 0, and is looked up again at the next read. A context without a
// work area is read without a cache; a null context or a slot out of range reads 0.
std::uint64_t ReadCachedField(const SettingsContext* context, ReaderSlot slot);
// The descriptor the reader's slot holds (null while empty, for a null context or work area, or
// a slot out of range); owned by the context's dictionary. For tests and diagnostics.
struct FieldDescriptor* ReaderSlotDescriptor(const SettingsContext* context, ReaderSlot slot);
// Empties every reader slot of the context (nothing for a null context or work area). Needed only
// by code that replaces the context's dictionary, which the engine itself never does.
void ResetFieldReaders(SettingsContext* context);

// The three tray readers without a slot: each read looks the field up (GetItemValue).
// vdmBackCoverInputTray (127), wdmChapterTray (1003), vdmReverseCoverInputTray (408).
std::uint64_t ReadBackCoverInputTray(const SettingsContext* context);
std::uint64_t ReadChapterTray(const SettingsContext* context);
std::uint64_t ReadReverseCoverInputTray(const SettingsContext* context);

// --- Finisher option groups: 1 when one of the group's options is set, else 0 (0 for a null
// context). Each tests its readers left to right and stops at the first set option.

// vdmOutputOptionTypeFin2000 and its NA, EU, NE and NoPunch variants.
int HasFin2000Group(const SettingsContext* context);
// vdmOutputOptionTypeFin3000 and the NA2, EU2, NA3 and NoPunch variants.
int HasFin3000Group(const SettingsContext* context);
// HasFin2000Group or HasFin3000Group.
int HasFin2250Finisher(const SettingsContext* context);
// vdmOutputOption2TypeFinMF and the FIN1 NA, EU, NE and NoPunch options.
int HasFinMFGroup(const SettingsContext* context);
// The FIN2 NA, EU, NE and NoPunch options (first set of readers).
int HasFIN2Group(const SettingsContext* context);
// vdmOutputOption2TypeFin50 and the FIN2 options (second set of readers).
int HasFin50FIN2Group(const SettingsContext* context);
// vdmOutputOption2TypeFin100 and the FIN3 NA, EU, NE and NoPunch options.
int HasFIN3Group(const SettingsContext* context);
// vdmOutputOption2TypeFin1Dom, the FIN4 NA2, EU, NE and NoPunch options and Fin2Dom.
int HasFIN4Group(const SettingsContext* context);
// The finishers of a single option: vdmOutputOptionType14, vdmOutputOptionTypeFin1000,
// vdmOutputOptionTypeFinBF, vdmOutputOptionType15.
int HasFinType14Finisher(const SettingsContext* context);
int HasFin1000Finisher(const SettingsContext* context);
int HasFinBF11Finisher(const SettingsContext* context);
int HasFinTalonFinisher(const SettingsContext* context);

// --- The sheet orientation (computed rule field 819, and the picture segments of the value maps).

// 1 when the printed sheet is landscape: for 2-up layouts (N-up types 1-18) and booklets (duplex
// types from 17) when the document is portrait, otherwise when the document is not portrait;
// 0 else and for a null context.
int IsSheetLandscape(const SettingsContext* context);
