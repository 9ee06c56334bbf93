#!/usr/bin/env bash
# Installs what is missing, builds the three programs (corvana, and
# corvana-explore, which a double click on its drawing opens, and
# corvana-render), installs them with their manual pages under build/local
# so that they can be called by name, and starts Corvana. The output of the
# build goes to build/run.log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/steps.sh
mkdir -p build
STEPS_LOG=$PWD/build/run.log
: >"$STEPS_LOG"
local_tree=$PWD/build/local

stage "build/release (Release): corvana, corvana-explore, corvana-render"
step configure cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCORVANA_TESTS=OFF -DCORVANA_BENCHMARKS=OFF \
  -DCORVANA_PYTHON=OFF
# With the tests, benchmarks and the Python module off, "all" is the three
# programs and their compressed manual pages (the module installs into the
# interpreter's own folder, not under build/local).
step build cmake --build build/release -j"$(nproc)"
step "install into build/local" cmake --install build/release --prefix "$local_tree"

cat <<TEXT
The programs are in $local_tree/bin, their manual pages in
$local_tree/share/man. To call them by name (and read the pages with man):
    export PATH="$local_tree/bin:\$PATH" MANPATH="$local_tree/share/man:"
Starting corvana.
TEXT
exec "$local_tree/bin/corvana" "$@"
