// Document and page control: the start and end of a document and of each page, with the job text
// of the first page (job start, job name, notification, settings block), the page text and the
// page records, in the order of a job.
#include "gr64/job/command_text.h"
#include "gr64/job/document_control.h"
#include "gr64/entry_points.h"
#include "gr64/job/job_settings.h"
#include "names/field_dictionary.h"
#include "gr64/job/output_binding.h"
#include "gr64/job/output_path.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"
#include "gr64/device/reset_merge.h"
#include "settings/engine/render.h"

#include "platform/wincodepage.h"
#include "platform/winspool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gryn::render {

namespace {

// The JOBNAME line: prefix, the name, suffix; at most 255 bytes.
constexpr char kJobNamePrefix[] = "@PJL SET JOBNAME = \"";
constexpr char kJobNameSuffix[] = "\"\r\n";
constexpr std::size_t kJobNamePrefixBytes = sizeof(kJobNamePrefix) - 1;
constexpr std::size_t kJobNameSuffixBytes = sizeof(kJobNameSuffix) - 1;
constexpr std::size_t kJobNameMaxBytes = 255 - kJobNamePrefixBytes - kJobNameSuffixBytes;
static_assert(kJobNamePrefixBytes == 20 && kJobNameSuffixBytes == 3 && kJobNameMaxBytes == 232);

// The NOTIFICATION line: bit 0 job-complete, bit 1 job-error notification.
constexpr char kNotificationFormat[] = "@PJL COMMENT NOTIFICATION = \"0x%02x\" \r\n";

// The characters of a document name that are kept: its 8-bit form and the 16-bit length must
// hold them.
constexpr std::size_t kDocumentNameMaxChars = 0x7FFE;

std::int64_t Value(const RenderPdev* pdev, FieldId id) {
    return static_cast<std::int64_t>(GetItemValue(pdev->context, id, nullptr));
}

// The first page of a passthrough job: the application's bytes are the page, so the page text
// and records are not written.
bool FirstPassthroughPage(const RenderPdev* pdev) {
    return pdev->passthrough != 0 && pdev->pageCount == 1;
}

void FreeDocumentName(RenderPdev* pdev) {
    GrFree(pdev->pool, pdev->documentName);
    pdev->documentName = nullptr;
    pdev->documentNameLength = 0;
}

// The document name in the printer code page, from the pool; no name when there is none or
// memory is short.
void StoreDocumentName(RenderPdev* pdev, LPCWSTR name) {
    FreeDocumentName(pdev);
    if (!name) {
        return;
    }
    std::size_t characters = 0;
    while (characters < kDocumentNameMaxChars && name[characters] != 0) {
        ++characters;
    }
    if (characters == 0) {
        return;
    }
    const std::size_t bytes = (characters + 1) * 2;
    auto* converted = static_cast<char*>(GrAlloc(pdev->pool, bytes));
    if (!converted) {
        return;
    }
    std::memset(converted, 0, bytes);
    const std::size_t length = GrUnicodeToPrinterCodePage(reinterpret_cast<BYTE*>(converted), name,
                                                          characters * sizeof(WCHAR), kGrCharsetShiftJis);
    converted[std::min(length, bytes - 1)] = '\0';
    pdev->documentName = converted;
    pdev->documentNameLength = static_cast<std::uint16_t>(std::min(length, bytes - 1));
}

// The spooler's record of the device state's job, in a pool block the caller frees; null when the
// spooler has no such job or memory is short.
JOB_INFO_2W* ReadSpoolerJob(RenderPdev* pdev) {
    DWORD needed = 0;
    if (GetJobW(pdev->printer, pdev->jobId, 2, nullptr, 0, &needed) || needed < sizeof(JOB_INFO_2W)) {
        return nullptr;
    }
    auto* job = static_cast<JOB_INFO_2W*>(GrAlloc(pdev->pool, needed));
    if (job && !GetJobW(pdev->printer, pdev->jobId, 2, reinterpret_cast<LPBYTE>(job), needed, &needed)) {
        GrFree(pdev->pool, job);
        job = nullptr;
    }
    return job;
}

// The stored print method differs from the job's: the settings are reloaded once more, without
// a devmode. False when that reload fails.
bool ReloadForPrintMethod(RenderPdev* pdev) {
    const auto stored = ReadStoredIniItemInt(pdev->context, FieldId::vdmPrnMethod, 0);
    if (static_cast<std::uint32_t>(Value(pdev, FieldId::vdmPrnMethod)) == stored) {
        return true;
    }
    return DevmodeMerge(pdev->context, nullptr, 0, kGrJobMergeFlags) != 0;
}

// Both pieces of a frame: its header and its bytes.
bool WriteFrame(OutputStream* stream, BYTE type, const void* bytes, std::size_t count) {
    return GrStreamWriteFrameHeader(stream, type, static_cast<std::uint32_t>(count)) &&
           GrStreamWrite(stream, bytes, count);
}

} // namespace

