// The settings engine's services for the driver libraries: what the rendering and user-interface
// libraries call by field and by context, beside the item-level face (engine.h) that the host
// uses. A library reads and writes its settings through a SettingsContext of its kind; the
// context's steps are the library's own builds where its policy (EnginePolicy) names one, so the
// library calls the operations below by their shared names.
//
// Contexts, field descriptors and plug-in lists are opaque here.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct FieldDescriptor;
struct PluginList;
struct PluginNameList;

// --- Contexts.

// The kind word that asks for a rendering context (the creation turns it into the rendering kind).
inline constexpr std::uint32_t kEngineKindRenderingRequest = 0x10000;
// Release types of DestroyContextEx: 0 parks the context for the next creation of the same
// printer and kind (and destroys the one it displaces); 5 destroys it at once.
inline constexpr std::uint16_t kEngineReleasePark = 0;
inline constexpr std::uint16_t kEngineReleaseNow = 5;

// A context of the kind for the printer (flags 0: settings image, model and stored settings);
// null when the printer's model cannot be loaded or memory is short.
SettingsContext* CreateContext(HANDLE printer, HANDLE secondHandle, void* reserved, std::uint32_t kind);
// Releases the context by the type (above); null is ignored.
void DestroyContextEx(SettingsContext* context, std::uint16_t type);
// Destroys the parked contexts (all = 1: every one; 0: those parked longer than 500 ms); answers
// how many.
int FlushContextCaches(int all);
// The printer handle the context was created for.
HANDLE ContextPrinterHandle(const SettingsContext* context);

// --- Devmodes.

// The size of the devmode this build exchanges (public and private part).
std::uint32_t GetDevmodeSize();
// Merges the incoming devmode of incomingBytes bytes (or none: null) into the context under the
// flags (0x8 or 0x2000000 ask for the merge; the high word names the stored-settings class). The
// incoming devmode is untrusted: what does not lie inside incomingBytes is not read. 1, or 0 when
// memory for the copies is short (the context's settings unchanged).
int DevmodeMerge(SettingsContext* context, const DEVMODEW* incoming, std::size_t incomingBytes,
                 std::uint32_t flags);

// --- Fields by id. Readers answer numbers zero- or sign-extended by type, bits 0 or 1, and the
// address of the place of texts and blocks; 0 for a field that does not exist. The out-pointer,
// when not null, receives the field's descriptor (null when there is none). (No default
// arguments here: the engine's own declarations carry them.)

FieldDescriptor* FindField(const SettingsContext* context, std::uint16_t id);
std::uint64_t GetItemValue(const SettingsContext* context, std::uint16_t id, FieldDescriptor** out);
// The item's option index (its value for a field without a value map, its address for a text).
std::uint64_t GetItemOption(const SettingsContext* context, std::uint16_t id, FieldDescriptor** out);
// Writes a value (SetItemValue) or an option (SetItemOption, through the field's value map); texts
// and blocks copy the field's size in bytes from the address in the value, 0 clears them. Each
// marks the field changed and runs the updates that depend on it. 0 when the field does not exist.
int SetItemValue(SettingsContext* context, std::uint16_t id, std::uint64_t value);
int SetItemOption(SettingsContext* context, std::uint16_t id, std::uint64_t option);
int SetFieldValue(SettingsContext* context, FieldDescriptor* d, std::uint64_t value);

// --- Fields of a devmode kept outside a context (a job devmode of public and private part, read
// up to `bytes` bytes and never past GetDevmodeSize()). A field's place is the one the context's
// dictionary gives it in the devmode; the fields of the work areas have none there.

// The field's value in the devmode, in GetItemValue's form (texts and blocks: the address of the
// place inside the devmode); 0 when the field does not exist or has no place inside the bytes.
std::uint64_t GetDevmodeFieldValue(const SettingsContext* context, const void* devmode, std::size_t bytes,
                                   std::uint16_t id);
// What CopyDevmodeField copies: the field alone (a bit without its neighbours), or the whole byte
// that holds it (a bit with the neighbours of its byte; the whole field for a number or a text).
enum class DevmodeFieldCopy { Field, HoldingByte };
// Copies the field from one devmode into another, both of `bytes` bytes. 1 when copied; 0
// (nothing changed) for a null argument, a field that does not exist or one without a place
// inside the bytes.
int CopyDevmodeField(const SettingsContext* context, void* destination, const void* source, std::size_t bytes,
                     std::uint16_t id, DevmodeFieldCopy what);

// --- Paper.

// The width and length (0.1 mm) of the current dmPaperSize; 1, or 0 (outputs untouched) when the
// model does not know the paper.
int GetCurrentPaperExtent(SettingsContext* context, std::int32_t* width, std::int32_t* length);

// --- Rules.

// The answer of the model's judge function for the field (1 or 0), as the rules read it; 0 when
// the model has no judge for it.
std::int32_t JudgePreviewPrint(SettingsContext* context, std::uint16_t fieldId);

// --- Stored settings and device-query state.

// Loads the stored settings of the class (area: -1 all classes) into the context (mode as the
// store reads it); 1 or 0.
int LoadPersistentSettingsClass(HANDLE printer, SettingsContext* context, int area, int mode);
// Reloads the stored settings of the kind (-1 all) from printer data and INI; 1 or 0.
int ReloadPersistentSettings(HANDLE printer, int kind, SettingsContext* context);
// The printer's BidiFlag in the shared device-query INI: present, and set.
int HasBidiFlagInIni(SettingsContext* context);
int IsBidiFlagSet(SettingsContext* context);
// Reloads the device-query results remembered for the printer into the context; 1 or 0.
int ReloadBidiSettings(SettingsContext* context);
// 1 when the printer data's BidiFlag has bit 0 set (the device information was obtained).
int IsDeviceInfoObtained(HANDLE printer);

// --- The driver record.

// The text in a slot of the context's driver record (3: the spool library's file name; 57: the
// driver version text); null when the slot holds none.
LPCWSTR DriverRecordText(const SettingsContext* context, int slot);
inline constexpr int kEngineDriverSlotSpoolLibrary = 3;

// --- Plug-ins.

// The plug-ins of a category (8-bit) for the driver directory (8-bit, without a trailing
// backslash); null when none is listed. Freed with FreePluginList (null accepted).
PluginList* ReadPluginList(const char* category, const char* directory);
int FreePluginList(PluginList* list);
// The count of a list and the ForceRAW value and library path of one of its plug-ins (0 or null
// for an index out of range or a null list).
std::uint32_t PluginListCount(const PluginList* list);
std::uint32_t PluginListForceRaw(const PluginList* list, std::uint32_t index);
const char* PluginListInstallPath(const PluginList* list, std::uint32_t index);
// Frees a counted list of 8-bit names (the filter chain) with its names; null accepted. Always 1.
int FreePluginNameList(PluginNameList* list);
