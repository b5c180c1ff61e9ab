// The device state's answers to what its output stream asks of it (stream/stream_owner.h).
#include "gr64/stream/stream_owner.h"

#include "gr64/device/render_pdev.h"

namespace gryn::render {

GrPool* GrOwnerPool(const RenderPdev* owner) {
    return owner ? owner->pool : nullptr;
}

bool GrOwnerDropsRecords(const RenderPdev* owner) {
    return owner && owner->passthrough != 0 && owner->pageCount == 1;
}

void GrOwnerMarkJobFailed(RenderPdev* owner) {
    if (owner) {
        owner->stateFlags |= kPdevJobFailed;
    }
}

} // namespace gryn::render
