// The process's loaded-model list and LoadModel: a model comes from the list, else from the
// cache file beside the data file, else from parsing the data file (which writes the cache).
#include "settings/model/desc_reader.h"
#include "settings/model/field_node_index.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/item_name_index.h"
#include "settings/model/image_internal.h"

#include "platform/folder_security.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/environment.h"
#include "settings/core/text_util.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

// One listed model, under the whole path of its data file.
struct LoadedModelNode {
    LoadedModelNode* next;
    ModelDescription* model;
    WCHAR* path;
};

// The list of this library, in order of loading. Its lock is taken by every LoadModel inside
// the global mutex, so that contexts created without the global mutex load one at a time too.
LoadedModelNode* g_models = nullptr;
std::mutex g_listLock;
std::atomic<std::uint32_t> g_parseCount{0};

// A text of at most `limit` units, up to its first NUL.
std::u16string_view BoundedText(const WCHAR* text, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && text[n]) {
        ++n;
    }
    return {text, n};
}

std::u16string_view DriverVersion(const SettingsContext* context) {
    return WView(DriverRecordText(context->driverRecord, kDrvVersionText));
}

// The model of the context's data file; the list's lock is held.
ModelDescription* LoadListedModel(SettingsContext* context) {
    LPWSTR path = GetDriverDataFile(context->printer);
    if (!path) {
        return nullptr;
    }
    if (ModelDescription* listed = FindLoadedModel(path)) {
        FreeGlobal(path);
        return listed;
    }
    // The first load of the model in this process clears what writers of the cache that died
    // left behind.
    RemoveCacheTemporaries(path);
    int mayWrite = 1;
    ModelDescription* model = LoadCachedModel(path, DriverVersion(context), &mayWrite);
    if (!model) {
        model = BuildModelFromFile(context, path, mayWrite);
    }
    if (model && !AddLoadedModel(model, path)) {
        FreeGlobal(model);
        model = nullptr;
    }
    FreeGlobal(path);
    return model;
}

} // namespace

ModelDescription* LoadCachedModel(LPCWSTR dataPath, std::u16string_view driverVersion, int* mayWrite) {
    if (mayWrite) {
        *mayWrite = 1;
    }
    ModelDescription* block = dataPath ? LoadCacheFile(dataPath) : nullptr;
    if (!block) {
        return nullptr;
    }
    // The cache serves only a description of the driver's own version. Its stamp proves it was
    // made from the data file as it is now, and a cache is written only when the file's version
    // (its first FileVersion statement) is the block's: the block's version is the file's, so the
    // file is not read again for it. A cache of another version, or one that fails its check, is
    // deleted; a model rebuilt for another version is not written.
    bool driversOwn = EqualsNoCase(BoundedText(block->header.fileVersion, 16), driverVersion);
    if (mayWrite) {
        *mayWrite = driversOwn ? 1 : 0;
    }
    if (driversOwn && DescRelocate(block, block->header.totalSize)) {
        return block;
    }
    FreeGlobal(block);
    DeleteCacheFile(dataPath);
    return nullptr;
}

ModelDescription* FindLoadedModel(LPCWSTR dataPath) {
    if (!dataPath) {
        return nullptr;
    }
    for (LoadedModelNode* node = g_models; node; node = node->next) {
        if (EqualsNoCase(WView(node->path), WView(dataPath))) {
            return node->model;
        }
    }
    return nullptr;
}

int AddLoadedModel(ModelDescription* model, LPCWSTR dataPath) {
    if (!model || !dataPath) {
        return 0;
    }
    std::size_t units = WView(dataPath).size() + 1;
    auto* node = static_cast<LoadedModelNode*>(AllocZeroed(sizeof(LoadedModelNode)));
    auto* path = node && units < 0x7FFFFFFF / sizeof(WCHAR)
                     ? static_cast<WCHAR*>(AllocZeroed(static_cast<std::uint32_t>(units * sizeof(WCHAR))))
                     : nullptr;
    if (!path) {
        FreeGlobal(node);
        return 0;
    }
    std::memcpy(path, dataPath, units * sizeof(WCHAR));
    node->model = model;
    node->path = path;
    LoadedModelNode** tail = &g_models;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = node;
    return 1;
}

ModelDescription* BuildModelFromFile(SettingsContext* context, LPCWSTR dataPath, int mayWrite) {
    if (!context || !dataPath) {
        return nullptr;
    }
    // One read of the data file: the parse takes its bytes block by block and hashes them as it
    // goes, so the stamp names exactly the bytes the model was made from.
    DescFileFacts facts{};
    DescParseOptions options{nullptr, &facts};
    g_parseCount.fetch_add(1);
    DescParseContext* parse = DescParseFile(dataPath, &options);
    if (!parse) {
        return nullptr;
    }
    // A cache holds the version of its data file: a description whose FileVersion statements
    // disagree (the block keeps the last, the file's version is the first) is not cached.
    bool oneVersion =
        EqualsNoCase(BoundedText(parse->firstFileVersion, 15), BoundedText(parse->header->fileVersion, 16));
    ModelDescription* block = DescBuildModel(parse);
    if (!block) {
        return nullptr;
    }
    std::uint32_t total = block->header.totalSize;
    ModelImageStamp* stamp = ImageStampOf(block, total);
    stamp->dataFileSize = facts.size;
    stamp->dataFileTime = facts.writeTime;
    stamp->dataFileHash = facts.hash;
    SealModelImage(block);
    bool written = mayWrite && oneVersion &&
                   EqualsNoCase(BoundedText(block->header.fileVersion, 16), DriverVersion(context)) &&
                   WriteCacheFile(block, dataPath);
    if (!DescRelocate(block, total)) {
        // A block this build cannot read back is neither used nor left behind as a cache.
        if (written) {
            DeleteCacheFile(dataPath);
        }
        FreeGlobal(block);
        return nullptr;
    }
    return block;
}

ModelDescription* LoadModel(SettingsContext* context) {
    if (!context) {
        return nullptr;
    }
    EnterGlobalMutex(context);
    ModelDescription* model = nullptr;
    {
        // The model file and its cache file lie in the driver folder: the security stored with
        // the folders above them is read once for both opens.
        const gryn::FolderSecurityOnce folders;
        std::lock_guard<std::mutex> guard(g_listLock);
        model = LoadListedModel(context);
    }
    LeaveGlobalMutex(context);
    return model;
}

void FreeModelList() {
    std::lock_guard<std::mutex> guard(g_listLock);
    FreeFieldNodeIndexes();
    FreePaperIndexes();
    FreeItemNameIndexes();
    while (g_models) {
        LoadedModelNode* next = g_models->next;
        FreeGlobal(g_models->model);
        FreeGlobal(g_models->path);
        FreeGlobal(g_models);
        g_models = next;
    }
}

std::uint32_t ModelParseCountForTests() {
    return g_parseCount.load();
}
