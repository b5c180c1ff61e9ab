// Snapshots of a context's whole settings state.
#include "settings/core/settings_snapshot.h"

#include "platform/winbase.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/image.h"
#include "names/field_dictionary.h"

#include <cstring>

namespace {

// The font-table places of an image: a count and a block handle each.
struct FontPlace {
    FieldId countId;
    FieldId handleId;
};
constexpr FontPlace kFontPlaces[] = {{FieldId::vdmFontTableNum, FieldId::vdmFontTable},
                                     {FieldId::vdmDeviceFontNum, FieldId::vdmDeviceFont},
                                     {FieldId::vdmOptionFontNum, FieldId::vdmOptionFont},
                                     {FieldId::vdmInstOptionFontNum, FieldId::vdmInstOptionFont}};
constexpr std::size_t kFontPlaceCount = sizeof kFontPlaces / sizeof kFontPlaces[0];

// The count and handle of one font-table place.
struct FontPlaceValue {
    std::int64_t count;
    std::int64_t handle;
};

} // namespace

struct SettingsSnapshot {
    std::uint32_t imageSize;          // bytes of image held
    std::int16_t rowCount;            // rows' flags held; 0 without a dictionary
    std::uint32_t modified;           // the work area's modified word
    std::uint32_t changeFlags;        // the work area's change-flag word
    std::int32_t presetLoadFlag;      // the work area's settings-file result
    BYTE image[kSettingsImageSize];   // the image's first imageSize bytes
    std::uint64_t flags[kFieldCount]; // each row's flags word
};

namespace {

// The size of the context's image that a snapshot covers; 0 when the context has nothing to
// snapshot.
std::uint32_t SnapshotImageSize(const SettingsContext* context) {
    if (!context || !context->image || !context->work) {
        return 0;
    }
    const std::uint32_t size = GetSettingsImageSize();
    return size <= kSettingsImageSize ? size : 0;
}

// The rows a snapshot keeps the flags of; 0 without a usable dictionary.
std::int16_t SnapshotRowCount(const SettingsContext* context) {
    const FieldDictionary* dictionary = context ? context->dictionary : nullptr;
    if (!dictionary || !dictionary->rows || dictionary->count <= 0 || dictionary->count > kFieldCount) {
        return 0;
    }
    return dictionary->count;
}

// Copies the kept image bytes over the context's; a font-table place whose handle changed since
// keeps its present count and handle (the block the image owns now).
void RestoreImage(SettingsContext* context, const BYTE* bytes, std::uint32_t size) {
    SettingsImage* image = context->image;
    FontPlaceValue now[kFontPlaceCount] = {};
    for (std::size_t i = 0; i < kFontPlaceCount; ++i) {
        now[i] = {ReadImageNumber(context, image, kFontPlaces[i].countId),
                  ReadImageNumber(context, image, kFontPlaces[i].handleId)};
    }
    std::memcpy(image->bytes, bytes, size);
    for (std::size_t i = 0; i < kFontPlaceCount; ++i) {
        if (ReadImageNumber(context, image, kFontPlaces[i].handleId) != now[i].handle) {
            WriteImageNumber(context, image, kFontPlaces[i].countId,
                             static_cast<std::uint32_t>(now[i].count));
            WriteImageNumber(context, image, kFontPlaces[i].handleId,
                             static_cast<std::uint32_t>(now[i].handle));
        }
    }
}

// Marks every row as written, for the transact walk: rows put back in bulk.
void NoteEveryRowFlagsWritten(SettingsContext* context) {
    if (std::uint64_t* marks = context->work->rowFlagsWritten) {
        marks[kFieldCount >> 6] |= std::uint64_t{1} << (kFieldCount & 63);
    }
}

} // namespace

SettingsSnapshot* TakeSettingsSnapshot(const SettingsContext* context) {
    const std::uint32_t size = SnapshotImageSize(context);
    if (size == 0) {
        return nullptr;
    }
    // Only the image's first size bytes and the rows' flags that are kept are ever read back: the
    // block is not cleared first (a query such as the page-size check takes one at every ask).
    auto* snapshot = static_cast<SettingsSnapshot*>(GlobalAlloc(GMEM_FIXED, sizeof(SettingsSnapshot)));
    if (!snapshot) {
        return nullptr;
    }
    snapshot->imageSize = size;
    std::memcpy(snapshot->image, context->image->bytes, size);
    snapshot->rowCount = SnapshotRowCount(context);
    for (int i = 0; i < snapshot->rowCount; ++i) {
        snapshot->flags[i] = context->dictionary->rows[i].flags;
    }
    snapshot->modified = context->work->modified;
    snapshot->changeFlags = context->work->changeFlags;
    snapshot->presetLoadFlag = context->work->presetLoadFlag;
    return snapshot;
}

void RestoreSettingsSnapshot(SettingsContext* context, SettingsSnapshot* snapshot) {
    if (!snapshot) {
        return;
    }
    if (context && context->work) {
        if (SnapshotImageSize(context) == snapshot->imageSize) {
            RestoreImage(context, snapshot->image, snapshot->imageSize);
        }
        if (snapshot->rowCount > 0 && SnapshotRowCount(context) == snapshot->rowCount) {
            FieldDescriptor* rows = context->dictionary->rows;
            for (int i = 0; i < snapshot->rowCount; ++i) {
                rows[i].flags = snapshot->flags[i];
            }
            NoteEveryRowFlagsWritten(context);
        }
        context->work->modified = snapshot->modified;
        context->work->changeFlags = snapshot->changeFlags;
        context->work->presetLoadFlag = snapshot->presetLoadFlag;
    }
    FreeSettingsSnapshot(snapshot);
}

