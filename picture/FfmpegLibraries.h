#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

// The functions of FFmpeg the video encoder calls.
#define CORVANA_FFMPEG_FUNCTIONS(F)                                                                              \
  F(av_dict_free) F(av_dict_set_int) F(av_frame_alloc) F(av_frame_free) F(av_frame_get_buffer)                   \
  F(av_frame_make_writable) F(av_free) F(av_freep) F(av_interleaved_write_frame) F(av_log_set_callback)          \
  F(av_malloc) F(av_opt_set) F(av_opt_set_double) F(av_opt_set_int) F(av_packet_alloc) F(av_packet_free)        \
  F(av_packet_rescale_ts) F(av_strerror) F(av_write_trailer) F(avcodec_alloc_context3)                          \
  F(avcodec_find_encoder_by_name) F(avcodec_free_context) F(avcodec_open2) F(avcodec_parameters_from_context)  \
  F(avcodec_receive_packet) F(avcodec_send_frame) F(avformat_alloc_output_context2) F(avformat_free_context)    \
  F(avformat_new_stream) F(avformat_write_header) F(avio_alloc_context) F(avio_context_free) F(avio_flush)      \
  F(sws_freeContext) F(sws_getCoefficients) F(sws_getContext) F(sws_scale) F(sws_setColorspaceDetails)

// FFmpeg's libraries, loaded when the first video is made, not when the
// program starts: they and what they pull in (some 130 libraries of codecs,
// fonts and network protocols) take about 50 ms to load and relocate, many
// times a whole picture's work, and a program that writes no video never
// needs them.
struct TFfmpeg {
#define CORVANA_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
  CORVANA_FFMPEG_FUNCTIONS(CORVANA_FFMPEG_POINTER)
#undef CORVANA_FFMPEG_POINTER
};

// Loads the libraries (of the versions the program was built with) at the
// first call, from any thread; throws std::runtime_error saying which library
// or function is missing (and tries again at the next call).
const TFfmpeg& Ffmpeg();
