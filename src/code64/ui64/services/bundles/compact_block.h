// The compact settings block of the private devmode (vdmVcomMember, vdmVcomCaps): another program
// writes one-byte setting codes and raises the apply flag; the user-interface library's merge
// turns them into item values (ApplyCompactBlock), and the printing-preferences sheet records in
// the capability bytes which codes the device accepts (BuildCompactBlock).
//
// The codes are outside input: a code the maps do not list is ignored, the scale is kept within
// the model's range, and every value goes through the value check before it is written.
#pragma once

#include "names/field_dictionary.h"
#include "settings/core/public/contexts.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct SettingsImage;

namespace gryn::ui {

// The sizes of the two blocks and the bytes of vdmVcomMember the apply reads.
inline constexpr std::size_t kCompactBlockBytes = 32;
inline constexpr int kCompactOperation = 0; // 2 defaults, 3 device query, 4 both, else apply
inline constexpr int kCompactApplyFlag = 1; // the block is used only when this byte is 1
inline constexpr int kCompactDuplex = 2;
inline constexpr int kCompactSort = 3;
inline constexpr int kCompactPunch = 4;
inline constexpr int kCompactStaple = 5;
inline constexpr int kCompactOutputTray = 6;
inline constexpr int kCompactResolution = 7;
inline constexpr int kCompactPrintArea = 8;
inline constexpr int kCompactScaleLow = 10; // 16-bit little-endian with byte 11
inline constexpr int kCompactNup = 12;
inline constexpr int kCompactOutPaper = 13;
// Operations of byte 0.
inline constexpr std::uint8_t kCompactReset = 2;
inline constexpr std::uint8_t kCompactQuery = 3;
inline constexpr std::uint8_t kCompactResetAndQuery = 4;
// The bit the apply sets in the context's merge-flags word when it used a block: the merge then
// runs its recalculation as after a merge.
inline constexpr DevmodeMergeFlags kCompactMergeFlag = DevmodeMergeFlags::kAfterMerge;

// The items the block may write, in the order whose positions are their bits in a change mask.
// *count (when given) receives the number of ids (19); the list is ended by FieldIdOf(0xFFFF)
// besides.
const FieldId* GetCompactItemList(std::uint32_t* count);

// A finisher's output trays: the output-option flag that says it is installed, its first and
// second tray ids (kNoFinisherTray: none).
struct FinisherTrayRow {
    FieldId option;
    std::uint16_t first;
    std::uint16_t second;
};
inline constexpr std::uint16_t kNoFinisherTray = 0xFFFF;
// The finisher rows (35) followed by the end row {0xFFFF, 0, 0}; *count receives the rows
// without the end row.
const FinisherTrayRow* GetFinisherTrayTable(std::uint32_t* count);

// Applies the block of the image (the merge's copy of the incoming devmode) under the context,
// rewriting the image: 1, or 0 when a work image cannot be allocated, the device query of
// operation 3 or 4 fails, or the context or image is missing. A failed query leaves the context's
// image and the given image as they were.
int ApplyCompactBlock(SettingsContext* context, SettingsImage* image);
// Writes vdmVcomCaps of the context's image from what the device and the rules allow now and
// zeroes vdmVcomMember; 1, or 0 (neither written) when a value list cannot be allocated.
int BuildCompactBlock(SettingsContext* context);
// Sets the item when the id is in the item list and the value check allows the value; answers
// the id's bit of the change mask, 0 when nothing was written.
std::uint32_t SetCompactItem(SettingsContext* context, FieldId id, std::uint64_t value);
// Runs the change rules of the node of every listed item whose bit is in the mask.
void ApplyCompactItemRules(SettingsContext* context, std::uint32_t mask);
// The first finisher row whose option flag is set in the context, else the end row.
const FinisherTrayRow* FindInstalledFinisherRow(SettingsContext* context);
// 1 when the id is a second tray id (selector ' ') or a first tray id (any other selector) of a
// finisher row; 0 otherwise and for kNoFinisherTray.
int IsFinisherTrayId(std::uint16_t id, char selector);
// CountFieldOptionsUi for vdmOutputTrayID.
std::int32_t ListAllowedOutputTrays(SettingsContext* context, std::uint16_t* out, std::int32_t capacity);
// The number of options of the field's list node that the rules do not disable; the item values
// they stand for (through the field's value map; the first capacity of them) are written into out
// when given (compare the answer with the capacity). -1 when the field has no list node, the node
// has no options or an option or its value does not fit 16 bits.
std::int32_t CountFieldOptionsUi(SettingsContext* context, std::uint16_t* out, std::int32_t capacity,
                                 FieldId fieldId);
// The allowed resolutions of vdmDstResolutionW, as {x dpi, y dpi} pairs into out (room for
// capacity pairs, 2 x capacity numbers) when given: the count, at least 1 (the driver record's
// default resolution when the model has no usable entry), or -1 when out is too small.
std::int32_t ListResolutions(SettingsContext* context, std::int32_t* out, std::int32_t capacity);
// The device query of the block: no owner window, no wait dialog; 1, or 0 when it failed.
int RunDeviceQueryForBlock(SettingsContext* context);

} // namespace gryn::ui
