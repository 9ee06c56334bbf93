/*
 * Guards the common path of an animation encoder and leaves the encoding to the derived class.
 * AddFrame checks state, delay, count and size before it changes anything, so a refused argument
 * leaves the encoder usable, while a library failure inside EncodeFrame spends it. Finish may run
 * once, after a frame was added. The factory and the memory bound choose between the GIF and WebP
 * encoders by the same format value.
 */
#include "picture/AnimationEncoder.h"

#include <stdexcept>
#include <string>

#include "picture/GifEncoder.h"
#include "picture/WebpEncoder.h"

void TAnimationEncoder::AddFrame(const TBitmap& frame, int delayMs) {
  if (finished_) throw std::logic_error("The animation is finished; no frame can be added");
  if (failed_) throw std::logic_error("The animation failed before; no frame can be added");
  if (delayMs < kMinDelayMs || delayMs > kMaxDelayMs) {
    throw std::invalid_argument("Frame delay " + std::to_string(delayMs) + " ms is outside " +
                                std::to_string(kMinDelayMs) + " ... " + std::to_string(kMaxDelayMs) + " ms");
  }
  if (frames_ >= kMaxFrames) {
    throw std::length_error("An animation has at most " + std::to_string(kMaxFrames) + " frames");
  }
  if (frames_ > 0 && (frame.Width() != width_ || frame.Height() != height_)) {
    throw std::invalid_argument("Frame " + std::to_string(frames_) + " is " + std::to_string(frame.Width()) + " x " +
                                std::to_string(frame.Height()) + " pixels, the animation " + std::to_string(width_) +
                                " x " + std::to_string(height_));
  }
  // Set before EncodeFrame, so the derived class can already read Width() and Height().
  if (frames_ == 0) {
    width_ = frame.Width();
    height_ = frame.Height();
  }
  try {
    EncodeFrame(frame, delayMs);
  } catch (const std::runtime_error&) {
    // The mark makes later AddFrame and Finish calls throw logic_error; the error itself goes on
    // to the caller unchanged.
    failed_ = true;
    throw;
  } catch (const std::bad_alloc&) {
    failed_ = true;
    throw;
  }
  // Counted after success, so during EncodeFrame Frames() is the new frame's index from 0.
  ++frames_;
}

TEncodedAnimation TAnimationEncoder::Finish() {
  if (finished_) throw std::logic_error("The animation is finished already");
  if (failed_) throw std::logic_error("The animation failed before; it cannot be finished");
  if (frames_ == 0) throw std::logic_error("An animation needs at least one frame; none was added");
  // Set before Assemble, so a throw from it cannot lead to a second assembly.
  finished_ = true;
  TEncodedAnimation result = Assemble();
  result.Frames = frames_;
  return result;
}

std::unique_ptr<TAnimationEncoder> MakeAnimationEncoder(TAnimationFormat format) {
  switch (format) {
    case TAnimationFormat::Gif:
      return std::make_unique<TGifEncoder>();
    case TAnimationFormat::Webp:
      return std::make_unique<TWebpEncoder>();
  }
  // Reached for a value outside the enumerators, such as a cast integer.
  throw std::invalid_argument("Unknown animation format");
}

std::uint64_t AnimationMemoryBound(TAnimationFormat format, int width, int height, int frames) {
  if (width < 1 || width > TBitmap::kMaxSide || height < 1 || height > TBitmap::kMaxSide) {
    throw std::invalid_argument("Animation size " + std::to_string(width) + " x " + std::to_string(height) +
                                " is out of range");
  }
  if (frames < 1 || frames > TAnimationEncoder::kMaxFrames) {
    throw std::invalid_argument("Animation of " + std::to_string(frames) + " frames is out of range");
  }
  // Widened before multiplying, so the product is formed in 64 bits rather than int.
  const std::uint64_t p = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  const std::uint64_t f = static_cast<std::uint64_t>(frames);
  switch (format) {
    case TAnimationFormat::Gif:
      return TGifEncoder::kWorkingBytesPerPixel * p + TGifEncoder::kWorkingBytes +
             2 * f * TGifEncoder::FrameBytesBound(p);
    case TAnimationFormat::Webp:
      return TWebpEncoder::kWorkingBytesPerPixel * p + TWebpEncoder::kWorkingBytes +
             2 * f * TWebpEncoder::FrameBytesBound(p);
  }
  throw std::invalid_argument("Unknown animation format");
}
