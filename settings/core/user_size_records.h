// The work area's twelve FreeSizeRecord rows of the user paper sizes (the ten user sizes, the
// custom paper size and the custom print size), their paper ids, and the moves between a row, the
// free-size fields (915-919 edited, 920-924 source) and the fields of the ten sizes. Where the
// rows come from (the "FreeSize%d%s" sections of the settings INI) is the store's named lists
// (settings/store/named_lists/named_lists.h).
#pragma once

#include "settings/core/context.h"
#include "names/field_dictionary.h"

#include <cstdint>

// User paper sizes: ten sizes; twelve records with the custom paper and print size.
constexpr int kUserSizeCount = 10;
constexpr int kUserSizeIdCount = kUserSizeCount + 2;
static_assert(kUserSizeIdCount == kFreeSizeRecords);
// The first of the five edited-size fields (name, width, length, tray, orientation) and of the
// five source-size fields.

// 10 and 12; 1 for the paper ids 384-393.
int UserSizeCount(const SettingsContext* context);
int UserSizeIdCount(const SettingsContext* context);
int IsUserSizeId(std::int32_t paper);
// The ten rows of four field ids (width, length, tray, orientation of user sizes 1-10, ids
// 1118-1157), ended by a zero row. Static.
const FieldId (*UserSizeFieldTable())[4];
// Record n (0-11) to fields 915-919 / 920-924, and back. 0 for n outside 0-11 or a context
// without a work area (nothing changes); else 1. Back into the record, the name field fills the
// record's name (8-bit, at most 63 characters) and its two display names take the text of
// resource string 109 + n; a library that keeps no localized names of user sizes (the rendering
// library, ContextPolicy::userSizeDisplayNamesFromResources off) writes the name field into all
// three and loads no string.
int UserSizeToItems(SettingsContext* context, int n);
int SrcUserSizeToItems(SettingsContext* context, int n);
int ItemsToUserSize(SettingsContext* context, int n);
int SrcItemsToUserSize(SettingsContext* context, int n);
// Record n's width, length, tray and orientation to the fields of user size n + 1; 0 for n
// outside 0-9.
int ApplyUserSize(SettingsContext* context, int n);
// Fills record index (0-11) from the custom paper size (paper 256, fields 340-343, string 752) or
// the custom print size (paper 448, fields 344-347, string 753). 0 for other papers or indexes.
int UserSizeFromCustom(SettingsContext* context, std::int32_t paper, int index);
// The paper id of record index among the first count of the twelve pairs {0, 384} ... {9, 393},
// {10, 256}, {11, 448}; 0 when count is below the index or none matches.
std::int32_t MapPaperIdForward(int index, int count, const SettingsContext* context);
// The record index of the paper id among the twelve pairs; 0 when none.
int MapPaperIdBack(std::int32_t paper, const SettingsContext* context);
// Copies record index (0-11) into the caller's record: 1, or 0 (record untouched) otherwise.
int GetUserSizeRecord(const SettingsContext* context, int index, FreeSizeRecord* record);
// The width and length of record index (0-11): 1, or 0 with both outputs untouched.
int UserSizeExtent(const SettingsContext* context, int index, std::int32_t* width, std::int32_t* length);