std::size_t GrJobNameText(const char* name, std::size_t length, char* out) {
    if (!name || !out) {
        return 0;
    }
    // A double-byte character is kept whole or not at all; every byte of outside text is made
    // safe inside the quoted value (a quote becomes an apostrophe, a control byte a blank), so a
    // document name can neither end the line nor add commands.
    const UINT codePage = GetACP();
    const std::size_t limit = std::min(length, kJobNameMaxBytes);
    std::size_t written = 0;
    for (std::size_t i = 0; i < limit;) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(name[i]))) {
            if (i + 1 >= limit) {
                break;
            }
            out[written++] = SanitizeJobTextByte(name[i]);
            out[written++] = SanitizeJobTextByte(name[i + 1]);
            i += 2;
            continue;
        }
        out[written++] = SanitizeJobTextByte(name[i++]);
    }
    return written;
}

namespace {

// The JOBNAME line of the document name, one frame of four pieces; each piece must go.
bool WriteJobName(RenderPdev* pdev) {
    char name[kJobNameMaxBytes];
    const std::size_t bytes = GrJobNameText(pdev->documentName, pdev->documentNameLength, name);
    OutputStream* stream = &pdev->stream;
    return GrStreamWriteFrameHeader(
               stream, kGrFrameJobText,
               static_cast<std::uint32_t>(kJobNamePrefixBytes + bytes + kJobNameSuffixBytes)) &&
           GrStreamWrite(stream, kJobNamePrefix, kJobNamePrefixBytes) && GrStreamWrite(stream, name, bytes) &&
           GrStreamWrite(stream, kJobNameSuffix, kJobNameSuffixBytes);
}

// The NOTIFICATION line when the printer offers job notifications: what it supports of what is
// chosen. False when it is due and cannot be written.
bool WriteNotification(RenderPdev* pdev) {
    SettingsContext* context = pdev->context;
    if (!IsItemOptionEnabled(context, FieldId::vdmFunc2SelectJobComplete, 0) &&
        !IsItemOptionEnabled(context, FieldId::vdmFunc2SelectJobErr, 0)) {
        return true;
    }
    const auto supported = static_cast<std::uint16_t>(Value(pdev, FieldId::vdmSupportFunc2SelectJobComplete) +
                                                      2 * Value(pdev, FieldId::vdmSupportFunc2SelectJobErr));
    const auto chosen = static_cast<std::uint16_t>(Value(pdev, FieldId::vdmFunc2SelectJobComplete) +
                                                   2 * Value(pdev, FieldId::vdmFunc2SelectJobErr));
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, kNotificationFormat, static_cast<unsigned>(supported & chosen));
    return length > 0 && WriteFrame(&pdev->stream, kGrFrameJobText, text, static_cast<std::size_t>(length));
}

// The settings block: the context's settings image as the job carries it, its secrets blanked,
// with the output-size values from before the job's fix-ups; the fix-ups hold again afterwards,
// whether the block could be written or not.
bool WriteSettingsBlock(RenderPdev* pdev) {
    const std::uint32_t bytes = GetJobSettingsBlockSize(pdev->context);
    auto* block = static_cast<BYTE*>(GrAlloc(pdev->pool, bytes ? bytes : 1));
    if (!block) {
        return false;
    }
    std::memset(block, 0, bytes);
    GrRestoreOutputSizes(pdev->context);
    CopySettingsImageWithoutSecrets(pdev->context, block, bytes);
    GrReapplyOutputSizeFixups(pdev->context);
    const bool ok = WriteFrame(&pdev->stream, kGrFrameSettings, block, bytes);
    std::memset(block, 0, bytes);
    GrFree(pdev->pool, block);
    return ok;
}

// The job text of the job's first page, and again of the first page after a reset: the job
// start, then on the first page the job name and the notification, then the settings block when
// the preview print applies.
bool WriteJobText(RenderPdev* pdev, bool firstPage) {
    GrStreamReset(&pdev->stream);
    if (!GrJobStartBlock(&pdev->stream, pdev->context)) {
        return false;
    }
    if (firstPage && pdev->documentName && pdev->documentNameLength != 0 && !WriteJobName(pdev)) {
        return false;
    }
    if (firstPage && !WriteNotification(pdev)) {
        return false;
    }
    return !pdev->preview || WriteSettingsBlock(pdev);
}

} // namespace

