// Fuzz entry point of the device query's readers: the answers of the bidirectional library come
// from the input. The input is a run of answers, one per schema or item the readers ask for, in
// the order they ask: a 16-bit size the library reports, a 32-bit entry count (or, for an item, a
// success word) it answers, then as many bytes as the size says (fewer when the input ends). The
// readers run on one settings context, whose image is put back before each input; afterwards
// every text device item must be terminated and the custom media count must stay within its slots.
#include "fuzz_context.h"

#include "settings/core/field_dictionary.h"
#include "settings/store/device/custom_media.h"
#include "settings/store/device/device_items.h"
#include "settings/store/device/device_query_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The demo printer and a context of it (mode 0), run as the machine's administrator, for the
// process.
gryn::fuzz::FuzzContext& Fuzz() {
    static gryn::fuzz::FuzzContext fuzz({.administrator = true, .createFlags = CreateFlags::kModeFull});
    return fuzz;
}

// The input being answered from.
const std::uint8_t* g_data = nullptr;
std::size_t g_size = 0;

// The next answer: the reported size, the answer word and the bytes that follow.
struct Answer {
    DWORD size = 0;
    std::int32_t word = 0;
    const std::uint8_t* bytes = nullptr;
    std::size_t available = 0;
};

Answer Next() {
    Answer a;
    if (g_size < 6) {
        g_size = 0;
        return a;
    }
    a.size = static_cast<DWORD>(g_data[0] | (g_data[1] << 8));
    std::memcpy(&a.word, g_data + 2, 4);
    g_data += 6;
    g_size -= 6;
    a.bytes = g_data;
    a.available = std::min<std::size_t>(a.size, g_size);
    g_data += a.available;
    g_size -= a.available;
    return a;
}

// A size question and its read take one answer: the size is reported, the read delivers it.
Answer g_pending;
bool g_hasPending = false;

Answer Take(bool sizeQuestion) {
    if (sizeQuestion || !g_hasPending) {
        g_pending = Next();
        g_hasPending = sizeQuestion;
        return g_pending;
    }
    g_hasPending = false;
    return g_pending;
}

INT GetSchema(HANDLE, DWORD, void* buffer, DWORD size, DWORD* bytes) {
    const Answer a = Take(buffer == nullptr);
    if (!buffer) {
        *bytes = a.size;
        return static_cast<INT>(a.size);
    }
    const std::size_t n = std::min<std::size_t>(a.available, size);
    std::memcpy(buffer, a.bytes, n);
    *bytes = static_cast<DWORD>(n);
    return a.word;
}

BOOL GetItem(HANDLE, WORD, DWORD, void* buffer, DWORD size, DWORD* bytes) {
    const Answer a = Take(buffer == nullptr);
    const std::size_t n = buffer ? std::min<std::size_t>(a.available, size) : 0;
    if (n > 0) {
        std::memcpy(buffer, a.bytes, n);
    }
    *bytes = buffer ? static_cast<DWORD>(n) : a.size;
    return a.word & 1;
}

BOOL OpenChannel(HANDLE, HANDLE* channel, WORD, DWORD) {
    *channel = nullptr;
    return TRUE;
}

const BidiApiTable kTable = {0, nullptr, nullptr, nullptr, OpenChannel, nullptr, nullptr, GetSchema, GetItem};

// The text device items of the context's dictionary (found once: the rows stay for the process).
const std::vector<const FieldDescriptor*>& TextRows(SettingsContext* c) {
    static const std::vector<const FieldDescriptor*> rows = [c] {
        std::vector<const FieldDescriptor*> found;
        for (int i = 0; i < c->dictionary->count; ++i) {
            if (IsDeviceTextItem(&c->dictionary->rows[i])) {
                found.push_back(&c->dictionary->rows[i]);
            }
        }
        return found;
    }();
    return rows;
}

// Every text device item is terminated within its field.
void CheckTexts(SettingsContext* c) {
    for (const FieldDescriptor* row : TextRows(c)) {
        const BYTE* place = FieldAddress(c, row);
        if (!place || std::memchr(place, 0, FieldSize(row)) == nullptr) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gryn::fuzz::FuzzContext& fuzz = Fuzz();
    SettingsContext* context = fuzz.Context();
    if (!context) {
        return 0;
    }
    // Each input starts from the image as it was made; what a query stores (printer data) stays
    // in memory and goes with the input.
    fuzz.Reset();
    const gryn::fuzz::DroppedStoreWrites dropped;
    g_data = data;
    g_size = size;
    g_hasPending = false;
    BidiSession session{&kTable, nullptr, nullptr, context};
    ReadDeviceInfo(&session);
    ReadDeviceCustomMedia(&session);
    CheckTexts(context);
    if (GetItemValue(context, FieldId::wdmCustomMediaDataNum) > kCustomMediaSlotCount) {
        __builtin_trap();
    }
    return 0;
}
