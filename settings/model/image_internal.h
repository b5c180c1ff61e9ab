// Private parts of the compiled model: the block's layout and stamp, flattening a parse into a
// block, checking and relocating a block, the cache file beside the data file and the
// process's list of loaded models.
#pragma once

#include "settings/model/model_image.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// --- Layout of the block.
//
// The block is the 15952-byte header, the body (rule, UI and string sections) and an 80-byte
// stamp at its very end; the header's total size counts all three. Every piece of the body (a
// record, a string, an array, a Judge program) starts on an 8-byte boundary and takes a
// multiple of 8 bytes, so that every record of a relocated block is naturally aligned.
// References are offsets from the first byte of the block: plain (the offset itself) or tagged
// (offset x 16 + 1, for Judge programs and rule lists); 0 means none. The reserved header word
// (offset 36) stays 0.
//
// A description with rules but no Exclusive record keeps its rule section all the same, so that
// a command block's Judge reference still leads to its program; with neither a Judge nor a rule
// list the section stays empty and no Exclusive record is written. An alias entry takes the
// option block of its item only when both read it as the same kind of block, else none.

constexpr std::uint32_t kModelHeaderSize = sizeof(ModelDescHeader);
static_assert(kModelHeaderSize == 15952);
// The largest block (64 MiB): far beyond any description, it bounds what a cache file can make
// the reader allocate, and a tagged reference keeps its offset x 16 in 32 bits.
constexpr std::uint32_t kMaxModelImageSize = 1u << 26;
// Command blocks nested deeper than this are refused when a block is checked (the reader
// never builds more than kMaxCommandNesting).
constexpr int kMaxImageBlockDepth = 1024;

// The regions of the body, in the order the writers fill them: the Judge programs, the records
// of each rule-list kind, the Exclusive records (the rule section), the UI section, the command
// texts, and the rest of the string section (library names, command groups, font lists). Each
// holds only pieces of its own kinds, back to back, so that a reference is checked by where it
// leads and the block is checked and relocated in one pass with no table beside it.
enum ImageRegion : int {
    kRegionJudges = 0,
    kRegionItems,
    kRegionActions,
    kRegionTransacts,
    kRegionAlertActions,
    kRegionAlerts,
    kRegionExclusives,
    kRegionUi,
    kRegionTexts,
    kRegionRest,
    kImageRegionCount
};
// The stamp keeps the end of every region but the last (which ends at the stamp).
constexpr int kImageRegionEnds = kImageRegionCount - 1;

// The stamp closes every block and every cache file. It says which data file the block was
// compiled from (its size, last-write time and a hash of its bytes), so that a cache file is
// used only for the very file it was made from, which layout the block has and where its
// regions end, and, last, a checksum of every byte of the block before it (header, body and the
// rest of the stamp), so that a cache file changed or damaged anywhere is refused before any of
// its words is read.
struct ModelImageStamp {
    std::uint32_t magic;                        // kModelImageMagic
    std::uint32_t format;                       // kModelImageFormat
    std::uint32_t regionEnds[kImageRegionEnds]; // block offsets, ascending
    std::uint32_t reserved;                     // 0
    std::uint64_t dataFileSize;                 // bytes of the data file
    std::uint64_t dataFileTime;                 // its last-write time (FILETIME as one number)
    std::uint64_t dataFileHash;                 // HashDataBytes of its bytes
    std::uint64_t imageChecksum;                // ImageChecksum of the block; 0 until the block is sealed
};
static_assert(sizeof(ModelImageStamp) == 80);
static_assert(offsetof(ModelImageStamp, imageChecksum) == sizeof(ModelImageStamp) - 8);
constexpr std::uint32_t kModelImageMagic = 0x434D5247; // "GRMC"
// Raised whenever the layout of the block changes; an older cache file is then rebuilt.
// 2: the stamp grew by the image checksum, and the data file's hash became XXH3-64.
// 3: the stamp grew by the ends of the body's regions.
// 4: the rules' page and control names are resolved by the sheets' page table (older caches hold
//    0 for every page a rule's action or an alert's follow-up names).
constexpr std::uint32_t kModelImageFormat = 4;

