// Small readers of the compiled model: the UI resource library name and list lengths.
#include "settings/model/model_readers.h"

#include "settings/model/model_image.h"

namespace {

// More records than any list of a model description holds.
constexpr int kMaxListNodes = 65536;

// Every record of a list starts with this link.
struct ListLink {
    const ListLink* next;
};

} // namespace

LPCWSTR GetUiResLibraryName(const SettingsContext* context) {
    if (!context || !context->model) {
        return nullptr;
    }
    return context->model->header.uiResDllName;
}

int CountListNodes(const void* first) {
    int count = 0;
    for (auto* node = static_cast<const ListLink*>(first); node && count < kMaxListNodes; node = node->next) {
        ++count;
    }
    return count;
}
