/*
 * Encodes bitmaps into a video file through FFmpeg, with the container's bytes going through
 * callbacks to the caller's TVideoFile. The constructor checks the settings, opens the codec and
 * writes the header; AddFrame then takes the frames in order, and one call of Finish flushes the
 * codec and writes the trailer. Each frame is converted to the codec's pixel format and sent to
 * the codec, whose packets Drain hands to the container. Exceptions from the file are kept in the
 * state while control is inside FFmpeg and rethrown once it has returned.
 */
#include "picture/VideoEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "picture/FfmpegLibraries.h"

namespace {

// EvenSides goes with yuv420p, which halves the colour planes both ways; BGR0 keeps a full sample
// of each colour for every pixel, so odd sides are fine there.
struct TCodecInfo {
  const char* Encoder;  // libavcodec's name
  const char* Muxer;    // libavformat's
  AVPixelFormat Pixels;
  bool EvenSides;
};

TCodecInfo InfoOf(TVideoCodec codec) {
  switch (codec) {
    case TVideoCodec::H264: return {"libx264", "mp4", AV_PIX_FMT_YUV420P, true};
    case TVideoCodec::Vp9: return {"libvpx-vp9", "webm", AV_PIX_FMT_YUV420P, true};
    case TVideoCodec::Ffv1: return {"ffv1", "matroska", AV_PIX_FMT_BGR0, false};
  }
  throw std::invalid_argument("unknown video codec");
}

// FFmpeg's messages go nowhere on their own; the last error of this thread
// goes into the exception that reports the failure.
thread_local std::string lastLibraryMessage;

// FFmpeg's levels grow as messages matter less, so anything above AV_LOG_ERROR is dropped. Text
// past 511 characters is cut, and the trailing newline goes because Fail puts the message in
// brackets.
void KeepLibraryMessage(void*, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  lastLibraryMessage = text;
  while (!lastLibraryMessage.empty() && (lastLibraryMessage.back() == '\n' || lastLibraryMessage.back() == ' ')) {
    lastLibraryMessage.pop_back();
  }
}

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  Ffmpeg().av_strerror(error, text, sizeof text);
  return text;
}

// The room kept for an MP4's index: a fixed part and a part for each frame.
constexpr std::int64_t kIndexRoom = 1 << 16;
constexpr std::int64_t kIndexBytesAFrame = 48;

// Bytes of the container's buffer between our file and libavformat.
constexpr int kIoBuffer = 1 << 16;

}  // namespace

// An empty string means the size is accepted. The constructor throws the same text, so a caller
// can ask beforehand and get the same answer. The size suggested rounds odd sides up: 641x480
// gives 642x480.
std::string VideoSizeRefusal(TVideoCodec codec, int width, int height) {
  if (width < 2 || height < 2) {
    return "a video is at least 2x2 pixels, not " + std::to_string(width) + "x" + std::to_string(height);
  }
  if (InfoOf(codec).EvenSides && (width % 2 != 0 || height % 2 != 0)) {
    return "yuv420p video (.mp4, .webm) needs an even width and height, not " + std::to_string(width) + "x" +
           std::to_string(height) + "; try " + std::to_string(width + width % 2) + "x" +
           std::to_string(height + height % 2) + ", or a lossless .mkv";
  }
  return {};
}

// FFmpeg's callbacks hold this object's address as their opaque pointer, so it must not move while
// Io exists; the encoder keeps it on the heap for that.
struct TVideoEncoder::TState {
  TVideoSettings Settings;
  TVideoFile File;
  std::uint64_t Position = 0;
  // The furthest byte written so far, not the last write's end: seeking back to 40 in a file of
  // 1000 bytes and writing 8 leaves Position 48 and Size 1000.
  std::uint64_t Size = 0;
  std::exception_ptr FileError;  // what the file's Write or Read threw

  // Loaded before anything else is set up: a state exists only with the libraries.
  const TFfmpeg& Ff = Ffmpeg();
  AVFormatContext* Format = nullptr;
  AVCodecContext* Codec = nullptr;
  AVStream* Stream = nullptr;
  AVIOContext* Io = nullptr;
  SwsContext* Scale = nullptr;
  AVFrame* Frame = nullptr;
  AVPacket* Packet = nullptr;
  int Frames = 0;
  bool Finished = false;

  // Also runs when the encoder's constructor throws midway, so any pointer may still be null. Io
  // goes after Format, whose pb points to it. Its buffer is freed through Io->buffer, since
  // libavformat may have replaced the one first given, and avio_context_free does not free it.
  ~TState() {
    Ff.av_packet_free(&Packet);
    Ff.av_frame_free(&Frame);
    Ff.sws_freeContext(Scale);
    Ff.avcodec_free_context(&Codec);
    if (Format != nullptr) Ff.avformat_free_context(Format);
    if (Io != nullptr) {
      Ff.av_freep(&Io->buffer);
      Ff.avio_context_free(&Io);
    }
  }

