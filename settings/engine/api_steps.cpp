// The settings engine's steps for the driver API's handles and status sets: the printer of a call,
// the handle's block, the snapshots a set takes, the before-image, and the item tests.
#include "settings/core/context.h"
#include "settings/core/context_api.h"
#include "settings/core/driver_api_block.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/pages.h"
#include "settings/core/paths.h"
#include "settings/core/setting_predicates.h"
#include "settings/core/static_tables.h"
#include "settings/engine/api.h"
#include "settings/engine/public_devmode.h"
#include "settings/model/change_propagation.h"
#include "settings/model/item_nodes.h"
#include "settings/store/modules/module_chapters.h"
#include "settings/store/persist/persist_internal.h"
#include "settings/store/persist/persistent_settings.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Supports a driver API call from its printer handles to the stored result of a status set. A
// caller swaps in its printers and gets the former pair back, which it can pass in again to undo
// the swap. The API block in the work area holds the last error between calls. Around a set, a
// snapshot allows a full return to the earlier state, while the before-image serves to tell which
// items changed. The node and page tests decide whether an item is offered at all.
ContextPrinters SwapContextPrinters(SettingsContext* context, ContextPrinters printers) {
    if (!context) {
        return {};
    }
    const ContextPrinters before{context->printer, context->secondHandle};
    context->printer = printers.printer;
    context->secondHandle = printers.second;
    return before;
}

// May be called repeatedly: an existing block is kept together with its last error. Allocation
// does not throw, so a lack of memory shows as a result of 0.
int AttachDriverApiBlock(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    if (!context->work->driverApi) {
        context->work->driverApi = new (std::nothrow) DrvApiBlock{};
    }
    return context->work->driverApi ? 1 : 0;
}

void DetachDriverApiBlock(SettingsContext* context) {
    if (context && context->work) {
        delete context->work->driverApi;
        // The pointer is cleared so that HasDriverApiBlock reports no block, and so that a second
        // detach deletes null, which does nothing.
        context->work->driverApi = nullptr;
    }
}

int HasDriverApiBlock(const SettingsContext* context) {
    return context && context->work && context->work->driverApi ? 1 : 0;
}

// A result of 0 also stands for a context without a block.
DWORD GetDriverApiLastError(const SettingsContext* context) {
    return HasDriverApiBlock(context) ? context->work->driverApi->lastError : 0;
}

// Without an attached block the code is dropped, so AttachDriverApiBlock has to come first.
void SetDriverApiLastError(SettingsContext* context, DWORD code) {
    if (HasDriverApiBlock(context)) {
        context->work->driverApi->lastError = code;
    }
}

// --- Snapshots of a status set.

struct StatusSnapshot {
    std::vector<BYTE> devmode;
    std::vector<BYTE> area3;
    std::vector<BYTE> chapters; // the whole table as allocated; empty without one
};

namespace {

// The rows of the context's chapter table as the chapter module allocated them (wdmChapterMax + 1);
// 0 without a table.
std::size_t ChapterTableRows(const SettingsContext* context) {
    if (!context->work || !context->work->chapterTable) {
        return 0;
    }
    // The value is cut to 16 bits before one is added in size_t, so 65535 gives 65536 rows instead
    // of wrapping to 0.
    return static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterMax)) + std::size_t{1};
}

} // namespace

