#include "picture/PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColorTypeRgb = 2;
constexpr std::uint8_t kFilterNone = 0;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk: length, type, data, CRC-32 of type and data.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, out.data() + typeAt, out.size() - typeAt);
  PutU32(out, static_cast<std::uint32_t>(crc));
}

// Deflates the filtered rows (a filter byte, then red, green, blue per pixel)
// one row at a time into a zlib stream.
class TDeflater {
 public:
  TDeflater() {
    if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("zlib cannot start compressing");
  }
  ~TDeflater() { deflateEnd(&stream_); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  void Write(std::span<std::uint8_t> input, bool last) {
    stream_.next_in = input.data();
    stream_.avail_in = static_cast<uInt>(input.size());
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      std::array<std::uint8_t, 1 << 16> buffer;
      stream_.next_out = buffer.data();
      stream_.avail_out = static_cast<uInt>(buffer.size());
      const int result = deflate(&stream_, flush);
      if (result == Z_STREAM_ERROR) throw std::runtime_error("zlib failed while compressing");
      compressed_.insert(compressed_.end(), buffer.data(), stream_.next_out);
      if (last ? result == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) break;
    }
  }

  const std::vector<std::uint8_t>& Compressed() const { return compressed_; }

 private:
  z_stream stream_{};
  std::vector<std::uint8_t> compressed_;
};

}  // namespace

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap) {
  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());

  std::vector<std::uint8_t> header;
  PutU32(header, static_cast<std::uint32_t>(bitmap.Width()));
  PutU32(header, static_cast<std::uint32_t>(bitmap.Height()));
  header.insert(header.end(), {kBitDepth, kColorTypeRgb, 0 /* deflate */, 0 /* adaptive filtering */,
                               0 /* no interlace */});
  PutChunk(out, "IHDR", header);

  TDeflater deflater;
  std::vector<std::uint8_t> line(1 + static_cast<std::size_t>(bitmap.Width()) * 3);
  for (int y = 0; y < bitmap.Height(); ++y) {
    line[0] = kFilterNone;
    std::size_t i = 1;
    for (const std::uint32_t pixel : bitmap.Row(y)) {
      const TColor c = ColorOfPixel(pixel);
      line[i++] = static_cast<std::uint8_t>(c);        // red
      line[i++] = static_cast<std::uint8_t>(c >> 8);   // green
      line[i++] = static_cast<std::uint8_t>(c >> 16);  // blue
    }
    deflater.Write(line, y + 1 == bitmap.Height());
  }
  const std::span<const std::uint8_t> data = deflater.Compressed();
  for (std::size_t at = 0; at < data.size(); at += kPngChunkBytes) {
    PutChunk(out, "IDAT", data.subspan(at, std::min(kPngChunkBytes, data.size() - at)));
  }
  PutChunk(out, "IEND", {});
  return out;
}
