#include "picture/BmpEncoder.h"

#include <cstddef>
#include <stdexcept>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint16_t kBitsPerPixel = 24;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB

class TLittleEndianWriter {
 public:
  explicit TLittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void U16(std::uint16_t v) { Bytes(v, 2); }
  void U32(std::uint32_t v) { Bytes(v, 4); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }

 private:
  void Bytes(std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }

  std::vector<std::uint8_t>& out_;
};

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap) {
  const auto width = static_cast<std::size_t>(bitmap.Width());
  const auto height = static_cast<std::size_t>(bitmap.Height());
  const std::size_t rowBytes = (width * 3 + 3) / 4 * 4;
  const std::size_t imageBytes = rowBytes * height;
  const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;
  const std::size_t fileBytes = offset + imageBytes;
  if (fileBytes > UINT32_MAX) throw std::length_error("The picture is too large for a BMP file");

  std::vector<std::uint8_t> out;
  out.reserve(fileBytes);
  TLittleEndianWriter w(out);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  w.U32(static_cast<std::uint32_t>(fileBytes));
  w.U32(0);  // reserved
  w.U32(static_cast<std::uint32_t>(offset));
  // BITMAPINFOHEADER; a positive height means the rows run bottom-up.
  w.U32(static_cast<std::uint32_t>(kInfoHeaderSize));
  w.I32(bitmap.Width());
  w.I32(bitmap.Height());
  w.U16(1);  // planes
  w.U16(kBitsPerPixel);
  w.U32(kUncompressed);
  w.U32(static_cast<std::uint32_t>(imageBytes));
  w.I32(0);  // horizontal resolution not stated
  w.I32(0);  // vertical resolution not stated
  w.U32(0);  // no colour table
  w.U32(0);  // all colours important

  // The rows, padded with zeros to whole words, written in place.
  out.resize(fileBytes, 0);
  std::uint8_t* row = out.data() + offset;
  for (int y = bitmap.Height() - 1; y >= 0; --y, row += rowBytes) {
    std::uint8_t* at = row;
    for (const std::uint32_t pixel : bitmap.Row(y)) {
      const TColor c = ColorOfPixel(pixel);
      *at++ = static_cast<std::uint8_t>(c >> 16);  // blue
      *at++ = static_cast<std::uint8_t>(c >> 8);   // green
      *at++ = static_cast<std::uint8_t>(c);        // red
    }
  }
  return out;
}