extern "C" BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
    RenderPdev* pdev = GrPdevOfSurface(surface);
    if (!pdev) {
        return FALSE;
    }
    if (jobId != 0) {
        pdev->jobId = jobId;
    }
    SettingsContext* context = pdev->context;
    GrPrepareJobSettings(context, pdev->jobDevmode, GrDevmodeBytes(pdev->jobDevmode, pdev->jobDevmodeBytes),
                         kGrJobMergeFlags, pdev->printer, pdev->jobId);
    pdev->apiUse = Value(pdev, FieldId::vdmAPIUseFlag) != 0 ? 1 : 0;
    pdev->preview = JudgePreviewPrint(context, FieldId::wdmJudgeHookCore00) != 0 ? 1 : 0;
    if (pdev->apiUse || pdev->preview) {
        pdev->reduction = 0;
    }
    if (!ReloadForPrintMethod(pdev)) {
        return FALSE;
    }
    const bool inherited = (pdev->stateFlags & kPdevDocumentInherited) != 0;
    if (!inherited && (!GrBindOutputLibrary(pdev) || !GrStartOutputDocument(pdev, pdev->jobId))) {
        return FALSE;
    }
    pdev->stateFlags |= kPdevDocumentStarted;
    if (!inherited) {
        pdev->pageCount = 0;
        pdev->stateFlags &= ~kPdevPageOpen;
    }
    // With EMF spooling the spooler's job knows the document by the name the application gave
    // it; that name, when there is one, is the job's name.
    JOB_INFO_2W* job = pdev->emfSpool != 0 ? ReadSpoolerJob(pdev) : nullptr;
    LPCWSTR name = documentName;
    if (job && job->pDocument && job->pDocument[0] != 0) {
        name = job->pDocument;
    }
    StoreDocumentName(pdev, name);
    GrFree(pdev->pool, job);
    return TRUE;
}

extern "C" BOOL DrvEndDoc(SURFOBJ* surface, FLONG) {
    RenderPdev* pdev = GrPdevOfSurface(surface);
    if (!pdev) {
        return FALSE;
    }
    // The last page's data went out with its DrvSendPage: nothing is flushed here.
    GrEndOutputDocument(pdev);
    FreeDocumentName(pdev);
    pdev->stateFlags &= ~(kPdevDocumentStarted | kPdevDocumentInherited);
    return TRUE;
}

extern "C" BOOL DrvStartPage(SURFOBJ* surface) {
    RenderPdev* pdev = GrPdevOfSurface(surface);
    if (!pdev) {
        return FALSE;
    }
    pdev->pageStarted = 1;
    GrOutputStartPage(pdev);
    if (pdev->stateFlags & kPdevJobFailed) {
        return FALSE;
    }
    if (pdev->stateFlags & kPdevPageOpen) {
        return TRUE;
    }
    pdev->stateFlags |= kPdevPageOpen;
    ++pdev->pageCount;

    const bool firstPage = pdev->pageCount == 1;
    const bool inherited = (pdev->stateFlags & kPdevDocumentInherited) != 0;
    if (firstPage || inherited) {
        pdev->stateFlags &= ~kPdevDocumentInherited;
        if (!WriteJobText(pdev, firstPage)) {
            return FALSE;
        }
    }
    const bool passthrough = FirstPassthroughPage(pdev);
    if (!passthrough && !GrPageStartBlock(&pdev->stream, pdev->context)) {
        return FALSE;
    }
    GrResetPageGraphicsState(pdev);
    if (!passthrough && !GrPageStartRecord(&pdev->stream, pdev->printableWidth, pdev->printableLength,
                                           pdev->resolution, pdev->resolution)) {
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL DrvSendPage(SURFOBJ* surface) {
    RenderPdev* pdev = GrPdevOfSurface(surface);
    if (!pdev) {
        return FALSE;
    }
    GrResetGlyphDownload(pdev);
    if (!GrOutputEndPage(pdev)) {
        return FALSE;
    }
    const bool passthrough = FirstPassthroughPage(pdev);
    if (!passthrough && !GrPageEndRecord(&pdev->stream)) {
        return FALSE;
    }
    if (!GrStreamFlush(&pdev->stream)) {
        return FALSE;
    }
    if (!passthrough && !GrPageEndBlock(&pdev->stream, pdev->context)) {
        return FALSE;
    }
    if (!(pdev->stateFlags & kPdevPageOpen)) {
        ++pdev->pageCount;
    }
    pdev->stateFlags &= ~kPdevPageOpen;
    return TRUE;
}

} // namespace gryn::render
