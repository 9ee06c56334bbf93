#pragma once

// The video files a flight can be written as, through FFmpeg's libavcodec and
// libavformat (picture/VideoEncoder.h).
enum class TVideoCodec {
  H264,  // .mp4: H.264 (libx264), yuv420p, BT.709, the index at the front (faststart)
  Vp9,   // .webm: VP9 (libvpx), yuv420p, BT.709
  Ffv1,  // .mkv: FFV1 version 3, lossless RGB, for checking and editing
};
