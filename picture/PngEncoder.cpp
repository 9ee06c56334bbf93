#include "picture/PngEncoder.h"

#include <png.h>

#include <csetjmp>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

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

// Writes the whole file; false when libpng reported an error, having come
// back here by longjmp (nothing in this frame needs a destructor).
bool WriteFile(const TPngWriter& writer, const TBitmap& bitmap, std::span<png_text> chunks) {
  png_structp png = writer.Png();
  png_infop info = writer.Info();
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, png_get_error_ptr(png), Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_buffer_size(png, kPngChunkBytes);  // libpng writes one IDAT chunk a buffer
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  const bool big = std::int64_t{bitmap.Width()} * bitmap.Height() > kPngBigPicturePixels;
  png_set_compression_level(png, big ? kPngBigPictureLevel : kPngCompressionLevel);
  // Uncompressed tEXt chunks before the image data; libpng copies the strings.
  if (!chunks.empty()) png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
  png_write_info(png, info);
  // A pixel is R, G, B, 0xFF in memory: libpng drops the fourth byte.
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < bitmap.Height(); ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(bitmap.Row(y).data()));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, TWorkers* workers) { return EncodePng(bitmap, {}, workers); }

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, std::span<const TPngText> texts,
                                    TWorkers* /*workers*/) {
  for (const TPngText& t : texts) {
    if (t.Key.empty() || t.Key.size() > 79) throw std::invalid_argument("a PNG text key has 1 to 79 characters");
  }
  // Built here: WriteFile's frame holds nothing with a destructor (longjmp).
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<png_charp>(texts[i].Key.c_str());
    chunks[i].text = const_cast<png_charp>(texts[i].Text.c_str());
    chunks[i].text_length = texts[i].Text.size();
  }
  TPngOutput output;
  {
    const TPngWriter writer(output);
    if (!WriteFile(writer, bitmap, chunks)) {
      if (output.OutOfMemory) throw std::bad_alloc();
      throw std::runtime_error("libpng failed to write a PNG picture: " + output.Error);
    }
  }
  return std::move(output.Bytes);
}
