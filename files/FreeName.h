#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// stem + extension for suffix 1, stem + "-" + suffix + extension beyond:
// "Zor15000.bmp", "Zor15000-2.bmp", "Zor15000-3.bmp" ...
std::string NameWithSuffix(std::string_view stem, std::string_view extension, int suffix);

// Looks up which of the names stem + extension, stem + "-2" + extension ...
// are taken in the directory open as dirFd (known to the user as directory):
// by an entry of any kind, a dangling link too. Throws TFileCreateError
// (FileCreateError.h) for the name looked up when the directory cannot tell.
class TFreeNameSearch {
 public:
  TFreeNameSearch(int dirFd, const std::filesystem::path& directory, std::string_view stem,
                  std::string_view extension)
      : dirFd_(dirFd), directory_(directory), stem_(stem), extension_(extension) {}

  bool Taken(int suffix) const;

  // A free suffix from `from` on (kMaxSuffix + 1 when there is none): `from`
  // itself when free, else one just after a run of taken names. Names in use
  // normally run stem, stem-2 ... stem-k without a gap, and then this is k + 1,
  // found in O(log k) lookups by doubling the step, then halving the bracket.
  int FirstFree(int from) const;

 private:
  int dirFd_;
  const std::filesystem::path& directory_;
  std::string_view stem_;
  std::string_view extension_;
};
