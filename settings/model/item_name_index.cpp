// The per-model index of the items by name (EngineFindItem).
#include "settings/model/item_name_index.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/model/model_image.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Rows are matched by the model's address alone, so a row must not outlive its model: another
// model loaded at the same address would be given the old index.
struct ModelNames {
    const ModelDescription* model;
    std::unique_ptr<ItemNameIndex> index;
};

// Models stay loaded until FreeModelList, so their few indexes live in one list, made at the
// first ask and freed with the models.
std::mutex g_indexLock;
std::vector<ModelNames>* g_indexes = nullptr;

std::string Narrow(LPCWSTR text) {
    std::string out;
    for (; text && *text; ++text) {
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return out;
}

std::unique_ptr<ItemNameIndex> BuildIndex(const SettingsContext* context) {
    auto index = std::unique_ptr<ItemNameIndex>(new (std::nothrow) ItemNameIndex());
    if (!index) {
        return nullptr;
    }
    for (const UiEntry* entry = context->model->header.entries; entry; entry = entry->next) {
        if (!IsListedUiEntry(entry)) {
            continue;
        }
        // The first entry that carries a name keeps it, as a search in model order finds it.
        const ModelEntry* named = ModelEntryById(context, entry->key);
        if (named && named->name) {
            index->emplace(FoldItemName(std::string_view(named->name)), entry);
        }
        // Field key names share the map with entry names, so an earlier entry's field key also
        // keeps a later entry's name out.
        if (const LPCWSTR field = FieldKeyName(context, FieldIdOf(entry->itemId))) {
            index->emplace(FoldItemName(Narrow(field)), entry);
        }
    }
    return index;
}

} // namespace

std::string FoldItemName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        // The explicit range keeps the folding independent of the locale: "Duplex1" becomes
        // "DUPLEX1", and bytes above 0x7F pass unchanged.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
    }
    return folded;
}

const ItemNameIndex* GetItemNameIndex(const SettingsContext* context) {
    if (!context || !context->model || !context->dictionary ||
        (context->modelEntries && context->modelEntries != GetModelEntryTable())) {
        return nullptr;
    }
    // Held through the build as well, so two threads asking for the same new model cannot both
    // build and add a row.
    std::lock_guard<std::mutex> guard(g_indexLock);
    if (!g_indexes) {
        g_indexes = new (std::nothrow) std::vector<ModelNames>();
        if (!g_indexes) {
            return nullptr;
        }
    }
    for (const ModelNames& row : *g_indexes) {
        if (row.model == context->model) {
            return row.index.get();
        }
    }
    std::unique_ptr<ItemNameIndex> index = BuildIndex(context);
    // A failed build adds no row, so the next ask tries again.
    if (!index) {
        return nullptr;
    }
    // Taken before the move empties the pointer. The index is a heap object of its own, so this
    // address stays valid when the vector grows.
    const ItemNameIndex* answer = index.get();
    g_indexes->push_back({context->model, std::move(index)});
    return answer;
}

void FreeItemNameIndexes() {
    std::lock_guard<std::mutex> guard(g_indexLock);
    // Destroys the indexes along with the rows, so pointers returned by GetItemNameIndex are dead
    // from here on.
    delete g_indexes;
    g_indexes = nullptr;
}