// Copies the devmode bytes, area 3 and the chapter table as they stand before a set. The caller
// owns the result and ends it with exactly one call of RestoreStatusSnapshot or
// FreeStatusSnapshot. Null means that the image or area 3 is missing or that memory ran out.
StatusSnapshot* TakeStatusSnapshot(SettingsContext* context) {
    SettingsImage* image = context ? GetSettingsImage(context) : nullptr;
    BYTE* area3 = image ? GetSettingsArea3(context) : nullptr;
    if (!image || !area3) {
        return nullptr;
    }
    try {
        auto* snapshot = new StatusSnapshot;
        const BYTE* bytes = ImageBytes(image);
        snapshot->devmode.assign(bytes, bytes + GetDevmodeSize());
        snapshot->area3.assign(area3, area3 + GetSettingsArea3Size());
        const std::size_t rows = ChapterTableRows(context);
        const auto* table =
            reinterpret_cast<const BYTE*>(context->work ? context->work->chapterTable : nullptr);
        // A nonzero row count implies a work area and a table, because ChapterTableRows checks
        // both; the pointer is therefore valid here.
        if (rows) {
            snapshot->chapters.assign(table, table + rows * sizeof(ChapterEntry));
        }
        return snapshot;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Puts the copies back and uses up the snapshot, which is deleted even when the context has no
// image; the caller must not touch it afterwards.
void RestoreStatusSnapshot(SettingsContext* context, StatusSnapshot* snapshot) {
    if (!snapshot) {
        return;
    }
    SettingsImage* image = context ? GetSettingsImage(context) : nullptr;
    if (image) {
        std::memcpy(ImageBytes(image), snapshot->devmode.data(), snapshot->devmode.size());
        if (BYTE* area3 = GetSettingsArea3(context)) {
            std::memcpy(area3, snapshot->area3.data(), snapshot->area3.size());
        }
        SaveClass3Settings(context);
        // The table may have been reallocated by the set: only the rows both hold go back.
        const std::size_t bytes =
            std::min(snapshot->chapters.size(), ChapterTableRows(context) * sizeof(ChapterEntry));
        if (bytes) {
            std::memcpy(context->work->chapterTable, snapshot->chapters.data(), bytes);
            // The save above ran before the chapter rows were back, so the settings are saved once
            // more after them.
            SaveClass3Settings(context);
        }
    }
    delete snapshot;
}

void FreeStatusSnapshot(StatusSnapshot* snapshot) {
    delete snapshot;
}

// Returns the used rows as raw bytes: wdmChapterNum + 1 of them, but never more than were
// allocated. With a maximum of 20 and a number of 3 that is 4 rows. The string may contain zero
// bytes, so its size counts, not a terminator.
std::string ChapterTableBytes(const SettingsContext* context) {
    if (!context) {
        return {};
    }
    const std::size_t rows =
        std::min<std::size_t>(ChapterTableRows(context),
                              static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterNum)) + 1u);
    if (!rows) {
        return {};
    }
    const auto* table = reinterpret_cast<const char*>(context->work->chapterTable);
    return std::string(table, rows * sizeof(ChapterEntry));
}

// --- Stored settings and the before-image.

int ReloadStatusSettings(SettingsContext* context) {
    return context ? ReloadPersistentSettings(context->printer, ReloadKind::kAreas3And1, context) : 0;
}

int SaveWorkAreaSettings(SettingsContext* context) {
    return SaveClass3Settings(context);
}

int HasBeforeImage(const SettingsContext* context) {
    return context && context->work && context->work->savedImage ? 1 : 0;
}

// Replaces an existing before-image with the current state, so that later comparisons start from
// here. It does not create one where none was held.
int RenewBeforeImage(SettingsContext* context) {
    if (!HasBeforeImage(context)) {
        return 0;
    }
    FreeSavedFontTables(context);
    CopySavedFontTables(context);
    return 1;
}

namespace {

// The length of a text in its place: 8-bit characters, or 16-bit ones for the wide types.
std::size_t TextLength(const BYTE* place, std::uint32_t size, bool wide) {
    // The result is in bytes for both kinds, which lets the caller hand it to memcmp. A wide "AB"
    // gives 4. A text that fills its place without a terminator gives the whole size, and an odd
    // last byte of a wide place is left out.
    std::size_t n = 0;
    if (wide) {
        while (n + 1 < size && (place[n] | place[n + 1])) {
            n += 2;
        }
        return n;
    }
    while (n < size && place[n]) {
        ++n;
    }
    return n;
}

bool IsComparedAsText(std::uint32_t code) {
    return code == 7 || code == 10 || code == 11 || code == 13 || code == 14 || code == 15;
}

} // namespace

