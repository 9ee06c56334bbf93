#include "picture/PngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "triangle/Workers.h"

namespace {

// Deflate looks back at most this far, so the last kWindowBytes of the data
// before a band are all a band needs to continue the stream.
constexpr std::size_t kWindowBytes = 32768;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;  // zlib's and libpng's default

std::size_t LineBytes(int width) { return 1 + 3 * static_cast<std::size_t>(width); }

int LevelOf(const TBitmap& bitmap) {
  const bool big = std::int64_t{bitmap.Width()} * bitmap.Height() > kPngBigPicturePixels;
  return big ? kPngBigPictureLevel : kPngCompressionLevel;
}

// Rows [first, last) as PNG scanlines: filter type 0, then R, G, B per pixel
// (a pixel is R, G, B, 0xFF in memory; the fourth byte is dropped). Writes
// one byte past the last scanline.
void PackRows(const TBitmap& bitmap, int first, int last, std::uint8_t* out) {
  for (int y = first; y < last; ++y) {
    *out++ = 0;
    for (const std::uint32_t p : bitmap.Row(y)) {
      const TColor c = ColorOfPixel(p);
      if constexpr (std::endian::native == std::endian::little) {
        // Four bytes at a time, the next pixel (or filter byte) overwriting the fourth.
        const auto bytes = static_cast<std::uint32_t>(c);
        std::memcpy(out, &bytes, 4);
      } else {
        out[0] = static_cast<std::uint8_t>(c);
        out[1] = static_cast<std::uint8_t>(c >> 8);
        out[2] = static_cast<std::uint8_t>(c >> 16);
      }
      out += 3;
    }
  }
}

[[noreturn]] void ThrowZlibError(int code, const z_stream& z, const char* what) {
  if (code == Z_MEM_ERROR) throw std::bad_alloc();
  throw std::runtime_error(std::string("zlib failed to ") + what + ": " + (z.msg != nullptr ? z.msg : zError(code)));
}

// A raw deflate stream (no zlib header or check value), ended by deflateEnd.
class TRawDeflate {
 public:
  explicit TRawDeflate(int level) {
    const int code = deflateInit2(&z_, level, Z_DEFLATED, -kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) ThrowZlibError(code, z_, "start a band of the image data");
  }
  ~TRawDeflate() { deflateEnd(&z_); }
  TRawDeflate(const TRawDeflate&) = delete;
  TRawDeflate& operator=(const TRawDeflate&) = delete;

  // Deflates `data` as the continuation of `dictionary` (the data before it,
  // at most kWindowBytes), ended by a sync flush (an empty stored block, so
  // the next band starts on a byte) or, for the last band, by the final block.
  std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> dictionary, std::span<const std::uint8_t> data,
                                    bool last) {
    if (!dictionary.empty()) {
      const int code = deflateSetDictionary(&z_, dictionary.data(), static_cast<uInt>(dictionary.size()));
      if (code != Z_OK) ThrowZlibError(code, z_, "prime a band of the image data");
    }
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    // The bound holds for a whole stream; a sync flush adds at most 6 bytes.
    // Left unset: a sparse band fills a few pages of it.
    std::size_t size = deflateBound(&z_, static_cast<uLong>(data.size())) + 16;
    auto out = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    z_.next_in = const_cast<Bytef*>(data.data());
    z_.avail_in = static_cast<uInt>(data.size());
    std::size_t produced = 0;
    for (;;) {
      if (produced == size) {
        const std::size_t larger = size + size / 2;
        auto more = std::make_unique_for_overwrite<std::uint8_t[]>(larger);
        std::memcpy(more.get(), out.get(), produced);
        out = std::move(more);
        size = larger;
      }
      z_.next_out = out.get() + produced;
      z_.avail_out = static_cast<uInt>(size - produced);
      const int code = deflate(&z_, flush);
      produced = size - z_.avail_out;
      if (code == Z_STREAM_END) break;
      if (code != Z_OK && code != Z_BUF_ERROR) ThrowZlibError(code, z_, "deflate the image data");
      if (!last && z_.avail_out != 0 && z_.avail_in == 0) break;  // flushed in full
    }
    return std::vector<std::uint8_t>(out.get(), out.get() + produced);
  }

