/*
 * Turns bands of pixel lines into the bytes of a BMP or PNG file, passed to a sink piece by piece.
 * Constructing an encoder already sends everything that precedes the pixels, so the sink must be
 * ready before the factory is called. After that come the calls of Lines from the top of the
 * picture down, then one Finish. The BMP side copies rows straight through, while the PNG side
 * keeps a zlib stream open across calls, so its bytes can reach the sink later than the lines they
 * came from.
 */
#include "picture/BandEncoders.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first: 0x01020304 goes out as 04 03 02 01, the byte order of BMP fields.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFFU);
  Put16(out, v >> 16);
}
// High byte first, as PNG wants its lengths, sizes and checksums: 0x0102 goes out as 00 00 01 02.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

constexpr std::uint64_t kBmpHeaders = 14 + 40;

// Three bytes a pixel, rounded up to a multiple of four: width 5 has 15 bytes of colour and gives
// (15 + 3) / 4 * 4 = 16.
std::uint64_t BmpRowBytes(int width) { return (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4; }

class TBmpBands final : public TBandEncoder {
 public:
  TBmpBands(int width, int height, TSink sink) : width_(width), sink_(std::move(sink)) {
    // Checked before the first byte is sent, and before the sizes below are narrowed to 32 bits.
    if (!BmpBandsFit(width, height)) throw std::length_error("The picture is too large for a BMP file");
    const std::uint64_t image = BmpRowBytes(width) * static_cast<std::uint64_t>(height);
    std::vector<std::uint8_t> h;
    h.push_back('B');
    h.push_back('M');
    Put32(h, static_cast<std::uint32_t>(kBmpHeaders + image));
    Put32(h, 0);
    Put32(h, static_cast<std::uint32_t>(kBmpHeaders));
    Put32(h, 40);
    Put32(h, static_cast<std::uint32_t>(width));
    Put32(h, static_cast<std::uint32_t>(-height));  // negative: the rows run top-down
    Put16(h, 1);
    Put16(h, 24);
    Put32(h, 0);  // BI_RGB
    Put32(h, static_cast<std::uint32_t>(image));
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    sink_(h);
  }

  void Lines(std::span<const std::uint32_t> pixels, int lines) override {
    const std::size_t rowBytes = BmpRowBytes(width_);
    // Zeroing the whole band also sets the padding: the loop below writes only 3 * width bytes of
    // each row and leaves the rest as they are.
    out_.assign(rowBytes * static_cast<std::size_t>(lines), 0);
    for (int y = 0; y < lines; ++y) {
      std::uint8_t* at = out_.data() + static_cast<std::size_t>(y) * rowBytes;
      for (const std::uint32_t p : pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                                                  static_cast<std::size_t>(width_))) {
        // The low byte of a TColor is red; BMP stores blue first, so the bytes are taken from the
        // top down.
        const TColor c = ColorOfPixel(p);
        *at++ = static_cast<std::uint8_t>(c >> 16);
        *at++ = static_cast<std::uint8_t>(c >> 8);
        *at++ = static_cast<std::uint8_t>(c);
      }
    }
    sink_(out_);
  }
  // Nothing is left to write: the header already states the final sizes, and each band went out
  // whole.
  void Finish() override {}

 private:
  int width_;
  TSink sink_;
  std::vector<std::uint8_t> out_;
};

class TPngBands final : public TBandEncoder {
 public:
  TPngBands(int width, int height, std::span<const TPngText> texts, TSink sink) : width_(width), sink_(std::move(sink)) {
    // The keys are checked before zlib allocates its state and before the signature is sent.
    for (const TPngText& t : texts) {
      if (t.Key.empty() || t.Key.size() > 79) throw std::invalid_argument("a PNG text key has 1 to 79 characters");
    }
    // Widened first, since the product of two int sides can exceed an int.
    const bool big = std::int64_t{width} * height > kPngBigPicturePixels;
    const int code = deflateInit(&z_, big ? kPngBigPictureLevel : kPngCompressionLevel);
    if (code != Z_OK) Fail(code, "start the image data");
    started_ = true;
    static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    sink_(kSignature);
    std::vector<std::uint8_t> ihdr;
    PutBig32(ihdr, static_cast<std::uint32_t>(width));
    PutBig32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, not interlaced
    Chunk("IHDR", ihdr);
    for (const TPngText& t : texts) {
      // A tEXt chunk is the key, one zero byte, then the text; the zero is what separates the two.
      std::vector<std::uint8_t> text(t.Key.begin(), t.Key.end());
      text.push_back(0);
      text.insert(text.end(), t.Text.begin(), t.Text.end());
      Chunk("tEXt", text);
    }
    // The stream writes straight into out_, so the buffer must keep its size and place from here
    // on; avail_out tells how much of it is still free.
    out_.resize(kPngChunkBytes);
    z_.next_out = out_.data();
    z_.avail_out = static_cast<uInt>(out_.size());
  }
  ~TPngBands() override {
    if (started_) deflateEnd(&z_);
  }

