#pragma once

// An open file descriptor, closed with its owner.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
  ~TFileDescriptor() { Close(); }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes the one held, then holds fd.
  void Reset(int fd);
  // Closes now; returns the error of close, 0 when none (or none was open).
  int Close();

 private:
  int fd_ = -1;
};
