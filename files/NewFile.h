#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "files/FileConstants.h"    // kMaxSuffix
#include "files/FileCreateError.h"  // TFileCreateError
#include "files/StagedFile.h"       // TStaging

// Writes bytes as a new file in directory, named stem + extension or, when that
// name is taken, stem + "-2" + extension, stem + "-3" + extension and so on: the
// name after those in use, found in a few lookups however many there are. No
// existing entry is ever replaced. The file is written and flushed to disk
// before it is given its name, so it appears whole or not at all; with
// unnamed staging nothing is left even when the process dies half-way.
// Returns the path written. Throws TFileCreateError, naming the path it meant
// to create and the reason, when the file cannot be created or written;
// nothing is left behind then.
std::filesystem::path WriteNewFile(const std::filesystem::path& directory, std::string_view stem,
                                   std::string_view extension, std::span<const std::uint8_t> bytes,
                                   TStaging staging = TStaging::Best);
