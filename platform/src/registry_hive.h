// One registry hive in memory (keys and typed values) and its text form on disk.
#pragma once

#include "platform/wintypes.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gryn::platform {

// Limits of names, data and hive files; a longer name or larger value is refused.
constexpr size_t kMaxKeyNameChars = 255; // one part of a key path
constexpr size_t kMaxKeyDepth = 512;     // parts of a key path
constexpr size_t kMaxValueNameChars = 16383;
constexpr size_t kMaxValueBytes = 16u << 20;
constexpr size_t kMaxHiveBytes = 256u << 20;
constexpr size_t kMaxHiveKeys = 1u << 20;

struct RegValue {
    std::u16string name; // first spelling
    DWORD type = REG_NONE;
    std::string data;
};

struct RegKey {
    std::u16string path; // full path from the hive root, parts in their first spelling; "" is the root
    // In order of creation. A value is never changed in place (SetValue puts a new one in its
    // place), so copies of a key share their values.
    std::vector<std::shared_ptr<const RegValue>> values;
};

// The keys of one hive, found by path without regard to case. The root key ("") always exists.
// A copy of a hive shares the keys of the original until one of the two changes a key: the key is
// copied then (a key handed out for change, by the non-const FindKey or CreateKey, is the hive's
// own), so a copy costs its map, and a key's copy its list of values, not the values.
class Hive {
  public:
    Hive();
    Hive(const Hive& other);
    Hive& operator=(const Hive& other);
    Hive(Hive&&) noexcept = default;
    Hive& operator=(Hive&&) noexcept = default;

    // The key of a path ("A\B\C"), or null when absent.
    const RegKey* FindKey(std::u16string_view path) const;
    RegKey* FindKey(std::u16string_view path);
    // Creates the key and its missing parents; existing parts keep their spelling. Answers
    // the key; *created tells whether the last part is new. The path must be valid (JoinKeyPath).
    RegKey* CreateKey(std::u16string_view path, bool* created);
    // The names of the direct subkeys of a key, in order without regard to case.
    std::vector<std::u16string> SubkeyNames(std::u16string_view path) const;
    bool HasSubkeys(std::u16string_view path) const;
    // Removes one key (its subkeys stay; callers check HasSubkeys first). The root stays.
    void RemoveKey(std::u16string_view path);
    // Removes a key with all its subkeys. The root stays (emptied of values and subkeys).
    void RemoveTree(std::u16string_view path);

    // Values of a key, names compared without regard to case.
    static const RegValue* FindValue(const RegKey& key, std::u16string_view name);
    // Sets a value; an existing one keeps its place and first spelling.
    static void SetValue(RegKey& key, std::u16string_view name, DWORD type, std::string data);
    // Answers false when the value is absent.
    static bool RemoveValue(RegKey& key, std::u16string_view name);

    // The text form (described in registry_hive.cpp).
    std::string Serialize() const;
    // Parses the text form; answers false for any damage (out then holds an empty hive).
    static bool Parse(std::string_view text, Hive& out);

  private:
    // Folded paths hashed and compared as whole code-unit blocks: a lookup is one hash and one
    // block compare instead of a walk down the ordered map.
    struct PathHash {
        size_t operator()(std::u16string_view s) const noexcept {
            return std::hash<std::u16string_view>{}(s);
        }
    };
    struct PathEqual {
        bool operator()(std::u16string_view a, std::u16string_view b) const noexcept {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
        }
    };
    using KeyMap = std::map<std::u16string, std::shared_ptr<RegKey>>;
    std::shared_ptr<RegKey>* Lookup(std::u16string_view path) const;
    // The key of a slot, copied first when another hive shares it.
    static RegKey* Own(std::shared_ptr<RegKey>& slot);
    void Add(KeyMap::iterator it);
    void Reindex();

    KeyMap keys_; // by folded path, in the order the text form keeps
    // Every key of keys_ by its folded path (views of keys_'s own strings and pointers to its
    // slots, whose nodes stay put).
    std::unordered_map<std::u16string_view, std::shared_ptr<RegKey>*, PathHash, PathEqual> index_;
};

// The folded (upper-case) form of a path or name, for comparisons without regard to case.
std::u16string FoldName(std::u16string_view s);
// Appends a caller's subkey path to a key path: answers ERROR_SUCCESS and the joined path,
// ERROR_BAD_PATHNAME for a leading or doubled backslash, ERROR_INVALID_PARAMETER for a part
// longer than 255 characters or a path deeper than 512 parts. One trailing backslash is dropped.
DWORD JoinKeyPath(std::u16string_view base, std::u16string_view sub, std::u16string& out);
// The parent path of a key path ("" for a top-level key and for the root).
std::u16string_view ParentPath(std::u16string_view path);

} // namespace gryn::platform
