// Private helper of the user-settings and default-preset code: a settings file from a user or the
// driver package, loaded once through the checked loader of the settings-file code and read key
// by key.
#pragma once

#include "settings/store/settings_files/settings_file_internal.h"

#include "platform/wintypes.h"

#include <cstdint>

// Answers of CheckedSettingsFile::Read.
constexpr int kCheckedKeyRead = 1;     // the value is in the destination
constexpr int kCheckedKeyMissing = 0;  // no such section or key, or an empty value
constexpr int kCheckedKeyDamaged = -1; // the file or the section fails the checks of a settings file

class CheckedSettingsFile {
  public:
    // Loads the file at a drive path; a missing file reads as empty (every key missing).
    explicit CheckedSettingsFile(LPCWSTR path) : text_(path), ok_(text_.AllSectionsAcceptable()) {}
    // False when the file exists but cannot be read or fails the checks of a settings file in any
    // of its sections.
    bool ok() const { return ok_; }
    // True when the file or its folder does not exist.
    bool missing() const { return text_.missing(); }
    // The file's text as loaded.
    const SettingsFileText& text() const { return text_; }
    // Copies the key's value of the section (brackets of the name turned into commas, as the
    // settings-file code names sections) into the destination of capacity characters, cut to fit.
    // kCheckedKeyMissing and kCheckedKeyDamaged leave the destination empty.
    int Read(LPCWSTR section, LPCWSTR key, LPWSTR destination, std::uint16_t capacity) const;
    // The key's value as a decimal number (ParseIniDecimal); fallback when it is missing, and
    // fallback with *damaged set (when given) when the file or section fails the checks.
    std::uint32_t ReadNumber(LPCWSTR section, LPCWSTR key, std::uint32_t fallback,
                             bool* damaged = nullptr) const;

  private:
    SettingsFileText text_;
    bool ok_;
};

// Answers of ReadDefaultPresetFile.
constexpr int kDefaultFileUsable = 1;        // the path is in the destination
constexpr int kDefaultFileEmpty = 0;         // no value
constexpr int kDefaultFileUnexpandable = -1; // ExpandDataPathCheck refused the value
constexpr int kDefaultFileRefused = -2;      // a ".." part, too long, or a file outside the folders

// Reads "Deficonfiles<k>" of the section of the default preset list file, expands it
// (ExpandDataPathCheck; runs of backslashes after the drive become one) and checks that it names
// a file directly inside the driver directory, the shared folder or a folder of the named lists.
// The destination of kPathChars characters holds the path only for kDefaultFileUsable.
int ReadDefaultPresetFile(SettingsContext* context, LPCWSTR listPath, LPCWSTR section, int k,
                          LPWSTR destination);
