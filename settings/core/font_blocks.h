// The context's table of font blocks: the blocks that the 32-bit font-table places of its images
// (vdmFontTable 10005, vdmDeviceFont 10007, vdmOptionFont 10009, vdmInstOptionFont 10011) refer to
// by handle (see FontBlockTable in context.h).
#pragma once

#include "settings/core/context.h"
#include "names/field_dictionary.h"

#include <cstdint>

// Field ids of the font tables: counts and places.
// Bytes of a row of the device and option font lists and of the font substitution table.
constexpr std::uint32_t kDeviceFontRowSize = 68;
constexpr std::uint32_t kFontTableRowSize = 128;

// Stores a new block of size bytes in the context's table, a copy of bytes (zero-filled when
// bytes is null); answers its handle. 0 (nothing stored) for a context without a work area, a
// size of 0, a full table or no memory.
std::uint32_t StoreFontBlock(SettingsContext* context, const void* bytes, std::uint32_t size);
// The block of a handle and its size (into *size when given); null (size 0) for 0, a handle that
// is not in use, or one whose block was freed.
void* FindFontBlock(const SettingsContext* context, std::uint32_t handle, std::uint32_t* size = nullptr);
// Frees the block of the handle; 1 when there was one, else 0.
int FreeFontBlock(SettingsContext* context, std::uint32_t handle);
// Frees every block of the table (the context is being destroyed).
void FreeAllFontBlocks(SettingsContext* context);
// Number of blocks the context holds.
int FontBlockCount(const SettingsContext* context);

// A number field of an image (any image of the context: current, saved, default, undo): read as
// FieldAddressIn places it, sign-extended for the signed types; 0 when the field or its place is
// missing. The write stores the low bits of the value without recording a change; 0 when the
// field or its place is missing, else 1.
std::int64_t ReadImageNumber(const SettingsContext* context, SettingsImage* image, FieldId fieldId);
int WriteImageNumber(const SettingsContext* context, SettingsImage* image, FieldId fieldId,
                     std::uint32_t value);

// Frees the blocks that the image's vdmDeviceFont, vdmOptionFont and vdmFontTable places refer
// to (in this order) and clears those places; the core's FreeFontBuffers. Answers 1, also for a
// context without an image.
int FreeImageFontBlocks(SettingsContext* context);