void FreeSettingsSnapshot(SettingsSnapshot* snapshot) {
    FreeGlobal(snapshot);
}

void LogRowFlags(SettingsContext* context, const FieldDescriptor* d) {
    RowFlagsLog* log = context->work->rowFlagsLog;
    const FieldDictionary* dictionary = context->dictionary;
    if (!dictionary || !dictionary->rows || d < dictionary->rows ||
        d >= dictionary->rows + dictionary->count || dictionary->count > kFieldCount) {
        return;
    }
    const auto row = static_cast<std::size_t>(d - dictionary->rows);
    std::uint64_t& word = log->logged[row >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (row & 63);
    if ((word & bit) == 0 && log->count < kFieldCount) {
        word |= bit;
        log->rows[log->count] = static_cast<std::int16_t>(row);
        log->flags[log->count] = d->flags;
        ++log->count;
    }
}

void NoteRowFlagsWritten(SettingsContext* context, const FieldDescriptor* d) {
    std::uint64_t* marks = context && context->work ? context->work->rowFlagsWritten : nullptr;
    if (!marks) {
        return;
    }
    const FieldDictionary* dictionary = context->dictionary;
    std::size_t row = kFieldCount;
    if (dictionary && dictionary->rows && d >= dictionary->rows && d < dictionary->rows + dictionary->count &&
        dictionary->count <= kFieldCount) {
        row = static_cast<std::size_t>(d - dictionary->rows);
    }
    marks[row >> 6] |= std::uint64_t{1} << (row & 63);
}

// What a SettingsQueryScope keeps besides its log: the context's own image and a copy of it
// that the context works on while the scope lives, the work words, the rows it was taken for and
// the room of the log's entries. Only what is written is read back, so the block is not cleared.
struct SettingsQueryScope::KeptState {
    SettingsImage* own;
    const FieldDescriptor* rows;
    std::int16_t rowCount;
    std::uint32_t modified;
    std::uint32_t changeFlags;
    std::int32_t presetLoadFlag;
    SettingsImage copy;
    std::int16_t loggedRows[kFieldCount];
    std::uint64_t loggedFlags[kFieldCount];
};

SettingsQueryScope::SettingsQueryScope(SettingsContext* context) : context_(context) {
    if (SnapshotImageSize(context) == 0) {
        return;
    }
    kept_ = static_cast<KeptState*>(GlobalAlloc(GMEM_FIXED, sizeof(KeptState)));
    if (!kept_) {
        return;
    }
    // The query writes a copy of the image: the context's own image is left as it is, and only
    // the font-table places that the query handed new blocks are carried over at the end.
    kept_->own = context->image;
    std::memcpy(&kept_->copy, context->image, sizeof(SettingsImage));
    context->image = &kept_->copy;
    kept_->rowCount = SnapshotRowCount(context);
    kept_->rows = kept_->rowCount > 0 ? context->dictionary->rows : nullptr;
    kept_->modified = context->work->modified;
    kept_->changeFlags = context->work->changeFlags;
    kept_->presetLoadFlag = context->work->presetLoadFlag;
    log_.rows = kept_->loggedRows;
    log_.flags = kept_->loggedFlags;
    log_.outer = context->work->rowFlagsLog;
    context->work->rowFlagsLog = &log_;
}

SettingsQueryScope::~SettingsQueryScope() {
    if (!kept_) {
        return;
    }
    // The context gets its own image back (an image another writer put in place of the copy is
    // not kept); a font-table place whose handle the query changed takes the copy's count and
    // handle, which name the block the image owns now (settings_snapshot.h).
    SettingsImage* copy = context_->image == &kept_->copy ? &kept_->copy : nullptr;
    context_->image = kept_->own;
    if (copy) {
        for (const FontPlace& place : kFontPlaces) {
            const std::int64_t handle = ReadImageNumber(context_, copy, place.handleId);
            if (handle != ReadImageNumber(context_, kept_->own, place.handleId)) {
                WriteImageNumber(context_, kept_->own, place.countId,
                                 static_cast<std::uint32_t>(ReadImageNumber(context_, copy, place.countId)));
                WriteImageNumber(context_, kept_->own, place.handleId, static_cast<std::uint32_t>(handle));
            }
        }
    }
    if (context_->work) {
        context_->work->rowFlagsLog = log_.outer;
        // The rows go back to their flags at the scope's start, which an enclosing scope has
        // logged already where it wrote them before: they are written without a log.
        if (kept_->rowCount > 0 && SnapshotRowCount(context_) == kept_->rowCount &&
            context_->dictionary->rows == kept_->rows) {
            FieldDescriptor* rows = context_->dictionary->rows;
            for (int i = 0; i < log_.count; ++i) {
                FieldDescriptor& row = rows[log_.rows[i]];
                if (((row.flags ^ log_.flags[i]) & kFieldChangeMask) != 0) {
                    NoteRowFlagsWritten(context_, &row);
                }
                row.flags = log_.flags[i];
            }
        }
        context_->work->modified = kept_->modified;
        context_->work->changeFlags = kept_->changeFlags;
        context_->work->presetLoadFlag = kept_->presetLoadFlag;
    }
    FreeGlobal(kept_);
}
