#include "picture/BmpEncoder.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "triangle/Workers.h"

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

std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap, TWorkers* workers) {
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

  // The rows, padded with zeros to whole words, written in place; file row
  // i is picture row height-1-i.
  out.resize(fileBytes, 0);
  std::uint8_t* const rows = out.data() + offset;
  const auto writeRows = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      std::uint8_t* at = rows + i * rowBytes;
      for (const std::uint32_t pixel : bitmap.Row(static_cast<int>(height - 1 - i))) {
        const TColor c = ColorOfPixel(pixel);
        *at++ = static_cast<std::uint8_t>(c >> 16);  // blue
        *at++ = static_cast<std::uint8_t>(c >> 8);   // green
        *at++ = static_cast<std::uint8_t>(c);        // red
      }
    }
  };
  // Parts of about a megabyte of pixels.
  const std::size_t partRows = std::max<std::size_t>(1, (std::size_t{1} << 18) / width);
  const std::size_t parts = workers == nullptr ? 1 : (height + partRows - 1) / partRows;
  if (parts <= 1) {
    writeRows(0, height);
  } else {
    workers->Run(static_cast<int>(parts), [&](int part) {
      const std::size_t from = static_cast<std::size_t>(part) * partRows;
      writeRows(from, std::min(height, from + partRows));
    });
  }
  return out;
}
