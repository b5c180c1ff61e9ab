// Private helpers of the persistent-settings walks and field readers and writers.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/store/persist/ini_text.h"
#include "names/field_dictionary.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Field ids the walks treat on their own.
constexpr std::uint16_t kFieldActionFirst = FieldNumber(FieldId::vdmActionSecurity);
constexpr std::uint16_t kFieldActionLast = FieldNumber(FieldId::vdmAction15);

// The group name of the job actions in the settings INI.
inline constexpr WCHAR kActionGroupName[] = u"vdmAction";
constexpr std::uint32_t kActionGroupType = kTypeUnsigned16;

// Gives a row another key (and type code) for one operation and puts its own back at the end of
// the scope; the area and size stay.
class RowKeyScope {
  public:
    RowKeyScope(FieldDescriptor* row, LPCWSTR key) : row_(row), key_(row->key), typeWord_(row->typeWord) {
        row->key = key;
    }
    RowKeyScope(FieldDescriptor* row, LPCWSTR key, std::uint32_t typeCode) : RowKeyScope(row, key) {
        row->typeWord =
            (row->typeWord & ~(std::uint64_t{0x3F} << 24)) | (std::uint64_t{typeCode & 0x3F} << 24);
    }
    ~RowKeyScope() {
        row_->key = key_;
        row_->typeWord = typeWord_;
    }
    RowKeyScope(const RowKeyScope&) = delete;
    RowKeyScope& operator=(const RowKeyScope&) = delete;

  private:
    FieldDescriptor* row_;
    LPCWSTR key_;
    std::uint64_t typeWord_;
};

// The key a member of a grouped value is stored under on its own: the single job-action keys
// ("ACT_SECUREPRINT", ...) for the action group, the row's key when it is not the group name;
// null for a member without one.
LPCWSTR OwnMemberKey(const FieldDescriptor* member, LPCWSTR groupName);
// True for an INI path that the stored-settings code reads and writes: "X:..." (a UNC or
// relative path turns the INI off).
bool IsLocalIniPath(LPCWSTR path);
// The row's INI section, or the context's printer name for a row without one.
LPCWSTR RowIniSection(SettingsContext* context, const FieldDescriptor* row);
// The context's settings INI path as a copy (IniPathOf's slot is refilled by later calls).
std::u16string IniPathCopy(SettingsContext* context);

// The entries of the context's own section of the settings INI (the printer name), read once
// through the profile functions so that a walk reads or compares its keys for one file read. A
// lookup answers exactly what IniReadString would answer for the key while the file is unchanged.
class IniSectionSnapshot {
  public:
    // Reads the section of the file; a missing file or section gives no entries.
    IniSectionSnapshot(LPCWSTR section, LPCWSTR path);
    // The value of the key as the profile functions read it (first entry, quotes removed);
    // false when the key is absent.
    bool Find(LPCWSTR key, std::u16string* value) const;

  private:
    std::vector<std::pair<std::u16string, std::u16string>> entries_;
};

// ReadFieldFromIni and WriteFieldToIni with a snapshot of the context's section (null for none):
// rows of that section read their value from it, and a write whose value the snapshot already
// holds is skipped (answer 1).
int ReadFieldFromIniWith(SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath, const char* iniText,
                         std::uint32_t* cursor, const IniSectionSnapshot* snapshot);
int WriteFieldToIniWith(HANDLE printer, SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
                        IniTextBuffer* output, const IniSectionSnapshot* snapshot);
// LoadFieldRange whose INI reads take the rows of the snapshot's section from it.
int LoadFieldRangeWith(HANDLE printer, SettingsContext* context, FieldDescriptor* row, int storeClass,
                       std::uint32_t typeCode, LPCWSTR groupName, std::uint16_t firstId, std::uint16_t lastId,
                       const IniSectionSnapshot* snapshot);
// LoadField whose INI writes use the snapshot.
int StoreField(HANDLE printer, SettingsContext* context, FieldDescriptor* row, LPCWSTR iniPath,
               const IniSectionSnapshot* snapshot);
