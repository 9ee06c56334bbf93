/*
 * Stages the bytes once, then looks for a name they can take. The lookup before staging only picks
 * a likely name; GiveName with KeepExisting decides, and EEXIST sends the loop on to another
 * suffix without writing the bytes again.
 */
#include "files/NewFile.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "files/FileDescriptor.h"
#include "files/FreeName.h"

namespace fs = std::filesystem;

fs::path WriteNewFile(const fs::path& directory, std::string_view stem, std::string_view extension,
                      std::span<const std::uint8_t> bytes, TStaging staging) {
  const std::string firstName = NameWithSuffix(stem, extension, 1);

  // Only a handle on the place: writing into it needs no right to list it.
  const TFileDescriptor dir(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) {
    // Saved first, because building the path below may change errno.
    const int error = errno;
    ThrowCannotCreate(directory / firstName, error);
  }

  const TFreeNameSearch names(dir.Get(), directory, stem, extension);
  int suffix = names.FirstFree(1);
  if (suffix > kMaxSuffix) ThrowCannotCreate(directory / firstName, EEXIST);
  std::string name = NameWithSuffix(stem, extension, suffix);

  TStagedFile file(dir.Get(), name, staging);
  if (file.Error() != 0) ThrowCannotCreate(directory / name, file.Error());
  if (const int error = file.Write(bytes); error != 0) ThrowCannotCreate(directory / name, error);

  for (;;) {
    const int error = file.GiveName(name, TNaming::KeepExisting);
    if (error == 0) return directory / name;
    if (error != EEXIST) ThrowCannotCreate(directory / name, error);
    // Taken since the lookup, by another program or another save.
    suffix = names.FirstFree(suffix + 1);
    // Each search starts one past the name just lost, so the suffix only grows and the loop must
    // end: losing 9999 gives 10000, which stops here.
    if (suffix > kMaxSuffix) ThrowCannotCreate(directory / firstName, EEXIST);
    name = NameWithSuffix(stem, extension, suffix);
  }
}
