#!/usr/bin/env bash
# Every corvana-render command in the README's examples works as written:
# each runs, as the reader would after the PATH line, in a fresh folder
# beside the repository's docs/, and exits with 0; the poster command makes
# docs/poster.png byte for byte, and the palette commands their pictures.
#   ReadmeExamples.sh README CORVANA_RENDER
set -uo pipefail
readme=$1
render=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$render" "$work/bin/corvana-render"
ln -s "$(cd "$(dirname "$readme")" && pwd)/docs" "$work/docs"
export PATH="$work/bin:$PATH"

# The indented lines of code that start a corvana-render command, with their
# continuation lines joined and trailing comments dropped.
mapfile -t commands < <(awk '
  /^    / {
    line = substr($0, 5)
    if (pending != "") { sub(/^ +/, "", line); line = pending " " line; pending = "" }
    if (line ~ /\\$/) { sub(/ *\\$/, "", line); pending = line; next }
    if (line ~ /^corvana-render /) { sub(/ +# .*$/, "", line); print line }
    next
  }
  { pending = "" }' "$readme")

status=0
if [ ${#commands[@]} -lt 5 ]; then
  echo "only ${#commands[@]} corvana-render commands found in $readme"
  exit 1
fi
for command in "${commands[@]}"; do
  echo "$ $command"
  if ! (cd "$work" && bash -c "$command" >"$work/out" 2>&1); then
    echo "FAILED: $command"
    sed 's/^/    /' "$work/out"
    status=1
  fi
  case $command in
    *poster-colors.txt*poster.png)
      cmp "$work/poster.png" "$work/docs/poster.png" || { echo "the poster command does not make docs/poster.png"; status=1; } ;;
    *--palette=viridis*viridis.png|*--palette=turbo*turbo.png)
      name=${command##* }
      cmp "$work/$name" "$work/docs/palette-$name" || { echo "$command does not make docs/palette-$name"; status=1; } ;;
  esac
done
exit $status
