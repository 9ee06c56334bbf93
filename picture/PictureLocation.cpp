/*
 * Turns the text stored under kLocationTextKey in a PNG into a parsed view location. Both
 * overloads pass the result of ReadPngText to LocationOf, which reports a failed read, an absent
 * text or a TViewError through Error instead of throwing.
 */
#include "picture/PictureLocation.h"

#include "picture/PngText.h"

namespace {

TPictureLocation LocationOf(const TPngTextRead& read) {
  TPictureLocation result;
  switch (read.State) {
    case TPngTextRead::TState::NotPng:
    case TPngTextRead::TState::Unreadable:
      result.Error = read.Reason;
      return result;
    case TPngTextRead::TState::NoText:
      result.Error = "the picture holds no location (no \"" + std::string(kLocationTextKey) + "\" text)";
      return result;
    case TPngTextRead::TState::Found:
      break;
  }
  // Set before parsing, so a malformed location still comes back as stored, with Ok false and
  // Location left at its default.
  result.Text = read.Text;
  try {
    result.Location = ParseLocation(read.Text);
  } catch (const TViewError& e) {
    result.Error = std::string("the picture's location is malformed: ") + e.what();
    return result;
  }
  result.Ok = true;
  return result;
}

}  // namespace

TPictureLocation ReadPictureLocation(const std::filesystem::path& path) {
  return LocationOf(ReadPngText(path, kLocationTextKey));
}

TPictureLocation ReadPictureLocation(std::span<const std::uint8_t> bytes) {
  return LocationOf(ReadPngText(bytes, kLocationTextKey));
}
