/*
 * Paints frames on the calling thread and encodes them on a second one, passing each bitmap
 * through a slot that holds one. Put blocks while the slot is full and Take while it is empty, so
 * whichever side is faster waits for the other. Done ends the encoder's loop, Failed ends the
 * painter's, and an error from either side is thrown again only after the thread is joined.
 */
#include "picture/VideoPipeline.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>


namespace {

// One frame handed from the painter to the encoder's thread.
class TFrameHandOver {
 public:
  // Waits until the slot is free (or the encoder has failed), then fills it.
  void Put(TBitmap frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !slot_ || failed_; });
    if (failed_) return;
    slot_.emplace(std::move(frame));
    changed_.notify_all();
  }
  // The next frame; nothing once the painter is done and the slot is empty.
  std::optional<TBitmap> Take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slot_ || done_; });
    std::optional<TBitmap> frame = std::move(slot_);
    // A moved-from optional still holds a value, so without the reset Put would find the slot full
    // for good.
    slot_.reset();
    changed_.notify_all();
    return frame;
  }
  void Done() {
    const std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  void Failed() {
    const std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }
  bool HasFailed() {
    const std::lock_guard lock(mutex_);
    return failed_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<TBitmap> slot_;
  bool done_ = false;
  bool failed_ = false;
};

}  // namespace

void EncodeVideo(const TVideoSettings& settings, const TVideoFile& file, int frames,
                 const std::function<TBitmap(int)>& paint, const std::function<void(int)>& frameDone,
                 const std::function<bool()>& cancelled) {
  TVideoEncoder encoder(settings, file);
  TFrameHandOver handOver;
  std::exception_ptr encodeError;
  std::thread encoding([&] {
    try {
      while (std::optional<TBitmap> frame = handOver.Take()) encoder.AddFrame(*frame);
    } catch (...) {
      encodeError = std::current_exception();
      handOver.Failed();
    }
  });
  std::exception_ptr paintError;
  try {
    for (int i = 0; i < frames && !handOver.HasFailed(); ++i) {
      if (cancelled && cancelled()) throw TVideoCancelled();
      handOver.Put(paint(i));
      if (frameDone) frameDone(i);
    }
  } catch (...) {
    paintError = std::current_exception();
  }
  // Needed after a paint error too: without it Take would wait forever and the join would never
  // return.
  handOver.Done();
  encoding.join();
  if (paintError) std::rethrow_exception(paintError);
  if (encodeError) std::rethrow_exception(encodeError);
  // Reached only when neither side failed.
  encoder.Finish();
}
