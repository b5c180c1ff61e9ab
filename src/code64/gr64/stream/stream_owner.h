// What the output stream asks of the device state that owns it (OutputStream::owner): the pool its
// blocks come from, whether the page's records are dropped, and the mark a failed write leaves.
// The device code answers these from its own fields, so the stream's code does not depend on the
// device state's layout (which holds the stream itself).
#pragma once

namespace gryn::render {

struct GrPool;
struct RenderPdev;

// The owner's memory pool; null for a null owner.
GrPool* GrOwnerPool(const RenderPdev* owner);
// True when the owner drops the records of its page: in passthrough mode, on the first page. False
// for a null owner.
bool GrOwnerDropsRecords(const RenderPdev* owner);
// Sets the owner's job-failed flag; a null owner is ignored.
void GrOwnerMarkJobFailed(RenderPdev* owner);

} // namespace gryn::render
