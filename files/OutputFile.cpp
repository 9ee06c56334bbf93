#include "files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/InterruptCleanup.h"

TOutputFile::TOutputFile(const std::filesystem::path& path, bool replace, TStaging staging)
    : path_(path), name_(path.filename().string()), replace_(replace) {
  if (name_.empty() || name_ == "." || name_ == "..") Fail(EISDIR);
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  dir_.Reset(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_.Valid()) Fail(errno);

  struct stat existing {};
  if (::fstatat(dir_.Get(), name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!replace_) Fail(EEXIST);
    if (S_ISDIR(existing.st_mode)) Fail(EISDIR);
  }

  // Unnamed where the file system allows, so that nothing is left whatever
  // ends the program, SIGKILL included. Else a file with a hidden name, which
  // an interrupt removes; made and registered with interrupts held, so that
  // none comes in between.
  const TInterruptsHeld held;
  staged_.emplace(dir_.Get(), name_, staging);
  if (const int error = staged_->Error(); error != 0) {
    staged_.reset();
    Fail(error);
  }
  if (!staged_->TemporaryName().empty()) {
    RegisterTemporaryFile(dir_.Get(), staged_->TemporaryName());
    registered_ = true;
  }
}

void TOutputFile::RemoveTemporary() {
  if (!staged_) return;
  const TInterruptsHeld held;  // an interrupt between the two would leave the file
  if (registered_) UnregisterTemporaryFile();
  registered_ = false;
  staged_.reset();
}

void TOutputFile::Fail(int error) const { ThrowCannotCreate(path_, error); }

void TOutputFile::RemoveTemporaryAndFail(int error) {
  RemoveTemporary();
  Fail(error);
}

void TOutputFile::Commit(std::span<const std::uint8_t> bytes) {
  if (!staged_) Fail(EBADF);
  if (const int error = staged_->Write(bytes); error != 0) RemoveTemporaryAndFail(error);
  GiveName();
}

void TOutputFile::CommitPieces(const std::function<void(const TPieceSink&)>& produce) {
  if (!staged_) Fail(EBADF);
  try {
    produce([this](std::span<const std::uint8_t> piece) {
      if (!staged_) Fail(EBADF);
      if (const int error = staged_->Append(piece); error != 0) RemoveTemporaryAndFail(error);
    });
  } catch (...) {
    RemoveTemporary();
    throw;
  }
  if (!staged_) Fail(EBADF);  // a piece failed and `produce` went on regardless
  if (const int error = staged_->Finish(); error != 0) RemoveTemporaryAndFail(error);
  GiveName();
}

void TOutputFile::CommitRandomAccess(const std::function<void(const TRandomAccess&)>& produce) {
  if (!staged_) Fail(EBADF);
  const TRandomAccess access{
      [this](std::uint64_t offset, std::span<const std::uint8_t> bytes) {
        if (!staged_) Fail(EBADF);
        if (const int error = staged_->WriteAt(offset, bytes); error != 0) RemoveTemporaryAndFail(error);
      },
      [this](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        if (!staged_) Fail(EBADF);
        std::size_t got = 0;
        if (const int error = staged_->ReadAt(offset, bytes, got); error != 0) RemoveTemporaryAndFail(error);
        return got;
      }};
  try {
    produce(access);
  } catch (...) {
    RemoveTemporary();
    throw;
  }
  if (!staged_) Fail(EBADF);
  if (const int error = staged_->Finish(); error != 0) RemoveTemporaryAndFail(error);
  GiveName();
}

void TOutputFile::GiveName() {
  const TNaming naming = replace_ ? TNaming::ReplaceExisting : TNaming::KeepExisting;
  int error = 0;
  {
    // Replacing by an unnamed file names it for a moment under a hidden name
    // that no interrupt must leave behind.
    const TInterruptsHeld held;
    error = staged_->GiveName(name_, naming);
    if (error != 0) staged_->Discard();
  }
  if (error != 0) RemoveTemporaryAndFail(error);
  RemoveTemporary();  // named now: only forgets it
}
