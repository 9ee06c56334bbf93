#!/bin/sh
# The sources that the README's libFuzzer build compiles with clang (the
# layers below Qt, and fuzz/) are C++20 that Debian's clang accepts too, not
# only g++: each is checked with clang++ -fsyntax-only.
#   ClangSyntax.sh CLANGXX SOURCE_DIR FOLDER...
clangxx=$1
root=$2
shift 2
status=0
for folder in "$@"; do
  for source in "$root/$folder"/*.cpp; do
    if ! out=$("$clangxx" -std=c++20 -fsyntax-only -I"$root" "$source" 2>&1); then
      printf '%s\n' "$out" | grep -m3 'error'
      status=1
    fi
  done
done
exit $status
