// Helpers shared by the files of the job-credential exchange.
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/fields.h"
#include "settings/store/public/job_credentials.h"

#include <cstdint>

// The most bytes the library may ask for to hand over one item: far more than the largest field
// (193 bytes of text, 386 in UTF-16) ever keeps. An item that claims more is not read, so that a
// faulty library cannot make the driver allocate without bound.
constexpr DWORD kJobCredentialMaxItemBytes = 0x10000;

// The context's binding; null for a null context or one without a work area.
JobCredentialBinding* BindingOf(SettingsContext* context);
// Sets the last whole UTF-16 unit of a block of bytes to the terminator (nothing for fewer than 2).
void TerminateUnits(BYTE* block, std::size_t bytes);
// Overwrites a block that held a credential with zeros, then frees it (FreeGlobal); null ignored.
void WipeAndFree(void* block, std::size_t bytes);
// Overwrites bytes with zeros in a way the compiler keeps.
void WipeBytes(void* bytes, std::size_t count);

// One row of the item table: the library's item number, its bit in the item mask and its
// settings field (0 for the product word, which has none).
struct JobCredentialItemRow {
    DWORD item;
    JobCredentialItems maskBit;
    FieldId field;
};
// The fourteen rows in the order the exchanges walk them.
const JobCredentialItemRow* JobCredentialItemRows(std::size_t* count);
