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
// A band of the file's rows, written to the sink at once: large enough that
// its write costs little beside its pixels, small beside a poster's file.
constexpr std::size_t kBandBytes = std::size_t{16} << 20;
// The pixels of a part of a band that one thread converts.
constexpr std::size_t kPartPixels = std::size_t{1} << 17;

std::size_t BmpFileBytes(const TBitmap& bitmap) {
  const std::size_t rowBytes = (static_cast<std::size_t>(bitmap.Width()) * 3 + 3) / 4 * 4;
  return kFileHeaderSize + kInfoHeaderSize + rowBytes * static_cast<std::size_t>(bitmap.Height());
}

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

void WriteBmp(const TBitmap& bitmap, TWorkers* workers,
              const std::function<void(std::span<const std::uint8_t>)>& sink) {
  const auto width = static_cast<std::size_t>(bitmap.Width());
  const auto height = static_cast<std::size_t>(bitmap.Height());
  const std::size_t pixelBytes = width * 3;
  const std::size_t rowBytes = (pixelBytes + 3) / 4 * 4;
  const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;
  const std::size_t fileBytes = BmpFileBytes(bitmap);
  const std::size_t imageBytes = fileBytes - offset;
  if (fileBytes > UINT32_MAX) throw std::length_error("The picture is too large for a BMP file");

  std::vector<std::uint8_t> header;
  header.reserve(offset);
  TLittleEndianWriter w(header);
  // BITMAPFILEHEADER
  header.push_back('B');
  header.push_back('M');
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
  sink(header);
  if (imageBytes == 0) return;

  // The rows in bands of about kBandBytes, each written into one buffer that
  // the next band reuses; file row i is picture row height-1-i, padded with
  // zeros to whole words.
  const std::size_t bandRows = std::clamp<std::size_t>(kBandBytes / rowBytes, 1, height);
  std::vector<std::uint8_t> band(bandRows * rowBytes);
  const auto writeRows = [&](std::size_t bandFrom, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      std::uint8_t* at = band.data() + (i - bandFrom) * rowBytes;
      for (const std::uint32_t pixel : bitmap.Row(static_cast<int>(height - 1 - i))) {
        const TColor c = ColorOfPixel(pixel);
        *at++ = static_cast<std::uint8_t>(c >> 16);  // blue
        *at++ = static_cast<std::uint8_t>(c >> 8);   // green
        *at++ = static_cast<std::uint8_t>(c);        // red
      }
      std::fill(at, at + (rowBytes - pixelBytes), std::uint8_t{0});
    }
  };
  // Parts of about half a megabyte of pixels.
  const std::size_t partRows = std::max<std::size_t>(1, kPartPixels / width);
  for (std::size_t bandFrom = 0; bandFrom < height; bandFrom += bandRows) {
    const std::size_t bandTo = std::min(height, bandFrom + bandRows);
    const std::size_t parts = workers == nullptr ? 1 : (bandTo - bandFrom + partRows - 1) / partRows;
    if (parts <= 1) {
      writeRows(bandFrom, bandFrom, bandTo);
    } else {
      workers->Run(static_cast<int>(parts), [&](int part) {
        const std::size_t from = bandFrom + static_cast<std::size_t>(part) * partRows;
        writeRows(bandFrom, from, std::min(bandTo, from + partRows));
      });
    }
    sink(std::span<const std::uint8_t>(band.data(), (bandTo - bandFrom) * rowBytes));
  }
}

std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap, TWorkers* workers) {
  std::vector<std::uint8_t> out;
  WriteBmp(bitmap, workers, [&](std::span<const std::uint8_t> piece) {
    if (out.empty()) out.reserve(BmpFileBytes(bitmap));
    out.insert(out.end(), piece.begin(), piece.end());
  });
  return out;
}
