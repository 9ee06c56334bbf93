#pragma once

#include <functional>

#include "picture/Bitmap.h"
#include "picture/VideoEncoder.h"

// Paints `frames` frames with `paint` (given the frame's number) and encodes
// them into `file` as `settings` says: frame i + 1 is painted while frame i is
// encoded on a thread of its own, so that at most two frames' bitmaps exist at
// a time. frameDone(i) is told, on the calling thread, once frame i is painted;
// `cancelled` (may be empty) is asked before each frame, and a true answer
// stops the video with TVideoCancelled. Whatever fails, painting or encoding or
// writing, is thrown from here; the file is then unfinished, for the caller to
// discard.
void EncodeVideo(const TVideoSettings& settings, const TVideoFile& file, int frames,
                 const std::function<TBitmap(int frame)>& paint, const std::function<void(int frame)>& frameDone = {},
                 const std::function<bool()>& cancelled = {});

// What EncodeVideo throws when it was cancelled.
class TVideoCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the video was cancelled"; }
};
