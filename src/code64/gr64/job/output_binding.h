// The output library of a document: the spool library or the first output-filter plug-in of the
// chain, loaded and bound at the document start, and the calls into it at page and document
// boundaries.
#pragma once

#include <cstdint>

struct PluginList;

namespace gryn::render {

struct FilterChain;
struct GrPool;
struct RenderPdev;

// The chain handed to the first filter plug-in: the library path of every list row that has one,
// in list order, then the spool library's path, then a null entry (counted). Built from pool
// blocks; null for a null list or spool path, or when memory runs short (nothing is left).
FilterChain* GrBuildFilterChain(GrPool* pool, const PluginList* list, const char* spoolPath);
// Binds the plug-in already loaded as the output library: its IGRYNGetInterface (asked for version
// 256) and IGRYNDisposeInterface (may be missing). 1, or 0 when no library is loaded, the export
// is missing or the plug-in refuses.
int GrBindFilterPlugin(RenderPdev* pdev);
// Loads and binds the output library of a document: the first filter of the chain when the device
// state has a filter list (the spool library when that filter's file does not load), else the
// spool library. 1, or 0 when the driver directory is unknown, no library loads, the filter cannot
// be bound, or the spool library has no write function; nothing stays loaded on failure.
int GrBindOutputLibrary(RenderPdev* pdev);
// Starts the document in the bound library: the filter's Open and StartDoc, or the spool
// library's DrvSplStartDocEx (else DrvSplStartDoc), whose answer becomes the job handle. 1, or 0
// when the filter's Open fails.
int GrStartOutputDocument(RenderPdev* pdev, std::uint32_t jobId);
// The page calls: StartPage; EndPage answers 0 when a filter refuses the page, else 1.
void GrOutputStartPage(RenderPdev* pdev);
int GrOutputEndPage(RenderPdev* pdev);
// Ends the document in the bound library (EndDoc, Close and the interface's disposal, or
// DrvSplEndDoc and DrvSplClose) and frees the library. A device state without a bound library is
// left alone.
void GrEndOutputDocument(RenderPdev* pdev);

} // namespace gryn::render
