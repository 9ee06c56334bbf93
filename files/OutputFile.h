#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "files/FileCreateError.h"  // TFileCreateError
#include "files/FileDescriptor.h"
#include "files/StagedFile.h"

// The picture file a render writes, made safely: the constructor checks that
// the file may be made and creates a staged file for it in its directory, so
// that a long render fails at once when its result could not be kept; Commit
// writes the bytes there, flushes them to disk and gives the file its name.
// Without `replace` an existing entry of that name is never replaced (also one
// that appears during the render); with it, an existing file is replaced in
// one step. The staged file (`staging`, see StagedFile.h) is unnamed where the
// file system allows, so that nothing is left even when the program is
// killed; elsewhere, or staged Named, it has a hidden temporary name and is
// removed again on failure, on destruction, and (see InterruptCleanup.h) when
// the program is interrupted. Failures throw TFileCreateError with the output
// path and the system's reason.
class TOutputFile {
 public:
  TOutputFile(const std::filesystem::path& path, bool replace, TStaging staging = TStaging::Best);
  ~TOutputFile() { RemoveTemporary(); }
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Commit(std::span<const std::uint8_t> bytes);

  // Commit with the bytes in pieces: `produce` hands each piece, in order, to
  // the function it is given, so that the file is never whole in memory. An
  // exception from `produce` leaves nothing and reaches the caller.
  using TPieceSink = std::function<void(std::span<const std::uint8_t>)>;
  void CommitPieces(const std::function<void(const TPieceSink&)>& produce);

  // Commit by random access, for writers that go back over what they wrote:
  // `produce` writes and reads through the two functions it is given
  // (Read returns the bytes read, fewer at the end). As CommitPieces, an
  // exception from `produce` leaves nothing and reaches the caller.
  struct TRandomAccess {
    std::function<void(std::uint64_t offset, std::span<const std::uint8_t> bytes)> Write;
    std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> bytes)> Read;
  };
  void CommitRandomAccess(const std::function<void(const TRandomAccess&)>& produce);

 private:
  [[noreturn]] void Fail(int error) const;
  [[noreturn]] void RemoveTemporaryAndFail(int error);
  void RemoveTemporary();
  void GiveName();

  std::filesystem::path path_;
  std::string name_;
  bool replace_ = false;
  bool registered_ = false;  // the staged file's hidden name, for interrupts
  TFileDescriptor dir_;
  std::optional<TStagedFile> staged_;  // until committed
};