 private:
  z_stream z_{};
};

struct TBand {
  std::vector<std::uint8_t> Deflated;
  uLong Adler = 1;        // Adler-32 of the band's own scanlines
  std::size_t Bytes = 0;  // how many those are
};

// Band `band` of the image data: its rows packed after as many rows before
// them as the dictionary needs, deflated as the continuation of those.
TBand DeflateBand(const TBitmap& bitmap, int band, int level) {
  const int rows = PngBandRows(bitmap.Width());
  const int first = band * rows;
  const int last = std::min(bitmap.Height(), first + rows);
  const std::size_t line = LineBytes(bitmap.Width());
  const int before = std::min(first, static_cast<int>((kWindowBytes + line - 1) / line));
  const std::size_t bytes = static_cast<std::size_t>(last - first + before) * line;
  const auto packed = std::make_unique_for_overwrite<std::uint8_t[]>(bytes + 1);
  PackRows(bitmap, first - before, last, packed.get());
  const std::span<const std::uint8_t> all(packed.get(), bytes);
  const std::size_t prefix = static_cast<std::size_t>(before) * line;
  const std::span<const std::uint8_t> dictionary = all.first(prefix).last(std::min(prefix, kWindowBytes));
  const std::span<const std::uint8_t> data = all.subspan(prefix);
  TBand out;
  out.Bytes = data.size();
  out.Adler = adler32_z(1, data.data(), data.size());
  TRawDeflate deflater(level);
  out.Deflated = deflater.Deflate(dictionary, data, last == bitmap.Height());
  return out;
}

// The zlib header of a stream with a 32 KiB window at `level`, as zlib
// itself writes it (the level only sets the FLEVEL hint).
std::array<std::uint8_t, 2> ZlibHeader(int level) {
  const unsigned flags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (Z_DEFLATED + ((kWindowBits - 8) << 4)) << 8 | flags << 6;
  header += 31 - header % 31;
  return {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
}

// Where libpng's callbacks put the file, and what went wrong.
struct TPngOutput {
  std::vector<std::uint8_t> Bytes;
  bool OutOfMemory = false;
  std::string Error;
};

TPngOutput& OutputOf(png_structp png) { return *static_cast<TPngOutput*>(png_get_error_ptr(png)); }

// libpng's errors return to the setjmp in WriteFile; no C++ exception passes
// through libpng's frames.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  OutputOf(png).Error = message;
  png_longjmp(png, 1);
}

void OnWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void Append(png_structp png, png_bytep data, png_size_t length) {
  TPngOutput& output = OutputOf(png);
  try {
    output.Bytes.insert(output.Bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    output.OutOfMemory = true;
  }
  if (output.OutOfMemory) png_error(png, "out of memory");
}

void NoFlush(png_structp /*png*/) {}

// Owns libpng's write and info structures.
class TPngWriter {
 public:
  explicit TPngWriter(TPngOutput& output) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, OnError, OnWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      png_destroy_write_struct(&png_, nullptr);
      throw std::bad_alloc();
    }
  }
  ~TPngWriter() { png_destroy_write_struct(&png_, &info_); }
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Writes the whole file around the image data, the zlib stream that `pieces`
// make one after the other; false when libpng reported an error, having come
// back here by longjmp (nothing in this frame needs a destructor).
bool WriteFile(const TPngWriter& writer, const TBitmap& bitmap, std::span<png_text> chunks,
               std::span<const std::span<const std::uint8_t>> pieces, std::size_t dataBytes) {
  png_structp png = writer.Png();
  png_infop info = writer.Info();
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, png_get_error_ptr(png), Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Uncompressed tEXt chunks before the image data; libpng copies the strings.
  if (!chunks.empty()) png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
  png_write_info(png, info);
  // libpng writes IDAT itself only from rows (png_write_row), and png_write_end
  // refuses a file it wrote none for: both chunks go through png_write_chunk.
  static constexpr png_byte kIdat[5] = "IDAT";
  static constexpr png_byte kIend[5] = "IEND";
  std::size_t piece = 0;
  std::size_t at = 0;  // within pieces[piece]
  for (std::size_t left = dataBytes; left > 0;) {
    const std::size_t length = std::min(left, kPngChunkBytes);
    png_write_chunk_start(png, kIdat, static_cast<png_uint_32>(length));
    for (std::size_t written = 0; written < length;) {
      if (at == pieces[piece].size()) {
        ++piece;
        at = 0;
        continue;
      }
      const std::size_t n = std::min(length - written, pieces[piece].size() - at);
      png_write_chunk_data(png, pieces[piece].data() + at, n);
      at += n;
      written += n;
    }
    png_write_chunk_end(png);
    left -= length;
  }
  png_write_chunk(png, kIend, nullptr, 0);
  return true;
}

}  // namespace

