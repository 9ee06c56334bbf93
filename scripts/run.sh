#!/usr/bin/env bash
# Installs what is missing, builds Corvana and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVANA_TESTS=OFF -DCORVANA_BENCHMARKS=OFF >/dev/null
cmake --build build/release --target corvana -j"$(nproc)"
exec build/release/window/corvana "$@"
