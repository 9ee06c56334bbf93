#!/bin/sh
# corvana-render loads FFmpeg's libraries only for a video: a picture, the
# help and the version start without them (the dynamic loader's own account,
# LD_DEBUG=libs, names every library it loads), and a video still loads and
# uses them.
#   FfmpegLoading.sh CORVANA_RENDER
render=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
status=0

loads_ffmpeg() {
  grep -q 'find library=libav\(codec\|format\|util\)\.so' "$1"
}

for run in "picture:-r 500000 -m 9973 -q $dir/p.bmp" "png:-r 500 -m 3 -q $dir/p.png" "help:--help" "version:--version"; do
  name=${run%%:*}
  args=${run#*:}
  # shellcheck disable=SC2086  # the arguments are words
  if ! LD_DEBUG=libs "$render" $args >/dev/null 2>"$dir/$name.txt"; then
    echo "corvana-render $args failed"
    status=1
  elif loads_ffmpeg "$dir/$name.txt"; then
    echo "corvana-render $args loaded FFmpeg"
    status=1
  fi
done

video="zoom:home:corvana:m=3;mode=remainder;rows=100:140;entries=50:90;size=32x24:3"
if ! LD_DEBUG=libs "$render" -s 64x48 --animate="$video" -q "$dir/f.mkv" >/dev/null 2>"$dir/video.txt"; then
  echo "the video failed: $(grep -v '^ *[0-9]*:' "$dir/video.txt")"
  status=1
elif ! loads_ffmpeg "$dir/video.txt"; then
  echo "the video did not load FFmpeg"
  status=1
elif [ ! -s "$dir/f.mkv" ]; then
  echo "the video is empty"
  status=1
fi
exit $status