// Reports whether an item differs from its before-image. Text types are compared by their bytes up
// to the terminator, so leftovers behind it do not count as a change; the other types are compared
// by value. kMissing means there is no before-image, no such field, or no place for its text.
ItemChange CompareWithBeforeImage(const SettingsContext* context, FieldId id) {
    if (!HasBeforeImage(context)) {
        return ItemChange::kMissing;
    }
    FieldDescriptor* d = FindField(context, id);
    if (!d) {
        return ItemChange::kMissing;
    }
    const std::uint32_t code = FieldTypeCode(d);
    if (!IsComparedAsText(code)) {
        return GetItemValueSaved(context, id) == GetItemValue(context, id) ? ItemChange::kSame
                                                                           : ItemChange::kChanged;
    }
    const BYTE* before = FieldAddressSaved(context, d);
    const BYTE* now = FieldAddress(context, d);
    if (!before || !now) {
        return ItemChange::kMissing;
    }
    const bool wide = code == kTypeWideTextB;
    const std::size_t a = TextLength(before, FieldSize(d), wide);
    const std::size_t b = TextLength(now, FieldSize(d), wide);
    // An empty text on either side counts as unchanged: "abc" against "" gives kSame, while "abc"
    // against "abd" gives kChanged.
    if (a == 0 || b == 0) {
        return ItemChange::kSame;
    }
    return a == b && std::memcmp(before, now, a) == 0 ? ItemChange::kSame : ItemChange::kChanged;
}

std::uint64_t GetItemValueBefore(const SettingsContext* context, FieldId id) {
    return HasBeforeImage(context) ? GetItemValueSaved(context, id) : 0;
}

// --- Items and their nodes.

UiEntry* NodeOfItem(SettingsContext* context, FieldId id) {
    if (!context) {
        return nullptr;
    }
    if (const FieldOptionLink* link = FindFieldOptionLink(id)) {
        PageRecord* page = FindPageById(context, link->entry);
        ControlRecord* control = page ? FindControlById(context, page, link->option) : nullptr;
        ControlView view{};
        // Either bit of 0x21 in the page's flags is enough to let the control's node be
        // considered.
        if (control && ReadControlRecord(control, &view) && view.node && (page->flags & 0x21) != 0) {
            // A page that the rules disable shows nothing: the item's own node stands then.
            const UiEntry* pageNode = NodeOfModelEntry(context, page->entryId);
            // A page without a node of its own in the model counts as enabled.
            if (!pageNode || !IsOptionDisabled(pageNode, 0, context)) {
                return view.node;
            }
        }
    }
    return GetFieldNode(id, context);
}

int IsItemOnSomePage(SettingsContext* context, FieldId id) {
    FieldDescriptor* d = context ? FindField(context, id) : nullptr;
    UiEntry* node = d ? GetFieldNode(id, context) : nullptr;
    // An item without a node, or whose option 0 the rules disable, is on no page, whatever the
    // page tables hold.
    if (!node || IsOptionDisabled(node, 0, context)) {
        return 0;
    }
    const auto key = static_cast<std::int16_t>(d->modelKey);
    // Once the context has pages, they alone decide; a miss here does not lead on to the sheets'
    // table.
    if (ContextPageCount(context) > 0) {
        return FindControlByEntry(context, nullptr, key) ? 1 : 0;
    }
    // A context of the driver API carries no pages of its own: the item counts as on a page when
    // the sheets' page table, which the user-interface library's contexts copy, shows it.
    const PageVector* sheets = SheetPageControlTable();
    for (int i = 0; sheets && sheets->pages && i < sheets->count; ++i) {
        if (FindControlByEntry(context, &sheets->pages[i], key)) {
            return 1;
        }
    }
    return 0;
}

int StoreItem(SettingsContext* context, FieldId id) {
    FieldDescriptor* d = context ? FindField(context, id) : nullptr;
    if (!d) {
        return 0;
    }
    return StoreField(context->printer, context, d, IniPathOf(context), nullptr);
}

void RecalcAfterStatusSet(SettingsContext* context) {
    if (SettingsImage* image = context ? GetSettingsImage(context) : nullptr) {
        AfterDevmodeMerge(image, context, MergeRecalcKind::kSheetOk);
    }
}

void SendSettingsChangedEvent(SettingsContext* context) {
    if (context) {
        SendFeatureEvent11(context);
    }
}

// Relies on field 720, which SetTerminalServerAnswers fills. On the Windows 9x platform the answer
// is 0 whatever the field holds.
int IsTerminalServerRun(SettingsContext* context) {
    return context && !IsWin9xPlatform() && GetWorkField720(context) != 0 ? 1 : 0;
}
