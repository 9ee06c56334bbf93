#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in a normal
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer;
# then the tests of the threaded code under ThreadSanitizer. The output of
# the builds and tests goes to build/test.log; this prints each stage, the
# tests' summaries, and on a failure what failed and where the log is. Any
# failure makes it stop with a non-zero exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/steps.sh
jobs=$(nproc)
mkdir -p build
STEPS_LOG=$PWD/build/test.log
: >"$STEPS_LOG"
echo "The output of the builds and tests goes to $STEPS_LOG."
# The three builds take about 5 GB; a disk that fills fails a build midway.
free_kb=$(df -Pk build | awk 'NR == 2 { print $4 }')
if [[ $free_kb =~ ^[0-9]+$ ]] && ((free_kb < 6 * 1024 * 1024)); then
  echo "warning: $((free_kb / 1024)) MB free under build/; the builds and tests need about 6 GB" >&2
fi

stage "1/3: build/test (RelWithDebInfo)"
step configure cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
step build cmake --build build/test -j"$jobs"
tests tests ctest --test-dir build/test --output-on-failure -j"$jobs"

stage "2/3: build/sanitize (Debug, AddressSanitizer and UndefinedBehaviorSanitizer)"
step configure cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCORVANA_SANITIZE=ON -DCORVANA_BENCHMARKS=OFF
step build cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  tests tests ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

# The worker pool, the engine, the pictures and the renderer on several
# threads under ThreadSanitizer: only the layers below Qt and the thread tests
# are built; the CMakeLists.txt of tests/triangle, tests/picture and
# tests/render pick their cases on threads.
stage "3/3: build/tsan (ThreadSanitizer)"
step configure cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANA_TSAN=ON -DCORVANA_BENCHMARKS=OFF
step build cmake --build build/tsan -j"$jobs" --target engine_thread_tests picture_thread_tests shade_tests \
  render_thread_tests
TSAN_OPTIONS=halt_on_error=1 tests tests ctest --test-dir build/tsan --output-on-failure -j"$jobs"
