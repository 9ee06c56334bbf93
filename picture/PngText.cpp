/*
 * Finds the text stored under a key in a PNG, held in memory or in a file, without decoding the
 * image. Each ReadPngText overload wraps its source in a read and a skip function that share one
 * position, and Walk steps through the chunks with them. Walk hands a text chunk whose CRC matches
 * to TextOf, which compares the key and calls Inflate for compressed text. The search ends at the
 * first match, at IEND or at the first damage it meets.
 */
#include "picture/PngText.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The PNG format's limit on a chunk's length.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFU;

using TRead = TPngTextRead;

TRead Unreadable(std::string reason) { return {TRead::TState::Unreadable, {}, std::move(reason)}; }

// Most significant byte first: 00 00 01 2C gives 256 + 44 = 300. Widening before the shift keeps a
// top byte of 0x80 or more out of the sign bit of an int.
std::uint32_t BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Inflates a zlib stream of at most kMaxPngTextBytes; nothing for damage.
std::optional<std::string> Inflate(std::span<const std::uint8_t> data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  std::array<char, 16384> buffer{};
  int code = Z_OK;
  while (code == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    code = inflate(&z, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - z.avail_out);
    // Tested after each piece of at most 16384 bytes, so a short stream that expands enormously
    // stops within one piece of the limit. It also overrides Z_STREAM_END: a complete text that is
    // too long is refused as well.
    if (out.size() > kMaxPngTextBytes) code = Z_DATA_ERROR;
    if (code == Z_BUF_ERROR && z.avail_in == 0) code = Z_DATA_ERROR;  // cut short
  }
  inflateEnd(&z);
  // Z_STREAM_END means that the stream was complete and its check value matched; bytes left after
  // it are ignored.
  if (code != Z_STREAM_END) return std::nullopt;
  return out;
}

// The text of a text chunk's data when its key is `key`; nothing when it has
// another key; an error when it is damaged.
struct TChunkText {
  bool Matches = false;
  bool Damaged = false;
  std::string Text;
};

TChunkText TextOf(std::string_view type, std::span<const std::uint8_t> data, std::string_view key) {
  TChunkText result;
  const auto nul = std::find(data.begin(), data.end(), std::uint8_t{0});
  if (nul == data.end()) {
    result.Damaged = true;
    return result;
  }
  const std::string_view name(reinterpret_cast<const char*>(data.data()), static_cast<std::size_t>(nul - data.begin()));
  // Damage further on in a chunk with another key goes unnoticed, but a chunk with no 0 byte at
  // all is damaged whichever key is wanted.
  if (name != key) return result;
  result.Matches = true;
  std::span<const std::uint8_t> rest = data.subspan(name.size() + 1);
  bool compressed = false;
  if (type == "zTXt") {
    // The compression method (0, deflate), then the stream.
    if (rest.empty() || rest[0] != 0) {
      result.Damaged = true;
      return result;
    }
    rest = rest.subspan(1);
    compressed = true;
  } else if (type == "iTXt") {
    // Compression flag and method, then a language tag and a translated key, each ended by a 0.
    if (rest.size() < 2 || rest[0] > 1 || (rest[0] == 1 && rest[1] != 0)) {
      result.Damaged = true;
      return result;
    }
    compressed = rest[0] == 1;
    rest = rest.subspan(2);
    // Either field may be empty. From "en", 0, 0, "Hi" the first pass leaves 0, "Hi" and the
    // second leaves "Hi".
    for (int field = 0; field < 2; ++field) {
      const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
      if (end == rest.end()) {
        result.Damaged = true;
        return result;
      }
      rest = rest.subspan(static_cast<std::size_t>(end - rest.begin()) + 1);
    }
  }
  if (compressed) {
    std::optional<std::string> text = Inflate(rest);
    if (!text) {
      result.Damaged = true;
      return result;
    }
    result.Text = std::move(*text);
  } else {
    // The bytes are taken as stored, with no conversion between the character sets of tEXt and
    // iTXt.
    result.Text.assign(reinterpret_cast<const char*>(rest.data()), rest.size());
  }
  return result;
}

