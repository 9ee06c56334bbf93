#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/FileDescriptor.h"

// Where a new file's bytes are written before it gets its name.
enum class TStaging {
  Unnamed,  // an unnamed file of the directory (O_TMPFILE); fails where there is none
  Named,    // a hidden file beside it (TemporaryName.h), removed again unless named
  Best,     // Unnamed, or Named where the system or the file system has no unnamed files
};

// What giving the file its name does to an entry that has that name already.
enum class TNaming {
  KeepExisting,     // never replaces any entry; the name is refused instead
  ReplaceExisting,  // replaces it in one step
};

// A file that appears whole or not at all: created in a directory without its
// name, written and flushed to disk, then given its name in one step. Until
// it is named only the staged file exists, and it is removed again when it is
// discarded or destroyed; an unnamed one vanishes even when the process dies.
// Every step returns 0 or the errno value of its failure.
class TStagedFile {
 public:
  // Creates the staged file in the directory open as dirFd (kept open by the
  // caller for the lifetime of this object). forName is the name the file is
  // meant for; a hidden temporary name is made from it. Error() tells whether
  // that worked.
  TStagedFile(int dirFd, std::string_view forName, TStaging staging);
  ~TStagedFile() { Discard(); }
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;

  // 0 when the staged file was created, else why not.
  int Error() const { return error_; }
  // The hidden name it is written under; empty for an unnamed file (until a
  // replacing GiveName gives it one).
  const std::string& TemporaryName() const { return temporaryName_; }

  // Writes all the bytes and flushes them to disk. A file with a temporary
  // name is closed then, so that an error of close counts too.
  int Write(std::span<const std::uint8_t> bytes);

  // The same in pieces: Append adds bytes after those written so far, Finish
  // flushes them all to disk (and closes a file with a temporary name).
  int Append(std::span<const std::uint8_t> bytes);
  int Finish();
  // Random access, for writers that go back (a video's container fills in
  // sizes and indexes at the end): WriteAt writes at `offset`, ReadAt reads
  // what is there (`got` bytes, fewer at the end of the file). Finish as above.
  int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  int ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes, std::size_t& got);

  // Gives the written file the name `name` in the directory. With
  // KeepExisting, EEXIST means that the name is taken, by an entry of any
  // kind, and the file may be given another one; nothing was changed then.
  // ReplaceExisting on an unnamed file gives it a hidden temporary name only
  // now, and renames that; when the rename fails the file keeps that name, as
  // if staged Named (TemporaryName() tells it, Discard removes it). Whoever
  // removes temporary files on interrupts holds them back meanwhile.
  int GiveName(const std::string& name, TNaming naming);

  // Closes the file and removes it, unless it has been named.
  void Discard();

 private:
  bool OpenUnnamed();
  void OpenNamed(std::string_view forName);
  int LinkUnnamed(const std::string& name) const;
  int ReplaceByUnnamed(const std::string& name);
  int MoveNamed(const std::string& name, TNaming naming) const;

  int dirFd_;
  TFileDescriptor file_;
  std::string temporaryName_;  // empty for an unnamed file
  int error_ = 0;
  bool named_ = false;
};