  // A failure of FFmpeg: the file's own error first, else FFmpeg's words.
  [[noreturn]] void Fail(const std::string& what, int error) {
    if (FileError) std::rethrow_exception(FileError);
    std::string message = what + ": " + ErrorText(error);
    if (!lastLibraryMessage.empty()) message += " (" + lastLibraryMessage + ")";
    throw std::runtime_error(message);
  }
  // Only negative results are errors; some FFmpeg calls return positive values on success.
  void Check(const std::string& what, int error) {
    if (error < 0) Fail(what, error);
  }

  // An exception must not unwind through FFmpeg's C frames, so it is stored and an I/O error
  // returned; Fail later rethrows the stored one.
  static int WritePacket(void* opaque, std::uint8_t* bytes, int size) {
    auto* s = static_cast<TState*>(opaque);
    try {
      s->File.Write(s->Position, std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size)));
    } catch (...) {
      s->FileError = std::current_exception();
      return AVERROR(EIO);
    }
    s->Position += static_cast<std::uint64_t>(size);
    s->Size = std::max(s->Size, s->Position);
    return size;
  }
  static int ReadPacket(void* opaque, std::uint8_t* bytes, int size) {
    auto* s = static_cast<TState*>(opaque);
    std::size_t got = 0;
    try {
      got = s->File.Read(s->Position, std::span<std::uint8_t>(bytes, static_cast<std::size_t>(size)));
    } catch (...) {
      s->FileError = std::current_exception();
      return AVERROR(EIO);
    }
    s->Position += got;
    // End of file has its own code in FFmpeg; a plain 0 is not a valid answer from a read
    // callback.
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* s = static_cast<TState*>(opaque);
    // A question about the size, not a move: Position stays as it is.
    if ((whence & AVSEEK_SIZE) != 0) return static_cast<std::int64_t>(s->Size);
    std::int64_t to = offset;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: break;
      case SEEK_CUR: to += static_cast<std::int64_t>(s->Position); break;
      case SEEK_END: to += static_cast<std::int64_t>(s->Size); break;
      default: return AVERROR(EINVAL);
    }
    // A target past the end is allowed and leaves Size alone until something is written there.
    if (to < 0) return AVERROR(EINVAL);
    s->Position = static_cast<std::uint64_t>(to);
    return to;
  }

  // Hands every packet the codec has ready to the container.
  void Drain() {
    // One frame sent may yield no packet or several. EAGAIN means the codec wants more frames, EOF
    // that it has been flushed; both end the loop normally.
    for (;;) {
      const int r = Ffmpeg().avcodec_receive_packet(Codec, Packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      Check("cannot encode the video", r);
      // The codec counts time in frames, but the muxer may choose another unit when the header is
      // written. At 25 frames a second and a stream unit of 1/12800 s, frame 3 becomes 3 * 12800 /
      // 25 = 1536.
      Ffmpeg().av_packet_rescale_ts(Packet, Codec->time_base, Stream->time_base);
      Packet->stream_index = Stream->index;
      // The call takes over the packet's data and leaves Packet blank, ready for the next round.
      Check("cannot write the video", Ffmpeg().av_interleaved_write_frame(Format, Packet));
    }
  }
};

