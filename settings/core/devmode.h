// The private devmode: its layout, its header and the identity tests of a devmode. The defaults of
// a context's image and the merge of an incoming devmode are the engine's (engine/devmode_family.h).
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
