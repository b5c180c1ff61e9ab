// The PNG file of a page picture (page_png_file.h). libpng writes the file's signature, header and
// chunks; the image data (a zlib stream of the filtered rows) is made here, so that a run of rows
// equal to the row above is written as copies of one compressed run instead of being compressed
// row by row: a page is mostly white, and its white rows are such runs.
#include "page_png_file.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

// The filter type of every row: each byte less the byte above it (the row above the first row is
// zeros), so a row equal to the row above is all zeros.
constexpr std::uint8_t kFilterUp = 2;
// Image data is handed to libpng in chunks of about this many bytes.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// Runs of repeated rows are written in blocks of this many rows, then one row at a time.
constexpr std::int64_t kRepeatBlock = 64;

// A compression stream at the fastest level with run-length matching, bare (no zlib header or
// check value, which ImageData writes).
bool StartDeflate(z_stream* z) {
    *z = z_stream{};
    return deflateInit2(z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) == Z_OK;
}

// Compresses the bytes into the stream with the flush mode, appending what it gives to out.
bool Deflate(z_stream* z, const std::uint8_t* data, std::size_t size, int flush,
             std::vector<std::uint8_t>* out) {
    std::uint8_t buffer[1 << 16];
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = static_cast<uInt>(size);
    do {
        z->next_out = buffer;
        z->avail_out = sizeof buffer;
        const int status = deflate(z, flush);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            return false;
        }
        out->insert(out->end(), buffer, buffer + (sizeof buffer - z->avail_out));
    } while (z->avail_out == 0);
    return z->avail_in == 0;
}

// The zlib stream of the image data, written to libpng's image data chunks as it grows. Rows that
// differ from the row above are compressed in one stream; before a run of repeated rows that
// stream is flushed so that what follows needs nothing before it (a full flush), and the run is
// copies of a compressed block of repeated rows, itself made alone and ending in a full flush:
// compressed data that needs nothing before it, so it may stand anywhere in the stream. The check
// value of the run is combined from the repeated row's.
class ImageData {
  public:
    ImageData(png_structp writer, std::size_t rowBytes)
        : writer_(writer), zeroRow_(rowBytes, 0), started_(StartDeflate(&z_)) {
        zeroRow_[0] = kFilterUp;
        zeroAdler_ = adler32(1, zeroRow_.data(), static_cast<uInt>(rowBytes));
        // The zlib header: deflate with a 32 KB window, the fastest level.
        out_ = {0x78, 0x01};
    }
    ~ImageData() {
        if (started_) {
            deflateEnd(&z_);
        }
    }
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    // A filtered row (its filter byte first) that differs from the row above.
    bool Add(const std::uint8_t* row) {
        adler_ = adler32(adler_, row, static_cast<uInt>(zeroRow_.size()));
        flushed_ = false;
        if (!started_ || !Deflate(&z_, row, zeroRow_.size(), Z_NO_FLUSH, &out_)) {
            return false;
        }
        Hand(false);
        return true;
    }
    // count rows equal to the row above.
    bool Repeat(std::int64_t count) {
        if (count <= 0) {
            return true;
        }
        if (!started_ || (!flushed_ && !Deflate(&z_, nullptr, 0, Z_FULL_FLUSH, &out_))) {
            return false;
        }
        flushed_ = true;
        if (count >= kRepeatBlock && block_.empty() && !MakeRun(kRepeatBlock, &block_)) {
            return false;
        }
        if (count % kRepeatBlock != 0 && one_.empty() && !MakeRun(1, &one_)) {
            return false;
        }
        for (; count >= kRepeatBlock; count -= kRepeatBlock) {
            out_.insert(out_.end(), block_.begin(), block_.end());
            adler_ =
                adler32_combine(adler_, blockAdler_, static_cast<z_off_t>(kRepeatBlock * zeroRow_.size()));
            Hand(false);
        }
        for (; count > 0; --count) {
            out_.insert(out_.end(), one_.begin(), one_.end());
            adler_ = adler32_combine(adler_, zeroAdler_, static_cast<z_off_t>(zeroRow_.size()));
        }
        Hand(false);
        return true;
    }
    // Ends the stream (its last block and check value) and hands the rest to libpng.
    bool Finish() {
        if (!started_ || !Deflate(&z_, nullptr, 0, Z_FINISH, &out_)) {
            return false;
        }
        for (int shift = 24; shift >= 0; shift -= 8) {
            out_.push_back(static_cast<std::uint8_t>(adler_ >> shift));
        }
        Hand(true);
        return true;
    }

