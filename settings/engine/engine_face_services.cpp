// The services of the driver libraries (services.h) that are not the layers' own operations: small
// readers over the context, the paper geometry and the plug-in lists.
#include "settings/engine/services.h"

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/model/paper_geometry.h"
#include "settings/store/plugins/plugin_registry.h"

#include <cstring>

// Answers small questions from driver code about a context, a devmode or a plug-in list. Field
// reads and copies share one path: the id is looked up in the context, then its descriptor gives
// the address within the devmode's byte count. Missing contexts or lists yield null or 0 in the
// simple readers.
HANDLE ContextPrinterHandle(const SettingsContext* context) {
    return context ? context->printer : nullptr;
}

int GetCurrentPaperExtent(SettingsContext* context, std::int32_t* width, std::int32_t* length) {
    // On failure neither output is written, so callers must check the result first. Either pointer
    // may be null.
    PaperExtent extent{};
    if (!context || !ComputeCurrentPaperExtent(context, &extent)) {
        return 0;
    }
    if (width) {
        *width = extent.width;
    }
    if (length) {
        *length = extent.length;
    }
    return 1;
}

std::uint64_t GetDevmodeFieldValue(const SettingsContext* context, const void* devmode, std::size_t bytes,
                                   std::uint16_t id) {
    const FieldDescriptor* d = FindField(context, id);
    auto* bytesOf = static_cast<BYTE*>(const_cast<void*>(devmode));
    return ReadFieldAt(FieldAddressInDevmode(bytesOf, bytes, d), d);
}

int CopyDevmodeField(const SettingsContext* context, void* destination, const void* source, std::size_t bytes,
                     std::uint16_t id, DevmodeFieldCopy what) {
    const FieldDescriptor* d = FindField(context, id);
    BYTE* to = FieldAddressInDevmode(static_cast<BYTE*>(destination), bytes, d);
    // The cast only fits the helper's signature; the source is just read.
    const BYTE* from = FieldAddressInDevmode(static_cast<BYTE*>(const_cast<void*>(source)), bytes, d);
    if (!to || !from) {
        return 0;
    }
    const std::uint32_t code = FieldTypeCode(d);
    // Fields of whole bytes ignore the copy mode, and memmove allows overlapping buffers.
    if (!IsBitType(code)) {
        std::memmove(to, from, FieldSize(d));
        return 1;
    }
    if (what == DevmodeFieldCopy::HoldingByte) {
        // Eight bit codes share a byte: a code 10 above the first gives byte 1. Neighbouring bits
        // in that byte are copied too.
        const std::uint32_t byte = (code - kTypeFirstBit) >> 3;
        to[byte] = from[byte];
        return 1;
    }
    WriteFieldAt(to, d, ReadFieldAt(from, d));
    return 1;
}

LPCWSTR DriverRecordText(const SettingsContext* context, int slot) {
    // Calls the overload taking a driver record, so this is not recursion.
    return context ? DriverRecordText(context->driverRecord, slot) : nullptr;
}

std::uint32_t PluginListCount(const PluginList* list) {
    return list ? list->count : 0;
}

std::uint32_t PluginListForceRaw(const PluginList* list, std::uint32_t index) {
    // A 0 can also mean a bad index or an empty entry.
    return list && index < list->count && list->items[index] ? list->items[index]->forceRaw : 0;
}

const char* PluginListInstallPath(const PluginList* list, std::uint32_t index) {
    return list && index < list->count && list->items[index] ? list->items[index]->installPath : nullptr;
}