// The stamp of a block of that total size (the last 40 bytes); null when the size has no room
// for a header and a stamp.
ModelImageStamp* ImageStampOf(ModelDescription* block, std::uint32_t totalSize);
// The 64-bit hash of a data file's bytes: XXH3-64 without a seed (not cryptographic: it tells a
// replaced data file from the old one).
std::uint64_t HashDataBytes(const void* bytes, std::size_t size);
// The checksum of a block of size bytes: XXH3-64 of all its bytes but the last 8 (the stamp's
// imageChecksum); 0 for null or a size below 8.
std::uint64_t ImageChecksum(const void* block, std::size_t size);
// Sets the stamp's checksum of an unrelocated block whose total size is in its header, after
// every other byte is final (the cache writer writes only sealed blocks). 1, or 0 when the
// block is null or too small for a stamp.
int SealModelImage(ModelDescription* block);

// --- Building (image_writer.cpp).

// Lookups made while the sections are written: Judge programs and rule lists by id, the first
// ExclusiveRecord of each item key, the command texts by number. Owned by DescFlattenAll.
struct DescIdOffset {
    std::int32_t key;
    std::uint32_t order;  // position in the parse's list: the first of equal keys wins
    std::uint32_t offset; // 0 for a record that was not written
    std::uint32_t length; // command texts: bytes with the NUL
};
constexpr int kRuleListKinds = 5; // Item, Action, Transact, AlertAction, Alert
struct DescFlattenState {
    BYTE* bytes;           // the block
    std::uint32_t bodyEnd; // first byte of the stamp: nothing is written from there on
    DescIdOffset* judges;
    std::uint32_t judgeCount;
    DescIdOffset* lists[kRuleListKinds];
    std::uint32_t listCounts[kRuleListKinds];
    DescIdOffset* exclusives;
    std::uint32_t exclusiveCount;
    DescIdOffset* texts;
    std::uint32_t textCount;
    std::uint32_t regionEnds[kImageRegionEnds]; // set as the writers go (DescFlattenAll stamps them)
    bool failed; // a temporary allocation failed or a write would have left the body
};

// Bytes of the rule, UI and string sections, by the room rules of the block; 0 for null.
std::uint64_t DescSizeRules(const DescParseContext* parse);
std::uint64_t DescSizeUi(const DescParseContext* parse);
std::uint64_t DescSizeStrings(const DescParseContext* parse);
// Header + the three sections + the stamp; 0 for null or when the block would exceed
// kMaxModelImageSize.
std::uint32_t DescImageSize(const DescParseContext* parse);

// The three section writers, run in this order on a zero-filled block whose header holds its
// total size: each writes from offset and answers the next free offset; the block's header
// words are set as they go. The parse is read, never changed. A failure sets state->failed.
std::uint32_t DescFlattenRules(ModelDescription* block, std::uint32_t offset, const DescParseContext* parse,
                               DescFlattenState* state);
std::uint32_t DescFlattenUi(ModelDescription* block, std::uint32_t offset, const DescParseContext* parse,
                            DescFlattenState* state);
std::uint32_t DescFlattenStrings(ModelDescription* block, std::uint32_t offset, const DescParseContext* parse,
                                 DescFlattenState* state);
// Frees the lookups of a state (not the state itself).
void DescFreeFlattenState(DescFlattenState* state);
// Runs the three writers, then fills the header's version, counts and the stamp's format and
// region ends (the data-file facts stay 0), and frees the parse in every case. 1, or 0 when
// writing failed.
int DescFlattenAll(ModelDescription* block, DescParseContext* parse);
// A new block (free with FreeGlobal) built from the parse, not relocated; the parse is freed in
// every case. Null when it cannot be allocated or written.
ModelDescription* DescBuildModel(DescParseContext* parse);

