#pragma once

// A tmpfs of the test's own, mounted on a directory for one test and
// unmounted when it ends, also when it fails. Mount it only in a child with
// private mounts (ChildProcess.h), so that nothing is seen outside the test
// or outlives it even when the child dies.

#include <sys/mount.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

class TOwnFileSystem {
 public:
  // options as for mount -o, such as "size=200k"; readOnly mounts it so that
  // not even root can write there.
  TOwnFileSystem(const QString& at, const QByteArray& options, bool readOnly = false)
      : at_(QFile::encodeName(at)) {
    const unsigned long flags = MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    mounted_ = ::mount("corvana-test", at_.constData(), "tmpfs", flags, options.constData()) == 0;
    if (!mounted_) error_ = QString::fromLocal8Bit(std::strerror(errno));
  }
  ~TOwnFileSystem() {
    if (mounted_) ::umount2(at_.constData(), MNT_DETACH);
  }
  TOwnFileSystem(const TOwnFileSystem&) = delete;
  TOwnFileSystem& operator=(const TOwnFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const QString& Error() const { return error_; }

 private:
  QByteArray at_;
  bool mounted_ = false;
  QString error_;
};
