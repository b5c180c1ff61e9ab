// The private devmode: its header, the default settings image of a context, the identity tests
// of a devmode and the merge of an incoming devmode into a context.
//
// The devmode is the public DEVMODEW (220 bytes) followed by the driver's private part (1016
// bytes): the signature "GRYN", the job-binder word, the INI-name and version texts, the model
// id, the private size, the version key, the three area bases, the private fields 35-696 at
// their dictionary places and the eighteen work bytes 705-722. The header words are read and
// written at their fixed places (devmode offset 220 + n); the private part as a block is found
// at the devmode's dmSize.
#pragma once

#include "settings/core/context.h"
#include "settings/core/image.h"

#include <cstddef>
#include <cstdint>

struct FieldDescriptor;

// The signature at the start of the private part: four 8-bit characters, no terminator.
inline constexpr char kDevmodeSignature[4] = {'G', 'R', 'Y', 'N'};
// Bytes of the public header up to and with dmFields: the least an incoming devmode must hold.
constexpr std::uint32_t kDevmodeHeaderBytes = 76;

// Bits of the merge flags word that the merge tests.
constexpr std::uint32_t kMergeWorkPrompt = 0x4; // wdmCtrlWorkPrompt := 1; AfterDevmodeMerge
constexpr std::uint32_t kMergeDevmode = 0x8;    // merge at all (or kMergeDevmodeAlso)
constexpr std::uint32_t kMergeKeepPrintTypeLock = 0x10000;
constexpr std::uint32_t kMergeImageFormJob = 0x20000;
constexpr std::uint32_t kMergeKeepJobNotify = 0x400000;
constexpr std::uint32_t kMergeDevmodeAlso = 0x2000000;
constexpr std::uint32_t kMergeNoStoredReload = 0x10000000;
constexpr std::uint32_t kMergeAfterMerge = 0x40000000;
// Groups: the lock data and the stored devmode settings are reloaded with one of these; the
// fields' nodes refreshed with one of the second.
constexpr std::uint32_t kMergeReloadGroup = 0xC220004;
constexpr std::uint32_t kMergeRefreshGroup = 0x1D220004;

// --- Defaults.

// A new zero-filled image (a whole SettingsImage block, freed with FreeGlobal; the caller installs
// it as the context's image) with the defaults of the context: the printer's stored default
// devmode when the stored-settings code takes one and the mode is not 3, else the model's and the
// built-in defaults and then the spooler's default devmode. The context's image is this one for
// the time of the build and the previous one again afterwards. Null for a null context, a context
// without a work area or no memory.
SettingsImage* DevmodeBuildDefault(SettingsContext* context, std::uint16_t mode);
// Fills the context's image with the model's and the built-in defaults (header, item defaults,
// version text, public devmode, environment work bytes, languages). Nothing without an image.
void DevmodeInitDefaults(SettingsContext* context);
// Stamps the header and gives every field its model default, then the languages, the default
// font names, the authentication character sets, the driver id and the character set. Nothing
// without an image.
void DevmodeApplyItemDefaults(SettingsContext* context);
// Every field of area 3 takes its model default; then SetDriverVersionText.
void ApplyWorkAreaDefaults(SettingsContext* context);
// wdmDriverVersion (1250) := the driver record's version text.
void SetDriverVersionText(SettingsContext* context);
// Sets the work bytes that describe the environment (operating system, terminal server,
// administrator, bidirectional printer, remote printer, UI mode, logging).
void ContextDeriveFlags(SettingsContext* context);
// LoadSpoolerDevmode.
void DevmodeLoadPrinterDefault(SettingsContext* context);
// Which dmSize, dmDriverExtra and dmDriverVersion a spooler devmode must carry: those of the
// image's own header, or those of the driver's own layout (the public and private sizes of this
// platform and the driver record's driver version), for an image whose header is not built yet.
enum class SpoolerDevmodeLayout { kImageLayout, kOwnLayout };
// Takes the printer's default devmode from the spooler over the image's devmode when it lies
// whole inside the spooler's answer, has the expected dmSize, dmDriverExtra and dmDriverVersion
// (all non-zero, a devmode of the driver's layout), the signature, and passes
// DevmodeMatchesTemplate; the image keeps its own area bases, and the public members of the
// devmode taken are repaired (RepairPublicMembers). Answers 1 when taken, else 0 (nothing
// changed).
int LoadSpoolerDevmode(SettingsContext* context,
                       SpoolerDevmodeLayout layout = SpoolerDevmodeLayout::kImageLayout);
// SetFieldOption of the field with its model default (GetNodeDefaultValue). 0 for a null
// argument or a field without a place, else 1.
int ItemResetDefault(SettingsContext* context, FieldDescriptor* descriptor);

// --- Header and identity.

// Writes the private header of the image: signature, job-binder word 0, model id and version key
// of the context's driver record, the private size and the three area bases. Nothing for a null
// image; the words of a null context's driver record are 0.
void DevmodeStampHeader(SettingsImage* image, const SettingsContext* context);
// Writes only the three area bases (0, the devmode size, the devmode size + the area-2 size).
void DevmodeStampSizes(SettingsImage* image);
// Identity against the template context's driver record: 1 when the model id, the private size,
// the version key, vdmMachineID and the driver-type rule all hold; 0 otherwise or for null. The
// image needs only its first GetDevmodeSize() bytes. The second argument is not used.
int DevmodeMatchesTemplate(const SettingsImage* image, const void* reserved = nullptr);
// The same without the private size and the version key.
int DevmodeIsSameModel(const SettingsImage* image, const void* reserved = nullptr);
// The same without the version key.
int DevmodeIsCurrent(const SettingsImage* image, const void* reserved = nullptr);
// 1 when the private part begins with the signature "GRYN"; 0 otherwise or for null.
int DevmodeHasSignature(const SettingsImage* image);
// Where the private part of a devmode of bufferBytes bytes begins: its dmSize when the header
// holds it (dmSize at least kDevmodeHeaderBytes) and a private part of this platform's size
// fits behind it inside the buffer; 0 (none) otherwise or for null.
std::uint32_t DevmodePrivateOffset(const BYTE* devmode, std::size_t bufferBytes);

// --- Merge.

// Merges the incoming devmode of incomingBytes bytes (or none: null) into the context under the
// flags (kMerge...; nothing at all, answer 1, without kMergeDevmode or kMergeDevmodeAlso). The
// flags are kept in the work area until the next merge. The incoming devmode is untrusted: one
// whose public part does not lie inside the buffer (fewer bytes than the header, dmSize below
// the header or past the buffer) is not taken at all and the merge goes on as without one; of
// one whose private part does not fit the buffer only the public part is offered. Its private
// part is taken only when it is this model's (the signature and the identity tests, or an older
// version that the upgrade converts), never its area bases. A context whose own dmSize and
// dmDriverExtra do not describe a devmode inside the devmode area takes nothing of an incoming
// devmode (the other steps run). Answers 1 on success, also when nothing was to be done; 0 for a
// null context, a context without work area or image (nothing changed), and when memory for the
// copies is short (then only the kept flags and wdmCtrlWorkPrompt are set).
int DevmodeMerge(SettingsContext* context, const DEVMODEW* incoming, std::size_t incomingBytes,
                 std::uint32_t flags);

// Installs DevmodeBuildDefault into the core's seams (engine start-up).
void InstallDevmodeSeams();