int PngBandRows(int width) {
  return static_cast<int>(std::max<std::size_t>(1, kPngBandBytes / LineBytes(width)));
}

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, TWorkers* workers) { return EncodePng(bitmap, {}, workers); }

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, std::span<const TPngText> texts, TWorkers* workers) {
  for (const TPngText& t : texts) {
    if (t.Key.empty() || t.Key.size() > 79) throw std::invalid_argument("a PNG text key has 1 to 79 characters");
  }
  // The image data, deflated band by band (on the workers, when given) into
  // one zlib stream: its header, the bands, the Adler-32 of all scanlines.
  const int level = LevelOf(bitmap);
  const int rows = PngBandRows(bitmap.Width());
  const int bandCount = (bitmap.Height() + rows - 1) / rows;
  std::vector<TBand> bands(static_cast<std::size_t>(bandCount));
  const auto deflateBand = [&](int band) {
    bands[static_cast<std::size_t>(band)] = DeflateBand(bitmap, band, level);
  };
  if (workers != nullptr) {
    workers->Run(bandCount, deflateBand);
  } else {
    for (int band = 0; band < bandCount; ++band) deflateBand(band);
  }
  const std::array<std::uint8_t, 2> header = ZlibHeader(level);
  uLong adler = 1;
  for (const TBand& band : bands) adler = adler32_combine(adler, band.Adler, static_cast<z_off_t>(band.Bytes));
  const std::array<std::uint8_t, 4> check = {static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
                                             static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
  std::vector<std::span<const std::uint8_t>> pieces;
  pieces.reserve(bands.size() + 2);
  pieces.emplace_back(header);
  for (const TBand& band : bands) pieces.emplace_back(band.Deflated);
  pieces.emplace_back(check);
  std::size_t dataBytes = 0;
  for (const std::span<const std::uint8_t> p : pieces) dataBytes += p.size();

  // Built here: WriteFile's frame holds nothing with a destructor (longjmp).
  std::vector<png_text> chunks(texts.size());
  std::size_t textBytes = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<png_charp>(texts[i].Key.c_str());
    chunks[i].text = const_cast<png_charp>(texts[i].Text.c_str());
    chunks[i].text_length = texts[i].Text.size();
    textBytes += 12 + texts[i].Key.size() + 1 + texts[i].Text.size();
  }
  TPngOutput output;
  // Signature, IHDR, the texts, IDAT chunks of 12 bytes' framing each, IEND.
  output.Bytes.reserve(8 + 25 + textBytes + dataBytes + 12 * (dataBytes / kPngChunkBytes + 1) + 12);
  {
    const TPngWriter writer(output);
    if (!WriteFile(writer, bitmap, chunks, pieces, dataBytes)) {
      if (output.OutOfMemory) throw std::bad_alloc();
      throw std::runtime_error("libpng failed to write a PNG picture: " + output.Error);
    }
  }
  return std::move(output.Bytes);
}
