// Reading a PNG's texts: chunks made by hand here (zlib for the deflated
// ones), wherever they lie, and files that are no PNG, damaged or missing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TemporaryDirectory.h"
#include "picture/Bitmap.h"
#include "picture/PictureLocation.h"
#include "picture/PngEncoder.h"
#include "picture/PngText.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Highest byte first, as PNG stores its integers: 13 goes out as 00 00 00 0D. The cast keeps the
// low eight bits of each shifted value.
void PutBigEndian(TBytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Lays out length, type, data and CRC. The length counts the data alone, while the CRC covers type
// and data but not the length, so the second crc32 call carries on from the first one's result.
TBytes Chunk(const std::string& type, const std::string& data) {
  TBytes out;
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
  return out;
}

// Gives a zlib stream, header and checksum included, which is what PNG's compressed texts hold.
// The buffer starts at the largest size compress may need; compress then sets size to the bytes it
// wrote, and the resize cuts off the unused rest.
std::string Deflated(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
           static_cast<uLong>(text.size()));
  out.resize(size);
  return out;
}

// Built by count, because a "\0" literal added to a string would end at its first byte and add
// nothing.
const std::string kZero(1, '\0');

std::vector<TPngText> LocationOf(const std::string& text) { return {{"Corvana location", text}}; }

