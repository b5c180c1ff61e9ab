// The process's loaded-model list and LoadModel: a model comes from the list, else from the
// cache file beside the data file, else from parsing the data file (which writes the cache).
#include "settings/model/desc_reader.h"
#include "settings/model/field_node_index.h"
#include "settings/model/image_internal.h"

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

// The data file mapped with its facts, for one parse: the hash and the parse read the same bytes.
struct MappedDataFile {
    const BYTE* view = nullptr;
    std::size_t size = 0;
    DataFileFacts facts{};
};

bool MapForParse(LPCWSTR path, MappedDataFile* data) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    FILETIME written{};
    LARGE_INTEGER size{};
    bool ok = GetFileTime(file, nullptr, nullptr, &written) && GetFileSizeEx(file, &size) &&
              size.QuadPart > 0 && size.QuadPart <= 0xFFFFFFFFLL;
    HANDLE section = ok ? CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
    CloseHandle(file);
    if (!section) {
        return false;
    }
    data->view = static_cast<const BYTE*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0));
    CloseHandle(section);
    if (!data->view) {
        return false;
    }
    data->size = static_cast<std::size_t>(size.QuadPart);
    data->facts.size = data->size;
    data->facts.writeTime =
        (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    data->facts.hash = HashDataBytes(data->view, data->size);
    return true;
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
    ModelDescription* model = nullptr;
    int mayWrite = 1;
    if (ModelDescription* block = LoadCacheFile(path)) {
        // The cache serves only a description of the driver's own version, and only one of the
        // data file's version; a cache that fails its check is rebuilt.
        WCHAR version[16] = {};
        DescReadFileVersion(path, version);
        std::u16string_view fileVersion = BoundedText(version, 15);
        mayWrite = EqualsNoCase(fileVersion, DriverVersion(context)) ? 1 : 0;
        if (mayWrite && EqualsNoCase(BoundedText(block->header.fileVersion, 16), fileVersion) &&
            DescRelocate(block, block->header.totalSize)) {
            model = block;
        } else {
            FreeGlobal(block);
            DeleteCacheFile(path);
        }
    }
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
    MappedDataFile data;
    if (!MapForParse(dataPath, &data)) {
        return nullptr;
    }
    g_parseCount.fetch_add(1);
    DescParseContext* parse = DescParseBuffer(data.view, data.size);
    UnmapViewOfFile(data.view);
    ModelDescription* block = parse ? DescBuildModel(parse) : nullptr;
    if (!block) {
        return nullptr;
    }
    std::uint32_t total = block->header.totalSize;
    ModelImageStamp* stamp = ImageStampOf(block, total);
    stamp->dataFileSize = data.facts.size;
    stamp->dataFileTime = data.facts.writeTime;
    stamp->dataFileHash = data.facts.hash;
    SealModelImage(block);
    bool written = mayWrite &&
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
        std::lock_guard<std::mutex> guard(g_listLock);
        model = LoadListedModel(context);
    }
    LeaveGlobalMutex(context);
    return model;
}

void FreeModelList() {
    std::lock_guard<std::mutex> guard(g_listLock);
    FreeFieldNodeIndexes();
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