  private:
    // count repeated rows compressed alone, ending in a full flush; their check value in
    // blockAdler_ when count is the block's.
    bool MakeRun(std::int64_t count, std::vector<std::uint8_t>* run) {
        z_stream z;
        if (!StartDeflate(&z)) {
            return false;
        }
        bool made = true;
        uLong adler = 1;
        for (std::int64_t i = 0; i < count && made; ++i) {
            made = Deflate(&z, zeroRow_.data(), zeroRow_.size(), Z_NO_FLUSH, run);
            adler = adler32_combine(adler, zeroAdler_, static_cast<z_off_t>(zeroRow_.size()));
        }
        made = made && Deflate(&z, nullptr, 0, Z_FULL_FLUSH, run);
        deflateEnd(&z);
        if (count == kRepeatBlock) {
            blockAdler_ = adler;
        }
        return made;
    }
    // Hands the data made so far to libpng as an image data chunk once there is a chunk's worth,
    // or all of it at the end.
    void Hand(bool last) {
        if (out_.size() >= kChunkBytes || (last && !out_.empty())) {
            png_write_chunk(writer_, reinterpret_cast<png_const_bytep>("IDAT"), out_.data(), out_.size());
            out_.clear();
        }
    }

    png_structp writer_;
    std::vector<std::uint8_t> zeroRow_; // a filtered row equal to the row above
    uLong zeroAdler_ = 1;
    z_stream z_{};
    bool started_ = false;
    bool flushed_ = true; // nothing compressed in z_ since its last full flush
    uLong adler_ = 1;
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> one_;   // one repeated row, compressed alone
    std::vector<std::uint8_t> block_; // kRepeatBlock repeated rows, compressed alone
    uLong blockAdler_ = 1;
};

// The canvas's rows filtered against the row above, one at a time, in 8-bit RGB.
class RowFilter {
  public:
    explicit RowFilter(const PageCanvas& canvas)
        : canvas_(canvas), row_(1 + 3 * static_cast<std::size_t>(canvas.width()), 0) {
        row_[0] = kFilterUp;
    }

    // Filters row y (rows in order from 0); false when it equals the row above (all zeros).
    bool Filter(std::int32_t y) {
        std::int32_t left = 0;
        std::int32_t right = 0;
        const std::uint32_t* pixels = canvas_.Held(y, &left, &right);
        std::int32_t aboveLeft = 0;
        std::int32_t aboveRight = 0;
        const std::uint32_t* above = y > 0 ? canvas_.Held(y - 1, &aboveLeft, &aboveRight) : nullptr;
        // Outside the columns either row holds, both are white: zeros, but for the first row,
        // whose row above is black.
        std::int32_t from = std::min(pixels ? left : canvas_.width(), above ? aboveLeft : canvas_.width());
        std::int32_t to = std::max(pixels ? right : 0, above ? aboveRight : 0);
        if (y == 0) {
            from = 0;
            to = canvas_.width();
        }
        std::fill(row_.begin() + 1 + 3 * dirtyFrom_, row_.begin() + 1 + 3 * dirtyTo_, 0);
        dirtyFrom_ = std::min(from, to);
        dirtyTo_ = to;
        std::uint8_t differs = 0;
        std::uint8_t* out = row_.data() + 1 + 3 * static_cast<std::ptrdiff_t>(dirtyFrom_);
        for (std::int32_t x = dirtyFrom_; x < dirtyTo_; ++x, out += 3) {
            const std::uint32_t p = pixels && x >= left && x < right ? pixels[x - left] : PageCanvas::kWhite;
            const std::uint32_t a = y == 0                                      ? 0
                                    : above && x >= aboveLeft && x < aboveRight ? above[x - aboveLeft]
                                                                                : PageCanvas::kWhite;
            out[0] = static_cast<std::uint8_t>((p >> 16) - (a >> 16));
            out[1] = static_cast<std::uint8_t>((p >> 8) - (a >> 8));
            out[2] = static_cast<std::uint8_t>(p - a);
            differs |= out[0] | out[1] | out[2];
        }
        return differs != 0;
    }
    const std::uint8_t* Row() const { return row_.data(); }
    std::size_t RowBytes() const { return row_.size(); }

