// The scope that leaves a capability query's settings as it found them, and the delivery of name
// lists into fixed-width slots.
#include "settings/model/capabilities_internal.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/image.h"

#include <algorithm>
#include <cstring>

namespace {

// The font-table places of an image: a count and a block handle each.
struct FontPlace {
    std::uint16_t countId;
    std::uint16_t handleId;
};
constexpr FontPlace kFontPlaces[] = {{kFieldFontTableCount, kFieldFontTable},
                                     {kFieldDeviceFontCount, kFieldDeviceFont},
                                     {kFieldOptionFontCount, kFieldOptionFont},
                                     {kFieldInstOptionFontCount, kFieldInstOptionFont}};
constexpr std::size_t kFontPlaceCount = sizeof kFontPlaces / sizeof kFontPlaces[0];

// Capping at the structure's size keeps the copy inside SettingsImage when the reported size is
// larger. Constructor and destructor both call this, so a size that changed in between shows up as
// a mismatch.
std::uint32_t KeptImageBytes() {
    return std::min<std::uint32_t>(GetSettingsImageSize(), sizeof(SettingsImage));
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

} // namespace

// A null context, or one without work data, leaves context_ null and makes the destructor do
// nothing. Otherwise the context must outlive the scope, because the destructor writes back
// through it.
QueryScope::QueryScope(SettingsContext* context) : context_(context && context->work ? context : nullptr) {
    if (!context_) {
        return;
    }
    if (context_->image) {
        image_.assign(context_->image->bytes, context_->image->bytes + KeptImageBytes());
    }
    changeFlags_ = context_->work->changeFlags;
    modified_ = context_->work->modified;
    presetLoadFlag_ = context_->work->presetLoadFlag;
    dictionary_ = SnapshotDictionary(context_);
}

QueryScope::~QueryScope() {
    if (!context_) {
        return;
    }
    SettingsImage* image = context_->image;
    // An image that appeared or changed size since the constructor does not fit the saved bytes
    // and is left as it stands.
    if (image && image_.size() == KeptImageBytes()) {
        // The current counts and handles must be read before the copy below overwrites them.
        std::int64_t now[kFontPlaceCount][2] = {};
        for (std::size_t i = 0; i < kFontPlaceCount; ++i) {
            now[i][0] = ReadImageNumber(context_, image, kFontPlaces[i].countId);
            now[i][1] = ReadImageNumber(context_, image, kFontPlaces[i].handleId);
        }
        std::memcpy(image->bytes, image_.data(), image_.size());
        // A handle that changed names the copy the image owns now; the old one names nothing.
        for (std::size_t i = 0; i < kFontPlaceCount; ++i) {
            // The image holds the saved bytes again here, so this compares the saved handle with
            // the current one. Saved count 2 and handle 5 against current 3 and 9 puts 3 and 9
            // back; with an equal handle the saved count stands.
            if (ReadImageNumber(context_, image, kFontPlaces[i].handleId) != now[i][1]) {
                WriteImageNumber(context_, image, kFontPlaces[i].countId,
                                 static_cast<std::uint32_t>(now[i][0]));
                WriteImageNumber(context_, image, kFontPlaces[i].handleId,
                                 static_cast<std::uint32_t>(now[i][1]));
            }
        }
    }
    // The flags and the dictionary come back even when the image was not restored.
    context_->work->changeFlags = changeFlags_;
    context_->work->modified = modified_;
    context_->work->presetLoadFlag = presetLoadFlag_;
    RestoreDictionary(context_, dictionary_);
}

// Null slots only ask for the number of names. Capacity counts slots, while slotChars counts the
// characters of one slot including its terminator.
std::int32_t DeliverNames(const std::vector<std::u16string>& names, LPWSTR slots, std::size_t slotChars,
                          std::int32_t capacity) {
    const auto count = static_cast<std::int32_t>(names.size());
    if (!slots) {
        return count;
    }
    // Refusing before the loop means a short buffer gets no partial list, and slotChars - 1 below
    // cannot wrap.
    if (slotChars == 0 || capacity < count) {
        return kCapsFailed;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        LPWSTR slot = slots + i * slotChars;
        // Clearing the whole slot supplies the terminator and leaves no old text behind a short
        // name.
        std::memset(slot, 0, slotChars * sizeof(WCHAR));
        std::size_t n = std::min(names[i].size(), slotChars - 1);
        // A cut must not split a surrogate pair: with 32-character slots a 40-unit name keeps 31
        // units, or 30 when the 31st is a high surrogate.
        if (n < names[i].size() && n > 0 && IsHighSurrogate(names[i][n - 1])) {
            --n;
        }
        std::memcpy(slot, names[i].data(), n * sizeof(WCHAR));
    }
    return count;
}