// Walks the chunks: `read(n, into)` reads the next n bytes (false at the
// end), `skip(n)` passes over n bytes (false when there are fewer).
TRead Walk(const std::function<bool(std::size_t, std::uint8_t*)>& read, const std::function<bool(std::uint64_t)>& skip,
           std::string_view key) {
  std::array<std::uint8_t, 8> signature{};
  // A source shorter than the signature, even an empty one, counts as not a PNG rather than as cut
  // short.
  if (!read(signature.size(), signature.data()) || signature != kSignature) {
    return {TRead::TState::NotPng, {}, "it is not a PNG picture"};
  }
  std::vector<std::uint8_t> data;
  for (bool first = true;; first = false) {
    std::array<std::uint8_t, 8> head{};
    if (!read(head.size(), head.data())) return Unreadable("the picture is cut short");
    const std::uint32_t length = BigEndian(head.data());
    const std::string_view type(reinterpret_cast<const char*>(head.data() + 4), 4);
    if (length > kMaxChunkLength || (first && type != "IHDR")) return Unreadable("the picture is damaged");
    const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
    if (type == "IEND") {
      return {TRead::TState::NoText, {}, "the picture holds no text \"" + std::string(key) + "\""};
    }
    // An oversized text chunk is passed over unread even if its key would match, which bounds the
    // buffer below. The allowance on top of kMaxPngTextBytes leaves room for the key and some
    // bytes around the text.
    if (!text || length > kMaxPngTextBytes + key.size() + 64) {
      // The image data and every other chunk, with their CRCs, unread.
      if (!skip(std::uint64_t{length} + 4)) return Unreadable("the picture is cut short");
      continue;
    }
    // The length field counts the data alone; the extra 4 bytes are the CRC that follows it.
    data.resize(length + 4);
    if (!read(data.size(), data.data())) return Unreadable("the picture is cut short");
    // A chunk's CRC covers its type and data but not its length, so it starts with the type bytes
    // in head and carries on over data.
    uLong crc = crc32(0L, head.data() + 4, 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(length));
    if (crc != BigEndian(data.data() + length)) return Unreadable("the picture is damaged (a text chunk's CRC is wrong)");
    const TChunkText found = TextOf(type, std::span<const std::uint8_t>(data.data(), length), key);
    if (found.Damaged) return Unreadable("the picture is damaged (a text chunk is malformed)");
    if (found.Matches) return {TRead::TState::Found, found.Text, {}};
  }
}

}  // namespace

TPngTextRead ReadPngText(std::span<const std::uint8_t> bytes, std::string_view key) {
  std::size_t at = 0;
  const auto read = [&](std::size_t n, std::uint8_t* into) {
    // Position never passes the size, so this subtraction cannot wrap, whereas at + n could
    // overflow.
    if (bytes.size() - at < n) return false;
    std::memcpy(into, bytes.data() + at, n);
    at += n;
    return true;
  };
  const auto skip = [&](std::uint64_t n) {
    if (bytes.size() - at < n) return false;
    at += static_cast<std::size_t>(n);
    return true;
  };
  return Walk(read, skip, key);
}

TPngTextRead ReadPngText(const std::filesystem::path& path, std::string_view key) {
  // Cleared so that an error left by an earlier call is not reported as the reason this file
  // failed to open.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Unreadable(errno != 0 ? std::strerror(errno) : "it cannot be opened");
  std::error_code error;
  // Opening a directory as a stream can succeed on some platforms, so it is turned away by name
  // here.
  if (std::filesystem::is_directory(path, error)) return Unreadable(std::strerror(EISDIR));
  const std::uint64_t size = std::filesystem::file_size(path, error);
  if (error) return Unreadable(error.message());
  std::uint64_t at = 0;
  const auto read = [&](std::size_t n, std::uint8_t* into) {
    if (size - at < n) return false;
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(n));
    at += n;
    return static_cast<bool>(in);
  };
  const auto skip = [&](std::uint64_t n) {
    // Seeking past the end of a file need not fail, so a truncated chunk is caught by comparing
    // with the size.
    if (size - at < n) return false;
    at += n;
    in.seekg(static_cast<std::streamoff>(at));
    return static_cast<bool>(in);
  };
  TPngTextRead result = Walk(read, skip, key);
  // To Walk a failed read looks like a picture cut short; the stream's bad bit tells a real input
  // error apart, and the reason is replaced.
  if (result.State == TPngTextRead::TState::Unreadable && in.bad()) result.Reason = "it could not be read";
  return result;
}