  private:
    const PageCanvas& canvas_;
    std::vector<std::uint8_t> row_;
    std::int32_t dirtyFrom_ = 0; // the columns of row_ that may not be zeros
    std::int32_t dirtyTo_ = 0;
};

// The file's bytes go through stdio; a failed write is kept and reported at the end, so libpng
// never fails midway.
struct FileSink {
    std::FILE* file = nullptr;
    bool failed = false;
};

bool WriteRows(png_structp writer, png_infop info, const PageCanvas& canvas, RowFilter* filter,
               ImageData* data) {
    png_set_IHDR(writer, info, static_cast<png_uint_32>(canvas.width()),
                 static_cast<png_uint_32>(canvas.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    std::int64_t repeats = 0;
    for (std::int32_t y = 0; y < canvas.height(); ++y) {
        if (!filter->Filter(y)) {
            ++repeats;
            continue;
        }
        if (!data->Repeat(repeats) || !data->Add(filter->Row())) {
            return false;
        }
        repeats = 0;
    }
    if (!data->Repeat(repeats) || !data->Finish()) {
        return false;
    }
    png_write_chunk(writer, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

// The picture written onto the open file; false with the reason in *error.
bool WriteFile(FileSink* sink, const PageCanvas& canvas, std::string* error) {
    png_structp writer = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, error,
        [](png_structp failed, png_const_charp message) {
            *static_cast<std::string*>(png_get_error_ptr(failed)) = message;
            png_longjmp(failed, 1);
        },
        [](png_structp, png_const_charp) {});
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        *error = "libpng cannot start a picture";
        return false;
    }
    RowFilter filter(canvas);
    ImageData data(writer, filter.RowBytes());
    if (setjmp(png_jmpbuf(writer)) != 0) {
        png_destroy_write_struct(&writer, &info);
        return false;
    }
    png_set_write_fn(
        writer, sink,
        [](png_structp png, png_bytep bytes, size_t size) {
            auto* to = static_cast<FileSink*>(png_get_io_ptr(png));
            to->failed = to->failed || std::fwrite(bytes, 1, size, to->file) != size;
        },
        [](png_structp) {});
    const bool written = WriteRows(writer, info, canvas, &filter, &data);
    png_destroy_write_struct(&writer, &info);
    if (!written) {
        *error = "zlib cannot compress the picture";
    }
    return written;
}

} // namespace

bool WritePagePng(const std::string& path, const PageCanvas& canvas, std::string* error) {
    FileSink sink;
    sink.file = std::fopen(path.c_str(), "wb");
    if (!sink.file) {
        *error = "cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    std::string reason;
    const bool written = WriteFile(&sink, canvas, &reason) && !sink.failed;
    if (std::fclose(sink.file) != 0 || !written) {
        *error = "cannot write " + path + " (" + (reason.empty() ? std::strerror(errno) : reason) + ")";
        return false;
    }
    return true;
}

} // namespace host