TVideoEncoder::TVideoEncoder(const TVideoSettings& settings, TVideoFile file) : state_(std::make_unique<TState>()) {
  static std::once_flag logging;
  // The log callback belongs to the whole process, so it is set once, however many encoders are
  // made.
  std::call_once(logging, [] { Ffmpeg().av_log_set_callback(KeepLibraryMessage); });
  lastLibraryMessage.clear();
  if (const std::string refusal = VideoSizeRefusal(settings.Codec, settings.Width, settings.Height); !refusal.empty()) {
    throw std::invalid_argument(refusal);
  }
  if (settings.Fps < TVideoSettings::kMinFps || settings.Fps > TVideoSettings::kMaxFps) {
    throw std::invalid_argument("a video's frame rate is " + std::to_string(TVideoSettings::kMinFps) + " to " +
                                std::to_string(TVideoSettings::kMaxFps) + " frames a second, not " +
                                std::to_string(settings.Fps));
  }
  TState& s = *state_;
  s.Settings = settings;
  // Quality outside 0 to 100 is pulled to the nearer end, while a bad size or frame rate is
  // refused.
  s.Settings.Quality = std::clamp(settings.Quality, 0, 100);
  s.File = std::move(file);
  const TCodecInfo info = InfoOf(settings.Codec);

  // An FFmpeg build may leave out an encoder, so a null here is reported by name.
  const AVCodec* codec = Ffmpeg().avcodec_find_encoder_by_name(info.Encoder);
  if (codec == nullptr) {
    throw std::runtime_error(std::string("this FFmpeg has no ") + info.Encoder + " encoder");
  }
  s.Check("cannot set up the container", Ffmpeg().avformat_alloc_output_context2(&s.Format, nullptr, info.Muxer, nullptr));
  auto* buffer = static_cast<std::uint8_t*>(Ffmpeg().av_malloc(kIoBuffer));
  if (buffer == nullptr) throw std::bad_alloc();
  // From here on the buffer belongs to Io and the state's destructor frees it; only if this call
  // fails must it be freed by hand.
  s.Io = Ffmpeg().avio_alloc_context(buffer, kIoBuffer, 1, &s, &TState::ReadPacket, &TState::WritePacket, &TState::Seek);
  if (s.Io == nullptr) {
    Ffmpeg().av_free(buffer);
    throw std::bad_alloc();
  }
  // Lets the muxer go back and fill in what it learns later, such as the MP4 index in the room
  // kept at the front.
  s.Io->seekable = AVIO_SEEKABLE_NORMAL;
  s.Format->pb = s.Io;
  // Tells libavformat that pb is ours, so that it does not try to close it.
  s.Format->flags |= AVFMT_FLAG_CUSTOM_IO;

  s.Codec = Ffmpeg().avcodec_alloc_context3(codec);
  if (s.Codec == nullptr) throw std::bad_alloc();
  AVCodecContext& c = *s.Codec;
  c.width = settings.Width;
  c.height = settings.Height;
  // With a tick of one frame, a frame's time stamp is simply its number.
  c.time_base = AVRational{1, settings.Fps};
  c.framerate = AVRational{settings.Fps, 1};
  c.pix_fmt = info.Pixels;
  c.gop_size = 2 * settings.Fps;  // a key frame every 2 s, for seeking
  c.thread_count = 0;             // as many as the codec finds useful
  // Such containers keep the codec's parameters in their own header, not in the stream. The flag
  // must be set before the codec is opened.
  if ((s.Format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int q = s.Settings.Quality;
  switch (settings.Codec) {
    case TVideoCodec::H264:
      Ffmpeg().av_opt_set(c.priv_data, "preset", "veryfast", 0);
      Ffmpeg().av_opt_set(c.priv_data, "profile", "high", 0);
      // A lower crf is better: quality 0 gives 51, quality 100 gives 10.
      Ffmpeg().av_opt_set_double(c.priv_data, "crf", std::round(51.0 - 0.41 * q), 0);
      break;
    case TVideoCodec::Vp9:
      c.bit_rate = 0;  // constant quality
      // Quality 0 gives 63, 100 gives 13, and 75 gives 25.5, rounded to 26.
      Ffmpeg().av_opt_set_int(c.priv_data, "crf", std::lround(63.0 - 0.5 * q), 0);
      Ffmpeg().av_opt_set(c.priv_data, "deadline", "good", 0);
      Ffmpeg().av_opt_set_int(c.priv_data, "cpu-used", 5, 0);
      Ffmpeg().av_opt_set_int(c.priv_data, "row-mt", 1, 0);
      break;
    case TVideoCodec::Ffv1:
      c.level = 3;    // slices coded on threads, each with its own check sum
      c.slices = 16;
      Ffmpeg().av_opt_set_int(c.priv_data, "slicecrc", 1, 0);
      break;
  }
  // These tags tell a player how to turn the samples back into RGB, so they must agree with the
  // matrix and range given to the scaler below.
  if (info.Pixels == AV_PIX_FMT_YUV420P) {
    c.color_range = AVCOL_RANGE_MPEG;
    c.colorspace = AVCOL_SPC_BT709;
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_BT709;
  }
  s.Check(std::string("cannot open the ") + info.Encoder + " encoder", Ffmpeg().avcodec_open2(&c, codec, nullptr));

  s.Stream = Ffmpeg().avformat_new_stream(s.Format, nullptr);
  if (s.Stream == nullptr) throw std::bad_alloc();
  // Copied only after the codec is open, since opening fills in the header data the container
  // needs.
  s.Check("cannot set up the video stream", Ffmpeg().avcodec_parameters_from_context(s.Stream->codecpar, &c));
  s.Stream->time_base = c.time_base;
  s.Stream->avg_frame_rate = c.framerate;

  // Our pixels are 0xFFBBGGRR words: the bytes R, G, B, X.
  s.Scale = Ffmpeg().sws_getContext(c.width, c.height, AV_PIX_FMT_RGB0, c.width, c.height, info.Pixels,
                           SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (s.Scale == nullptr) throw std::runtime_error("cannot set up the colour conversion of the video");
  if (info.Pixels == AV_PIX_FMT_YUV420P) {
    // Unless told, the scaler uses BT.601 coefficients, which would not match the BT.709 tags. The
    // 1 marks full-range input, the first 0 limited-range output; brightness stays at 0, contrast
    // and saturation at 1 << 16, which is 1.0 in fixed point.
    const int* bt709 = Ffmpeg().sws_getCoefficients(SWS_CS_ITU709);
    Ffmpeg().sws_setColorspaceDetails(s.Scale, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }
  s.Frame = Ffmpeg().av_frame_alloc();
  s.Packet = Ffmpeg().av_packet_alloc();
  if (s.Frame == nullptr || s.Packet == nullptr) throw std::bad_alloc();
  s.Frame->format = info.Pixels;
  s.Frame->width = c.width;
  s.Frame->height = c.height;
  // The buffer's layout comes from the format and sides, so those are set first.
  s.Check("cannot make the video's frame", Ffmpeg().av_frame_get_buffer(s.Frame, 0));

  AVDictionary* options = nullptr;
  if (settings.Codec == TVideoCodec::H264) {
    // The index goes at the front, where players and sites that stream a
    // file want it: room for it is kept there (the muxer's own way of moving
    // it reopens the file by name, which a staged file has not). A frame
    // takes at most about 30 bytes of it (size, time, offset, key frame).
    const std::int64_t room = kIndexRoom + kIndexBytesAFrame * std::max(1, settings.Frames);
    // For 1000 frames that is 65536 + 48 * 1000 = 113536 bytes. The room is fixed before the first
    // frame, so settings.Frames has to be known by then.
    Ffmpeg().av_dict_set_int(&options, "moov_size", room, 0);
  }
  const int header = Ffmpeg().avformat_write_header(s.Format, &options);
  // Freed before the check, which may throw.
  Ffmpeg().av_dict_free(&options);
  s.Check("cannot start the video file", header);
}

// Defined here, where TState is complete. It does not call Finish: an encoder dropped early frees
// its memory but writes no trailer.
TVideoEncoder::~TVideoEncoder() = default;

int TVideoEncoder::Frames() const { return state_->Frames; }

void TVideoEncoder::AddFrame(const TBitmap& frame) {
  TState& s = *state_;
  if (s.Finished) throw std::logic_error("a frame added to a finished video");
  // The scaler and codec were set up for one size, and the scaler would read past the end of a
  // smaller bitmap.
  if (frame.Width() != s.Settings.Width || frame.Height() != s.Settings.Height) {
    throw std::invalid_argument("a frame of " + std::to_string(frame.Width()) + "x" + std::to_string(frame.Height()) +
                                " for a video of " + std::to_string(s.Settings.Width) + "x" +
                                std::to_string(s.Settings.Height));
  }
  lastLibraryMessage.clear();
  // The codec may still hold the previous picture's buffer; this gives the frame a buffer of its
  // own before it is overwritten.
  s.Check("cannot make the video's frame", Ffmpeg().av_frame_make_writable(s.Frame));
  // The whole picture is read from row 0 on with a stride of 4 bytes a pixel, so the bitmap's rows
  // must lie back to back.
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(frame.Row(0).data());
  const std::uint8_t* const source[1] = {pixels};
  const int stride[1] = {4 * frame.Width()};
  Ffmpeg().sws_scale(s.Scale, source, stride, 0, frame.Height(), s.Frame->data, s.Frame->linesize);
  s.Frame->pts = s.Frames;
  s.Check("cannot encode the video", Ffmpeg().avcodec_send_frame(s.Codec, s.Frame));
  ++s.Frames;
  s.Drain();
}

void TVideoEncoder::Finish() {
  TState& s = *state_;
  if (s.Finished) throw std::logic_error("a video finished twice");
  if (s.Frames == 0) throw std::logic_error("a video of no frames");
  // Set before the work starts, so a Finish that fails cannot be tried again, nor can frames
  // follow it.
  s.Finished = true;
  lastLibraryMessage.clear();
  // A null frame tells the codec that no more will come; Drain then collects the frames it held
  // back, up to EOF.
  s.Check("cannot encode the video", Ffmpeg().avcodec_send_frame(s.Codec, nullptr));
  s.Drain();
  s.Check("cannot end the video file", Ffmpeg().av_write_trailer(s.Format));
  // The flush returns nothing, so a failed last write shows only in Io->error or in FileError, and
  // both are checked.
  Ffmpeg().avio_flush(s.Io);
  if (s.Io->error < 0) s.Fail("cannot write the video", s.Io->error);
  if (s.FileError) std::rethrow_exception(s.FileError);
}
