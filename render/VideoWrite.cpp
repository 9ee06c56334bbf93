/*
 * Gathers the video settings from the options and runs the encoder on an output file opened for
 * random access.
 */
#include "render/VideoWrite.h"

#include "picture/OutputFormats.h"
#include "picture/VideoPipeline.h"

void WriteVideo(const TRenderOptions& options, const std::function<TBitmap(int)>& render, TOutputFile& output,
                const std::function<void(int)>& frameDone) {
  TVideoSettings settings;
  settings.Codec = *OutputFormatInfo(options.Format).Video;
  settings.Width = options.Width;
  settings.Height = options.Height;
  settings.Fps = options.Animate.Fps;
  settings.Quality = options.Animate.Quality;
  settings.Frames = options.Animate.Frames;
  // Encoding happens inside the callback because the Write and Read it needs are handed over
  // there.
  output.CommitRandomAccess([&](const TOutputFile::TRandomAccess& file) {
    EncodeVideo(settings, TVideoFile{file.Write, file.Read}, options.Animate.Frames, render, frameDone);
  });
}
