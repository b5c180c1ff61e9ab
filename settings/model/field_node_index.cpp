// The per-model index of the transact walk that follows a change (RefreshAllFieldNodes).
#include "settings/model/field_node_index.h"

#include "settings/core/field_dictionary.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"

#include <memory>
#include <mutex>
#include <new>

namespace {

struct ModelSteps {
    const ModelDescription* model;
    std::unique_ptr<std::vector<FieldNodeStep>> steps;
};

// Models stay loaded until FreeModelList, so their few indexes live in one list, made at the
// first ask and freed with the models (a library image that is unloaded leaves nothing behind).
std::mutex g_indexLock;
std::vector<ModelSteps>* g_indexes = nullptr;

// The fields whose entry GetFieldNode chooses with the current settings.
bool IsSettingsDependentNode(std::uint16_t field) {
    return field == 340 || field == 341;
}

bool HasTransacts(const UiEntry* node) {
    return node && node->rules && node->rules->transactList != 0;
}

std::unique_ptr<std::vector<FieldNodeStep>> BuildSteps(SettingsContext* context) {
    auto steps = std::unique_ptr<std::vector<FieldNodeStep>>(new (std::nothrow) std::vector<FieldNodeStep>());
    if (!steps) {
        return nullptr;
    }
    const StaticFieldDescriptor* table = GetStaticFieldTable();
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<std::uint16_t>(table[i].id);
        if (field == 0) {
            continue;
        }
        if (IsSettingsDependentNode(field)) {
            steps->push_back({field, nullptr});
            continue;
        }
        const UiEntry* node = LookupFieldNode(field, context);
        if (HasTransacts(node)) {
            steps->push_back({field, node});
        }
    }
    return steps;
}

} // namespace

const std::vector<FieldNodeStep>* GetFieldNodeSteps(SettingsContext* context) {
    if (!context || !context->model) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_indexLock);
    if (!g_indexes) {
        g_indexes = new (std::nothrow) std::vector<ModelSteps>();
        if (!g_indexes) {
            return nullptr;
        }
    }
    for (const ModelSteps& row : *g_indexes) {
        if (row.model == context->model) {
            return row.steps.get();
        }
    }
    std::unique_ptr<std::vector<FieldNodeStep>> steps = BuildSteps(context);
    if (!steps) {
        return nullptr;
    }
    const std::vector<FieldNodeStep>* answer = steps.get();
    g_indexes->push_back({context->model, std::move(steps)});
    return answer;
}

void FreeFieldNodeIndexes() {
    std::lock_guard<std::mutex> guard(g_indexLock);
    delete g_indexes;
    g_indexes = nullptr;
}