  void Lines(std::span<const std::uint32_t> pixels, int lines) override {
    // Each line is one filter byte and three bytes a pixel: width 2 gives 7 bytes.
    const std::size_t line = 1 + 3 * static_cast<std::size_t>(width_);
    packed_.resize(line * static_cast<std::size_t>(lines));
    std::uint8_t* at = packed_.data();
    for (int y = 0; y < lines; ++y) {
      *at++ = 0;  // filter type 0
      for (const std::uint32_t p : pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                                                  static_cast<std::size_t>(width_))) {
        const TColor c = ColorOfPixel(p);
        *at++ = static_cast<std::uint8_t>(c);
        *at++ = static_cast<std::uint8_t>(c >> 8);
        *at++ = static_cast<std::uint8_t>(c >> 16);
      }
    }
    // Without a flush zlib may hold on to input to compress it with later lines, so this call may
    // produce no chunk at all.
    Deflate(packed_, Z_NO_FLUSH);
  }

  // Drains what zlib still holds, then sends the partly filled buffer as the last IDAT. An
  // untouched buffer is skipped, so no empty IDAT is written before IEND.
  void Finish() override {
    Deflate({}, Z_FINISH);
    if (z_.avail_out != out_.size()) Chunk("IDAT", std::span<const std::uint8_t>(out_.data(), out_.size() - z_.avail_out));
    Chunk("IEND", {});
  }

 private:
  [[noreturn]] void Fail(int code, const char* what) const {
    if (code == Z_MEM_ERROR) throw std::bad_alloc();
    throw std::runtime_error(std::string("zlib failed to ") + what + ": " + (z_.msg != nullptr ? z_.msg : zError(code)));
  }

  // Deflates `data`; every full output buffer becomes an IDAT chunk.
  void Deflate(std::span<const std::uint8_t> data, int flush) {
    // The cast only satisfies zlib's non-const pointer type; deflate reads its input and does not
    // write to it.
    z_.next_in = const_cast<Bytef*>(data.data());
    z_.avail_in = static_cast<uInt>(data.size());
    for (;;) {
      const int code = deflate(&z_, flush);
      // Z_BUF_ERROR means that no progress was possible, not that the stream broke. It can come up
      // when the last buffer filled just as the input ran out and the loop calls once more.
      if (code != Z_OK && code != Z_BUF_ERROR && code != Z_STREAM_END) Fail(code, "deflate the image data");
      // A full buffer is tested before the end of the work, because zlib may have more output
      // waiting even when all input is taken.
      if (z_.avail_out == 0) {
        Chunk("IDAT", out_);
        z_.next_out = out_.data();
        z_.avail_out = static_cast<uInt>(out_.size());
        continue;
      }
      if (code == Z_STREAM_END || (flush == Z_NO_FLUSH && z_.avail_in == 0)) return;
    }
  }

  // Sends length, type, data and checksum. The array reference admits only four-letter literals,
  // whose terminating zero is not copied.
  void Chunk(const char (&type)[5], std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> head;
    PutBig32(head, static_cast<std::uint32_t>(data.size()));
    head.insert(head.end(), type, type + 4);
    sink_(head);
    if (!data.empty()) sink_(data);
    // The checksum covers the type and the data but not the length, hence the offset of 4.
    uLong crc = crc32(0, head.data() + 4, 4);
    // zlib takes a null buffer (an empty span's) as asking for the initial value.
    if (!data.empty()) crc = crc32_z(crc, data.data(), data.size());
    std::vector<std::uint8_t> tail;
    PutBig32(tail, static_cast<std::uint32_t>(crc));
    sink_(tail);
  }

  int width_;
  TSink sink_;
  z_stream z_{};
  bool started_ = false;
  std::vector<std::uint8_t> out_;
  std::vector<std::uint8_t> packed_;
};

}  // namespace

bool BmpBandsFit(int width, int height) {
  // Summed in 64 bits so that a large picture cannot wrap round to a small size: 40000 x 40000
  // needs 4,800,000,000 bytes of rows and is refused.
  return kBmpHeaders + BmpRowBytes(width) * static_cast<std::uint64_t>(height) <= UINT32_MAX;
}

std::unique_ptr<TBandEncoder> BmpBandEncoder(int width, int height, TBandEncoder::TSink sink) {
  return std::make_unique<TBmpBands>(width, height, std::move(sink));
}

std::unique_ptr<TBandEncoder> PngBandEncoder(int width, int height, std::span<const TPngText> texts,
                                             TBandEncoder::TSink sink) {
  return std::make_unique<TPngBands>(width, height, texts, std::move(sink));
}
