// The engine's face: a device query of a printer and what it stored.
#include "settings/engine/engine_context.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/store/device/device_info.h"
#include "settings/store/device/device_items.h"
#include "settings/store/device/device_query.h"

namespace {

// Where the outcome of the query was kept: printer data, or the common INI for a user who may not
// write printer data.
EngineQueryStore StoredWhere(SettingsContext* context) {
    DWORD flag = 0;
    const bool inIni = HasBidiFlagInIni(context) != 0;
    if (GetBidiFlagData(context->printer, &flag) && flag == 1 && !inIni) {
        return EngineQueryStore::PrinterData;
    }
    return inIni ? EngineQueryStore::CommonIni : EngineQueryStore::Nowhere;
}

// Every device item of the context that is not zero or empty, in the dictionary's order.
std::vector<EngineDeviceItem> StoredItems(SettingsContext* context) {
    std::vector<EngineDeviceItem> items;
    const FieldDictionary* dictionary = context->dictionary;
    for (int i = 0; dictionary && i < dictionary->count; ++i) {
        const FieldDescriptor* row = &dictionary->rows[i];
        const LPCWSTR name = FieldKeyName(context, FieldIdOf(static_cast<std::uint16_t>(row->id)));
        if (!IsDeviceItem(row) || !name) {
            continue;
        }
        const std::uint64_t value = GetFieldValue(context, row);
        EngineDeviceItem item;
        item.name = name;
        if (IsDeviceTextItem(row)) {
            const char* text = reinterpret_cast<const char*>(value);
            if (!text || !*text) {
                continue;
            }
            item.isText = true;
            item.text = text;
        } else if (static_cast<std::int32_t>(value) != 0) {
            item.number = static_cast<std::int32_t>(value);
        } else {
            continue;
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

bool EngineQueryDevice(EngineContext* context, EngineDeviceReport* report) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !report) {
        return false;
    }
    if (!ObtainDeviceInfoQuiet(settings) || GetWorkField710(settings) != 1) {
        return false;
    }
    *report = EngineDeviceReport{};
    report->store = StoredWhere(settings);
    DWORD flag = 0;
    if (HasBidiFlagInIni(settings)) {
        report->hasBidiFlag = true;
        report->bidiFlag = static_cast<std::uint32_t>(IsBidiFlagSet(settings));
    } else if (GetBidiFlagData(settings->printer, &flag)) {
        report->hasBidiFlag = true;
        report->bidiFlag = flag;
    }
    report->bidiFunctions = static_cast<int>(GetWorkField722(settings));
    report->items = StoredItems(settings);
    return true;
}
