// Paper geometry of the compiled model: the printable area and size of a paper option at the
// current resolution and orientation, the extents of the current paper, of the output paper and
// of the custom sizes, and the model paper that matches a size.
//
// The paper entry is the UI entry of item 8 (dmPaperSize) of type PickPage; its options carry the
// paper width and length in 0.1 mm and per resolution and orientation the printable area and
// paper size in dots. A context without a model, or a model without such an entry, answers 0
// and writes no output. The options and page records of a paper entry are looked up through an
// index made at the first ask and kept with the models (FreePaperIndexes).
#pragma once

#include "settings/core/context.h"
#include "settings/model/public/size_limits.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstdint>

// A printable area in dots: right = left + printable width, bottom = top + printable length.
struct PaperRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// A paper extent: width and length (0.1 mm for the extents, dots for GetPaperInfo's size).
struct PaperExtent {
    std::int32_t width;
    std::int32_t length;
};

// The printable area and paper size in dots of the paper option (option value, low 16 bits) at
// the current option of vdmDstResolutionW (38) and dmOrientation (7): the first page record of
// that resolution and orientation whose condition holds; else the first of that resolution whose
// condition holds, read turned (origin, area and size with x and y exchanged). 1 found, 0 not
// (outputs untouched). Either output may be null.
int GetPaperInfo(SettingsContext* context, PaperRect* rect, PaperExtent* size, std::uint32_t paperOption);
// Frees the paper entries' indexes; called with FreeModelList at process detach, when no context
// is left.
void FreePaperIndexes();
// The width and length (0.1 mm) of the paper option that field fieldId's current option selects
// (0: the paper field itself), exchanged while dmOrientation is 2. 1 found, 0 not.
int GetPaperExtentById(SettingsContext* context, PaperExtent* extent, FieldId fieldId);
// The extent of the current dmPaperSize: a custom size (384-393, 448, 256) from the user size
// tables or the devmode, any other paper from the model; no setting is changed. 1 or 0.
int ComputeCurrentPaperExtent(SettingsContext* context, PaperExtent* extent);
// The extent of the current vdmOutPaperSize (46): 1024 gives the current paper's, a custom size
// its user size, any other paper the model's; no setting is changed. 1 or 0.
int GetOutputPaperExtent(SettingsContext* context, PaperExtent* extent);
// The extent (0.1 mm) of the custom size paperId for the current paper or for the output paper.
// A user size is read by loading it into the free-size fields under a settings snapshot, so the
// settings (fields, change marks, modified word) are left as they were found. 1; 0 for a null
// context or output, or when a user size is to be read and the settings cannot be kept. Under the
// rendering library's rule (UserSizePaperRules::outputExtentByRowOrientation) the output paper's
// extent is exchanged when the orientation in the size's work-area row is 2.
int GetCurrentCustomPaperExtent(SettingsContext* context, PaperExtent* extent, std::int16_t paperId);
int GetOutputCustomPaperExtent(SettingsContext* context, PaperExtent* extent, std::int16_t paperId);
// The paper size value (dmPaperSize value, through the paper field's value map) of the first
// option of the paper entry, in list order, whose width and length match width x length (0.1 mm)
// in either orientation: the size may exceed the option's by up to 17 (1.7 mm) in each direction
// when tolerant is non-zero, else it must be equal. Papers that vdmOutPaperSize does not allow
// (IsFieldValueAllowed answers 0, 2 or 3), the custom paper size 256 and the user sizes 384-393
// are passed over. 0 when nothing matches, and for a context without a model or paper entry.
std::int32_t FindPaperEntry(SettingsContext* context, std::int16_t width, std::int16_t length, int tolerant);