// A 1 x 1 PNG from the encoder, with `chunks` put in before the image data
// or after it.
TBytes WithChunks(const std::vector<TBytes>& chunks, bool afterData) {
  // IHDR's 25 bytes are length 4, type 4, data 13 and CRC 4; IEND carries no data, which leaves
  // 12. Both copies below must split the file at the same offset, or bytes of the plain picture
  // would be lost or doubled.
  const TBytes plain = EncodePng(TBitmap(1, 1));
  // Signature (8) and IHDR (25); IEND the last 12 bytes.
  TBytes out(plain.begin(), plain.begin() + (afterData ? static_cast<std::ptrdiff_t>(plain.size() - 12) : 33));
  for (const TBytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  out.insert(out.end(), plain.begin() + (afterData ? static_cast<std::ptrdiff_t>(plain.size() - 12) : 33), plain.end());
  return out;
}

// Text is the expected result, and stays empty in the cases whose State is not Found.
struct TTextCase {
  const char* Name;
  std::vector<TBytes> Chunks;
  bool AfterData;
  TPngTextRead::TState State;
  std::string Text;
};

class PngTexts : public testing::TestWithParam<TTextCase> {};

TEST_P(PngTexts, ReadTheKeysText) {
  const TTextCase& c = GetParam();
  const TPngTextRead read = ReadPngText(WithChunks(c.Chunks, c.AfterData), "Corvana location");
  EXPECT_EQ(read.State, c.State) << read.Reason;
  EXPECT_EQ(read.Text, c.Text);
  // A reader that finds nothing must also say why, whether the text is absent or cannot be read.
  if (c.State != TPngTextRead::TState::Found) {
    EXPECT_FALSE(read.Reason.empty());
  }
}

// Also a well-formed location, since a later test parses it; the cases here compare it as plain
// text.
const std::string kKey = "Corvana location";
const std::string kText = "corvana:m=3;rows=0:728;size=729x506";

// After the key and its zero byte, zTXt has a method byte, and iTXt has a compression flag, a
// method, then language and translated key, each ended by a zero. So the plain iTXt case reads
// flag 0, method 0, "en", an empty translated key, text. The cut case keeps 6 bytes of the stream,
// but Chunk computes the CRC over the shortened data, so the chunk itself is intact and the
// failure has to come from inflating.
INSTANTIATE_TEST_SUITE_P(
    Chunks, PngTexts,
    testing::Values(
        TTextCase{"tEXt", {Chunk("tEXt", kKey + kZero + kText)}, false, TPngTextRead::TState::Found, kText},
        TTextCase{"AfterTheImageData", {Chunk("tEXt", kKey + kZero + kText)}, true, TPngTextRead::TState::Found, kText},
        TTextCase{"zTXt", {Chunk("zTXt", kKey + kZero + kZero + Deflated(kText))}, false, TPngTextRead::TState::Found,
                  kText},
        TTextCase{"iTXtPlain", {Chunk("iTXt", kKey + kZero + kZero + kZero + "en" + kZero + kZero + kText)}, false,
                  TPngTextRead::TState::Found, kText},
        TTextCase{"iTXtDeflated",
                  {Chunk("iTXt", kKey + kZero + "\x01" + kZero + kZero + kZero + Deflated(kText))}, false,
                  TPngTextRead::TState::Found, kText},
        TTextCase{"AmongOthersTheFirstOfTheKey",
                  {Chunk("tEXt", "Corvana colors" + kZero + "000000"), Chunk("tEXt", kKey + kZero + kText),
                   Chunk("tEXt", kKey + kZero + "second")},
                  false, TPngTextRead::TState::Found, kText},
        TTextCase{"EmptyText", {Chunk("tEXt", kKey + kZero)}, false, TPngTextRead::TState::Found, ""},
        TTextCase{"AKeyThatOnlyBeginsAlike", {Chunk("tEXt", "Corvana locations" + kZero + kText)}, false,
                  TPngTextRead::TState::NoText, ""},
        TTextCase{"NoTexts", {}, false, TPngTextRead::TState::NoText, ""},
        TTextCase{"DeflatedTextCutShort",
                  {Chunk("zTXt", kKey + kZero + kZero + Deflated(kText).substr(0, 6))}, false,
                  TPngTextRead::TState::Unreadable, ""},
        TTextCase{"UnknownCompressionMethod", {Chunk("zTXt", kKey + kZero + "\x07" + Deflated(kText))}, false,
                  TPngTextRead::TState::Unreadable, ""}),
    [](const testing::TestParamInfo<TTextCase>& info) { return std::string(info.param.Name); });

TEST(PngText, ReadsTheTextsTheEncoderWrites) {
  const std::vector<TPngText> texts = {{"Corvana location", kText}, {"Corvana colors", "000000,FFFFFF"}};
  const TBytes png = EncodePng(TBitmap(3, 2), texts);
  // Asks for the second text, so the reader has to pass over one with another key first.
  EXPECT_EQ(ReadPngText(png, "Corvana colors").Text, "000000,FFFFFF");
  const TPictureLocation found = ReadPictureLocation(png);
  ASSERT_TRUE(found.Ok) << found.Error;
  EXPECT_EQ(found.Text, kText);
  EXPECT_EQ(found.Location, ParseLocation(kText));
}

// Damage and other files say why; nothing is taken from them.
TEST(PngText, SaysWhyAFileIsNotRead) {
  TBytes png = WithChunks({Chunk("tEXt", kKey + kZero + kText)}, false);
  TBytes badCrc = png;
  // 33 bytes of signature and IHDR, 8 of length and type and 16 of key lead to offset 57, the zero
  // byte; 2 more reach the text's second letter, where "o" becomes "n". The stored CRC stays as it
  // was and no longer matches.
  badCrc[33 + 8 + kKey.size() + 2] ^= 1;  // a byte of the text
  EXPECT_EQ(ReadPngText(badCrc, kKey).State, TPngTextRead::TState::Unreadable);
  EXPECT_NE(ReadPngText(badCrc, kKey).Reason.find("CRC"), std::string::npos);
  // 40 bytes end 7 into the added chunk, after its length and three letters of its type.
  const TBytes cut(png.begin(), png.begin() + 40);
  EXPECT_EQ(ReadPngText(cut, kKey).Reason, "the picture is cut short");
  const std::string gif = "GIF89a and more bytes";
  EXPECT_EQ(ReadPngText(TBytes(gif.begin(), gif.end()), kKey).State, TPngTextRead::TState::NotPng);
  EXPECT_EQ(ReadPngText(TBytes(gif.begin(), gif.end()), kKey).Reason, "it is not a PNG picture");
  const TBytes none = EncodePng(TBitmap(2, 2));
  const TPictureLocation missing = ReadPictureLocation(none);
  EXPECT_FALSE(missing.Ok);
  EXPECT_EQ(missing.Error, "the picture holds no location (no \"Corvana location\" text)");
  // The PNG around this text is whole, so the error must come from reading the location, not the
  // file.
  const std::string bad = "corvana:m=0;size=1x1";
  const TPictureLocation malformed = ReadPictureLocation(EncodePng(TBitmap(2, 2), LocationOf(bad)));
  EXPECT_FALSE(malformed.Ok);
  // Finding the prefix at position 0 means the message starts with it; the detail that follows is
  // printed on failure but not compared.
  EXPECT_EQ(malformed.Error.rfind("the picture's location is malformed: ", 0), 0U) << malformed.Error;
}

TEST(PngText, ReadsAFileAndNamesTheSystemsReason) {
  TTemporaryDirectory temp;
  const std::filesystem::path path = temp.Path() / "view.png";
  const TBytes png = WithChunks({Chunk("tEXt", kKey + kZero + kText)}, true);
  // The stream is a temporary, closed at the end of this statement, so the bytes are flushed to
  // the file before it is read below.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
  const TPictureLocation found = ReadPictureLocation(path);
  ASSERT_TRUE(found.Ok) << found.Error;
  EXPECT_EQ(found.Text, kText);
  EXPECT_EQ(ReadPictureLocation(temp.Path() / "none.png").Error, "No such file or directory");
  // On Linux a directory can be opened for reading and the error comes with the first read, so the
  // reason has to be taken from there too, not just from opening.
  EXPECT_EQ(ReadPictureLocation(temp.Path()).Error, "Is a directory");
}

}  // namespace
