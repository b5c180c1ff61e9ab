// Creating, parking and destroying settings contexts, the two caches of parked contexts, and the
// lookups of the driver's model list.
//
// A released context is parked for a short time in one of two process-wide caches of two slots
// and handed out again to the next creation for the same printer, printer name and kind. Cache 1
// receives contexts released with type 4 and serves kind ContextKind::kDeviceCaps; cache 2 receives type 0
// and serves every other kind. Each cache is guarded by its own library lock (1 and 2). A parked
// context older than kContextMaxAgeMs is destroyed by the next take of any thread.
#pragma once

#include "platform/winspool.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/context_policy.h"
#include "settings/core/public/contexts.h"

#include <cstdint>

// Extra argument of CreateContextEx: take only a parked document-properties context whose
// document-properties mode is DocPropertiesMode::kCopy.
constexpr std::uint32_t kExtraSameDocPropertiesMode = 2;

// Age in milliseconds after which a parked context is destroyed instead of handed out.
constexpr std::uint32_t kContextMaxAgeMs = 500;

// The library's template context: the static pages, name tables and driver record and an
// all-zero work area; its dictionary is null (the static form is GetStaticFieldTable()). Never
// null; read-only, valid for the life of the process.
const SettingsContext* GetTemplateContext();

// CreateContextEx (public/contexts.h) for a context that follows the policy record
// (context_policy.h; null: the registered default), as a library's own creation does. A parked
// context is handed out again only to a creation with the same record. The record outlives the
// context, parked or not.
SettingsContext* CreateContextEx(HANDLE printer, HANDLE secondHandle, void* reserved, CreateFlags flags,
                                 ContextKind kind, std::uint32_t extra, const PRINTER_INFO_2W* info,
                                 const ContextPolicy* policy);
// DestroyContextEx with ReleaseType::kPark.
void DestroyContext(SettingsContext* context);
// Parks the context in the cache of the type: null when it took a free slot, the context it pushed
// out of a full cache (the oldest), or the context itself when it is not parked (types other than
// 0 and 4, no image, job-binder bit set). The caller destroys what is answered. Null for null.
SettingsContext* ReleaseContext(SettingsContext* context, ReleaseType type);
// Destroys the expired parked contexts, then takes the first parked context that matches out of
// its cache: the printer handle (unless flags has CreateFlags::kTakeParkedAnyHandle), flags
// CreateFlags::kModeFull or with kTakeParkedAnyFlags, the kind, the printer name (case-sensitive; from the
// information, else from the spooler), and for ContextKind::kDocumentProperties with extra 2 the
// document-properties mode 2, and the policy record (null: the registered default, ContextSteps::policy).
// Null when none matches or the printer name cannot be read.
SettingsContext* TakeCachedContext(HANDLE printer, void* reserved1, void* reserved2, CreateFlags flags,
                                   ContextKind kind, std::uint32_t extra, const PRINTER_INFO_2W* info,
                                   const ContextPolicy* policy = nullptr);
// Empties both caches without destroying anything (process start).
void ResetContextCaches();
// The system's millisecond tick count (wraps after 2^32 ms).
std::uint32_t TickCount();

// The printer name of GetPrinterW level 2 in a new zero-filled block; null when the spooler call
// fails or memory is short. The caller frees it with FreeGlobal.
LPWSTR GetPrinterNameOf(HANDLE printer);

// Copies the current image over the saved image and gives the saved image its own copies of the
// device fonts (10006/10007), option fonts (10008/10009) and font table (10004/10005); a table
// that is missing or cannot be copied is left out with count 0. 0 without a saved image, else 1.
int CopySavedFontTables(SettingsContext* context);
// Frees the three font tables the saved image refers to and clears their counts and places.
// 0 without a work area or saved image, else 1.
int FreeSavedFontTables(SettingsContext* context);

// The first row of the context's model list whose driver name equals the name (case-sensitive);
// null when none or for a null argument. The row belongs to the driver record's list.
const ModelRow* FindModelByName(const SettingsContext* context, LPCWSTR driverName);
// Rows of the context's model list; 0 for a null context or a record without a list.
int ModelRowCount(const SettingsContext* context);
// Row n of the model list; null when n is outside the list.
const ModelRow* ModelRowAt(const SettingsContext* context, int index);

// Frees the context's resource module and second module when they are loaded and clears both
// slots; nothing for a null context.
void ResDllFree(SettingsContext* context);
