#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "picture/ViewLocation.h"

// The PNG text chunk in which both programs keep the location of the view a
// picture shows (the explorer's "Save view", corvana-render's pictures).
inline constexpr std::string_view kLocationTextKey = "Corvana location";

// The location a picture carries. Ok false, with Error saying why in a
// sentence that goes after "cannot open NAME: ", for a file that cannot be
// read, is not a PNG, holds no location or a malformed one.
struct TPictureLocation {
  bool Ok = false;
  TViewLocation Location;
  std::string Text;  // the location string as stored
  std::string Error;
};

TPictureLocation ReadPictureLocation(const std::filesystem::path& path);
TPictureLocation ReadPictureLocation(std::span<const std::uint8_t> bytes);
