// The language-specific file name of the UI resource library, the Japanese-file test built on it
// and the default font name of the language.
#include "settings/core/paths.h"

#include "settings/core/locale.h"
#include "settings/core/text_util.h"
#include "settings/core/context_steps.h"

#include <cassert>
#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kCodeLength = 2;
constexpr char16_t kLatinFontName[] = u"Arial";
constexpr char16_t kJapaneseFontName[] = u"ＭＳ Ｐゴシック";

// The model's UI resource library name, or empty. A name that would lead out of the driver
// directory (a folder, a drive or a device part) is not taken: the library is always one of the
// driver's own files.
std::u16string_view UiResourceLibraryName(const SettingsContext* context) {
    if (!context->model) {
        return {};
    }
    const ContextSteps& steps = GetContextSteps();
    assert(steps.uiResourceLibraryName && "the engine registers the context steps at start-up");
    const std::u16string_view name = WView(steps.uiResourceLibraryName(context));
    if (name.find_first_of(u"\\/:") != std::u16string_view::npos) {
        return {};
    }
    return name;
}

bool IsLetter(char16_t c, char16_t lower) {
    return c == lower || c == lower - (u'a' - u'A');
}

} // namespace

LPCWSTR LanguageFileName(SettingsContext* context) {
    if (!context || !context->work) {
        return u"";
    }
    return LanguageFileNameIn(context, WView(DriverDirOf(context)));
}

LPCWSTR LanguageFileNameIn(SettingsContext* context, std::u16string_view folder) {
    if (!context || !context->work) {
        return u"";
    }
    // The driver folder, then the library's name with the language code before its extension,
    // composed on the stack; a path too long for the buffer leaves it empty.
    const std::u16string_view name = UiResourceLibraryName(context);
    WCHAR composed[kPathChars];
    if (folder.size() + name.size() + 1 > kPathChars) {
        context->work->driverDir[0] = 0;
        return context->work->driverDir;
    }
    std::char_traits<char16_t>::copy(composed, folder.data(), folder.size());
    std::char_traits<char16_t>::copy(composed + folder.size(), name.data(), name.size());
    const std::u16string_view path(composed, folder.size() + name.size());
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos && dot >= kCodeLength) {
        const std::u16string_view code = WView(GetLanguageCodeOfSetting(context));
        if (code.size() == kCodeLength) {
            std::char_traits<char16_t>::copy(composed + folder.size() + dot - kCodeLength, code.data(),
                                             kCodeLength);
        }
    }
    PutText(context->work->driverDir, kPathChars, path);
    return context->work->driverDir;
}

int IsJapaneseFile(SettingsContext* context) {
    const std::u16string_view path = WView(LanguageFileName(context));
    if (path.size() < 6) {
        return 0;
    }
    return IsLetter(path[path.size() - 6], u'j') && IsLetter(path[path.size() - 5], u'p') ? 1 : 0;
}

int DefaultFontName(SettingsContext* context, LPWSTR buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    const std::u16string_view name = IsJapaneseFile(context) ? kJapaneseFontName : kLatinFontName;
    const std::size_t length = std::min(name.size(), capacity - 1);
    std::copy_n(name.data(), length, buffer);
    buffer[length] = 0;
    return static_cast<int>(length);
}
