#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in a normal
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer;
# then the tests of the threaded code under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCORVANA_SANITIZE=ON -DCORVANA_BENCHMARKS=OFF >/dev/null
cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

# The worker pool, the engine and the renderer on several threads under
# ThreadSanitizer: only the layers below Qt and the thread tests are built
# (the long-row case, which checks the default split rather than races, runs
# in the builds above).
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANA_TSAN=ON -DCORVANA_BENCHMARKS=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target engine_thread_tests render_thread_tests
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/engine_thread_tests --gtest_filter='-*LongRowsOnTheDefaultSplit*'
# The renderer's cases on threads: shaded pictures painted where their rows
# are computed, PNG bands deflated on the threads, renders on a pool.
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/render_thread_tests \
  --gtest_filter='*ShadedParts*:*ShadedStretches*:*PngBands*:*RenderOnThreads*'
