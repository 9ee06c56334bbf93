/*
 * Opens a file, picks its best video stream, and decodes that stream into packed pixels held in
 * memory. Packets go to the decoder one at a time, and a shared lambda empties it after each,
 * converting frames as they come out. A last empty packet then releases the frames still held
 * back. Failures to open, probe or find a stream throw.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// A video file read back with FFmpeg's own demuxers and decoders: every frame
// as 0x00BBGGRR colours, row by row, and what the container says of itself.
struct TDecodedVideo {
  std::string Codec;  // the decoder's name: "h264", "vp9", "ffv1"
  int Width = 0;
  int Height = 0;
  AVRational FrameRate{0, 1};
  double DurationSeconds = 0;
  std::vector<std::vector<std::uint32_t>> Frames;

  // Both lookups are bounds-checked, but x is not checked against Width: with Width 4, (1, 2) is
  // index 9, and so is (5, 1).
  std::uint32_t Pixel(int frame, int x, int y) const {
    return Frames.at(static_cast<std::size_t>(frame)).at(static_cast<std::size_t>(y) * Width + x);
  }
};

inline TDecodedVideo DecodeVideo(const std::string& path) {
  TDecodedVideo video;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("cannot open " + path);
  if (avformat_find_stream_info(format, nullptr) < 0) throw std::runtime_error("no stream info in " + path);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) throw std::runtime_error("no video stream in " + path);
  AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, stream->codecpar);
  if (avcodec_open2(context, codec, nullptr) < 0) throw std::runtime_error("cannot open the decoder");
  video.Codec = codec->name;
  video.Width = context->width;
  video.Height = context->height;
  video.FrameRate = stream->avg_frame_rate;
  // The container counts in units of 1/AV_TIME_BASE second, so 2500000 gives 2.5.
  video.DurationSeconds = format->duration / static_cast<double>(AV_TIME_BASE);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scale = nullptr;
  // One packet may yield no frame or several, so this reads until the decoder wants more input or
  // is at its end.
  const auto take = [&] {
    while (avcodec_receive_frame(context, frame) == 0) {
      scale = sws_getCachedContext(scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   frame->width, frame->height, AV_PIX_FMT_RGB0, SWS_BILINEAR | SWS_ACCURATE_RND,
                                   nullptr, nullptr, nullptr);
      // Limited-range BT.709 in, full range out, with neutral brightness, contrast and saturation;
      // other formats keep swscale's defaults.
      if (frame->format == AV_PIX_FMT_YUV420P) {
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scale, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
      }
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame->width) * frame->height);
      std::uint8_t* const out[1] = {reinterpret_cast<std::uint8_t*>(pixels.data())};
      const int stride[1] = {4 * frame->width};
      sws_scale(scale, frame->data, frame->linesize, 0, frame->height, out, stride);
      // The fourth byte of RGB0 is padding with no defined value; clearing it lets whole pixels be
      // compared.
      for (std::uint32_t& p : pixels) p &= 0xFFFFFFU;
      video.Frames.push_back(std::move(pixels));
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      avcodec_send_packet(context, packet);
      take();
    }
    av_packet_unref(packet);
  }
  // A null packet starts draining; without it, frames delayed for reordering would be missing from
  // the end.
  avcodec_send_packet(context, nullptr);
  take();
  sws_freeContext(scale);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return video;
}
