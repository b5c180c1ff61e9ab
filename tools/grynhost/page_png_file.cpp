// The PNG file of a page picture (page_png_file.h). libpng writes the file's signature, header and
// chunks; the image data (a zlib stream of the filtered rows) is made here, so that a run of rows
// equal to the row above, and a long white stretch within a row, are written as copies of one
// compressed run instead of being compressed byte by byte: a page is mostly white.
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
// Stretches of zeros within a row are written in runs of the long and the short length, the rest
// compressed with what is around it.
constexpr std::size_t kZerosLong = 8192;
constexpr std::size_t kZerosShort = 1024;

// A compression stream at the fastest level with run-length matching, bare (no zlib header or
// check value, which ImageData writes). Run-length matching uses no hash table, which every full
// flush clears: a small one (memory level 6) keeps flushes cheap.
bool StartDeflate(z_stream* z) {
    *z = z_stream{};
    return deflateInit2(z, 1, Z_DEFLATED, -MAX_WBITS, 6, Z_RLE) == Z_OK;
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

// Compressed data made alone and ending in a full flush: it needs nothing before it and ends at a
// byte boundary, so it may stand anywhere in the stream, as often as wanted.
struct Run {
    std::vector<std::uint8_t> bytes;
    uLong adler = 1; // the check value of what it holds
    z_off_t length = 0;
};

// Count copies of the piece, compressed alone into *run.
bool MakeRun(const std::uint8_t* piece, std::size_t size, std::int64_t count, Run* run) {
    z_stream z;
    if (!StartDeflate(&z)) {
        return false;
    }
    const uLong pieceAdler = adler32(1, piece, static_cast<uInt>(size));
    bool made = true;
    for (std::int64_t i = 0; i < count && made; ++i) {
        made = Deflate(&z, piece, size, Z_NO_FLUSH, &run->bytes);
        run->adler = adler32_combine(run->adler, pieceAdler, static_cast<z_off_t>(size));
        run->length += static_cast<z_off_t>(size);
    }
    made = made && Deflate(&z, nullptr, 0, Z_FULL_FLUSH, &run->bytes);
    deflateEnd(&z);
    return made;
}

// The zlib stream of the image data, written to libpng's image data chunks as it grows. What
// differs from the row above is compressed in one stream; a run of rows equal to the row above,
// and a long stretch of zeros within a row (the columns where a row and the row above are both
// white), are copies of runs compressed once (Run): the stream is flushed before them so that
// what follows needs nothing before it (a full flush), and the check value is combined from the
// runs' own.
class ImageData {
  public:
    ImageData(png_structp writer, std::size_t rowBytes)
        : writer_(writer), zeroRow_(rowBytes, 0), zeros_(rowBytes, 0), started_(StartDeflate(&z_)) {
        zeroRow_[0] = kFilterUp;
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

    // A filtered row (its filter byte first) that differs from the row above, zeros but for the
    // filter byte and bytes [from, to) (1 <= from <= to <= the row's bytes).
    bool Add(const std::uint8_t* row, std::size_t from, std::size_t to) {
        return Compress(row, 1) && Zeros(from - 1) && Compress(row + from, to - from) &&
               Zeros(zeroRow_.size() - to);
    }
    // count rows equal to the row above.
    bool Repeat(std::int64_t count) {
        return Splice(&rowBlock_, zeroRow_.data(), zeroRow_.size(), kRepeatBlock, count / kRepeatBlock) &&
               Splice(&rowOne_, zeroRow_.data(), zeroRow_.size(), 1, count % kRepeatBlock);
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
    // Bytes compressed in the stream.
    bool Compress(const std::uint8_t* data, std::size_t size) {
        if (size == 0) {
            return true;
        }
        adler_ = adler32(adler_, data, static_cast<uInt>(size));
        flushed_ = false;
        if (!started_ || !Deflate(&z_, data, size, Z_NO_FLUSH, &out_)) {
            return false;
        }
        Hand(false);
        return true;
    }
    // count zero bytes (at most a row's): long stretches as copies of runs of zeros.
    bool Zeros(std::size_t count) {
        const std::size_t longs = count / kZerosLong;
        const std::size_t shorts = count % kZerosLong / kZerosShort;
        return Splice(&zerosLong_, zeros_.data(), kZerosShort, kZerosLong / kZerosShort,
                      static_cast<std::int64_t>(longs)) &&
               Splice(&zerosShort_, zeros_.data(), kZerosShort, 1, static_cast<std::int64_t>(shorts)) &&
               Compress(zeros_.data(), count % kZerosShort);
    }
    // copies of the run of count pieces (made the first time), after a full flush of the stream.
    bool Splice(Run* run, const std::uint8_t* piece, std::size_t size, std::int64_t count,
                std::int64_t copies) {
        if (copies <= 0) {
            return true;
        }
        if (run->bytes.empty() && !MakeRun(piece, size, count, run)) {
            return false;
        }
        if (!started_ || (!flushed_ && !Deflate(&z_, nullptr, 0, Z_FULL_FLUSH, &out_))) {
            return false;
        }
        flushed_ = true;
        for (std::int64_t i = 0; i < copies; ++i) {
            out_.insert(out_.end(), run->bytes.begin(), run->bytes.end());
            adler_ = adler32_combine(adler_, run->adler, run->length);
            Hand(false);
        }
        return true;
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
    std::vector<std::uint8_t> zeros_;   // a row's worth of zeros
    z_stream z_{};
    bool started_ = false;
    bool flushed_ = true; // nothing compressed in z_ since its last full flush
    uLong adler_ = 1;
    std::vector<std::uint8_t> out_;
    Run rowOne_;     // one repeated row
    Run rowBlock_;   // kRepeatBlock repeated rows
    Run zerosShort_; // kZerosShort zeros
    Run zerosLong_;  // kZerosLong zeros
};

// The canvas's rows filtered against the row above, one at a time, in 8-bit RGB. The row and the
// row above are kept as RGB bytes, white outside the columns the canvas holds; only the columns
// either row holds are converted and subtracted.
class RowFilter {
  public:
    explicit RowFilter(const PageCanvas& canvas)
        : canvas_(canvas), row_(1 + 3 * static_cast<std::size_t>(canvas.width()), 0),
          rgb_(3 * static_cast<std::size_t>(canvas.width()), 0xFF),
          aboveRgb_(3 * static_cast<std::size_t>(canvas.width()), 0), aboveTo_(canvas.width()) {
        row_[0] = kFilterUp;
    }

    // Filters row y (rows in order from 0); false when it equals the row above (all zeros).
    bool Filter(std::int32_t y) {
        // The row's RGB bytes: white where the row two above held pixels (the buffer's last
        // use), then the pixels the row holds.
        std::fill(rgb_.begin() + 3 * rgbFrom_, rgb_.begin() + 3 * rgbTo_, 0xFF);
        std::int32_t left = 0;
        std::int32_t right = 0;
        const std::uint32_t* pixels = canvas_.Held(y, &left, &right);
        std::uint8_t* rgb = rgb_.data() + 3 * static_cast<std::ptrdiff_t>(left);
        for (std::int32_t x = left; x < right; ++x, rgb += 3) {
            const std::uint32_t p = pixels[x - left];
            rgb[0] = static_cast<std::uint8_t>(p >> 16);
            rgb[1] = static_cast<std::uint8_t>(p >> 8);
            rgb[2] = static_cast<std::uint8_t>(p);
        }
        rgbFrom_ = left;
        rgbTo_ = right;
        // The difference, in the columns either row holds (elsewhere both are white: zeros).
        std::fill(row_.begin() + static_cast<std::ptrdiff_t>(From()),
                  row_.begin() + static_cast<std::ptrdiff_t>(To()), 0);
        dirtyFrom_ = left == right ? aboveFrom_ : aboveFrom_ == aboveTo_ ? left : std::min(left, aboveFrom_);
        dirtyTo_ = left == right ? aboveTo_ : aboveFrom_ == aboveTo_ ? right : std::max(right, aboveTo_);
        const std::uint8_t* now = rgb_.data();
        const std::uint8_t* above = aboveRgb_.data();
        std::uint8_t* out = row_.data() + 1;
        const std::size_t end = To() - 1;
        std::uint8_t differs = 0;
        for (std::size_t i = From() - 1; i < end; ++i) {
            out[i] = static_cast<std::uint8_t>(now[i] - above[i]);
            differs |= out[i];
        }
        rgb_.swap(aboveRgb_);
        std::swap(rgbFrom_, aboveFrom_);
        std::swap(rgbTo_, aboveTo_);
        return differs != 0;
    }
    const std::uint8_t* Row() const { return row_.data(); }
    std::size_t RowBytes() const { return row_.size(); }
    // The bytes of the row filtered last that may not be zeros, past the filter byte.
    std::size_t From() const { return 1 + 3 * static_cast<std::size_t>(dirtyFrom_); }
    std::size_t To() const { return 1 + 3 * static_cast<std::size_t>(dirtyTo_); }

  private:
    const PageCanvas& canvas_;
    std::vector<std::uint8_t> row_;      // the filtered row, its filter byte first
    std::vector<std::uint8_t> rgb_;      // the row's RGB bytes
    std::vector<std::uint8_t> aboveRgb_; // the row above's (zeros above the first row)
    std::int32_t rgbFrom_ = 0;           // the columns rgb_ holds other than white
    std::int32_t rgbTo_ = 0;
    std::int32_t aboveFrom_ = 0; // the columns aboveRgb_ holds other than white
    std::int32_t aboveTo_ = 0;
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
        if (!data->Repeat(repeats) || !data->Add(filter->Row(), filter->From(), filter->To())) {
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