// --- Checking and relocating (image_reader.cpp).

// Checks and relocates the block of blockSize bytes in one pass: the header's total equals
// blockSize, the stamp's magic and format are ours and its regions are in order, every region
// is filled exactly by pieces of its kinds laid out as the writers lay them, every item suits its
// field, and every reference leads, with the form its field expects, to a piece of the right
// kind (list links run one way, so that every walk ends); each reference becomes an address as
// its piece is checked. 1 when relocated; 0 when a check failed, the block then unchanged (the
// addresses made before the failure are turned back into offsets).
int DescRelocate(ModelDescription* block, std::uint32_t blockSize);
// Whether DescRelocate would accept the block (checked on a copy); the block is not changed.
int DescCheckImage(const ModelDescription* block, std::uint32_t blockSize);

// --- The cache file (model_cache.cpp).

// Room of a cache path, terminator included.
constexpr std::size_t kCachePathChars = 264;
// The cache path of a data file: the path with the text after its last '.' (also one in a
// folder name) replaced by "BCS", or ".BCS" appended when it has none. 1, or 0 (buffer emptied)
// when it does not fit in kCachePathChars or the path is null: such a data file has no cache
// file, and its model is parsed by every process (and listed as any other).
int CacheFilePath(LPCWSTR dataPath, WCHAR* buffer);
// A new block (free with FreeGlobal) holding the cache file of the data file, or null: both
// files must open as regular files (anything else, a named pipe among them, is refused without
// waiting on it), the cache must not be older than the data file, its size must exceed the
// header and stay within kMaxModelImageSize, its checksum must match its bytes (checked before
// anything else of it is read), its size must equal the header's total, and its stamp must name
// the data file as it is now (size, last-write time, hash). Nothing is deleted here.
ModelDescription* LoadCacheFile(LPCWSTR dataPath);
// Writes the unrelocated, sealed block as the cache file of the data file: into a new file
// beside it, then renamed over it, so that readers see the old file or the whole new one. 1 when
// written.
int WriteCacheFile(const ModelDescription* block, LPCWSTR dataPath);
// Deletes the cache file of the data file; 1 when it was deleted.
int DeleteCacheFile(LPCWSTR dataPath);
// Deletes the temporary files of cache writes ("<cache file>.<pid>-<thread>.tmp") that ended
// processes left beside the cache file; answers how many.
int RemoveCacheTemporaries(LPCWSTR dataPath);

// --- The loaded-model list (model_list.cpp).

// The listed model of a data file, the path compared whole and without regard to case; null
// when none. The caller holds the list's lock (LoadModel does).
ModelDescription* FindLoadedModel(LPCWSTR dataPath);
// Appends a model under the path (copied); the list owns the model from then on. 1, or 0 for a
// null model or path or when the node cannot be allocated (the caller still owns the model).
int AddLoadedModel(ModelDescription* model, LPCWSTR dataPath);
// The cached load of a data file: the cache file (LoadCacheFile) when its FileVersion equals the
// driver version text and it relocates; the relocated model (the caller's), or null. A cache of
// another version or one that does not relocate is deleted. *mayWrite (when given) tells
// whether a model built instead may be written as the cache: 0 after a cache of another
// version, else 1.
ModelDescription* LoadCachedModel(LPCWSTR dataPath, std::u16string_view driverVersion, int* mayWrite);
// Parses the data file (reading it once, hashing it as it is read), builds the block, writes the
// cache when mayWrite is set, the block's FileVersion equals the driver version text of the
// context and the file's first FileVersion statement says the same, then relocates the block.
// The relocated model (the caller's to free or list), or null.
ModelDescription* BuildModelFromFile(SettingsContext* context, LPCWSTR dataPath, int mayWrite);
// How many times this process has parsed a data file to build a model (for tests).
std::uint32_t ModelParseCountForTests();
