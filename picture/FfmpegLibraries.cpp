#include "picture/FfmpegLibraries.h"

#include <dlfcn.h>

#include <array>
#include <stdexcept>
#include <string>

namespace {

#define CORVANA_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)
constexpr std::array<const char*, 4> kLibraries = {
    CORVANA_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), CORVANA_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    CORVANA_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), CORVANA_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)};
#undef CORVANA_SONAME

TFfmpeg Load() {
  std::array<void*, kLibraries.size()> handles{};
  for (std::size_t i = 0; i < kLibraries.size(); ++i) {
    // Kept for the life of the program: the codecs' threads and callbacks live in them.
    handles[i] = ::dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (handles[i] == nullptr) {
      const char* why = ::dlerror();
      throw std::runtime_error(std::string("cannot load FFmpeg's ") + kLibraries[i] + ": " +
                               (why != nullptr ? why : "unknown error"));
    }
  }
  const auto find = [&](const char* name) {
    for (void* handle : handles) {
      if (void* f = ::dlsym(handle, name)) return f;
    }
    throw std::runtime_error(std::string("FFmpeg's libraries have no function ") + name);
  };
  TFfmpeg f;
#define CORVANA_FFMPEG_FIND(name) f.name = reinterpret_cast<decltype(&::name)>(find(#name));
  CORVANA_FFMPEG_FUNCTIONS(CORVANA_FFMPEG_FIND)
#undef CORVANA_FFMPEG_FIND
  return f;
}

}  // namespace

const TFfmpeg& Ffmpeg() {
  // A failed load throws out of the initialisation, and the next call tries again.
  static const TFfmpeg libraries = Load();
  return libraries;
}
