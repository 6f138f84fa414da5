#!/bin/sh
# Renders every demo/*.render file with movra into demo/out/NAME.wav, and a
# spectrogram of each into demo/out/NAME.png.
# Usage: demo/render.sh BUILD_DIR   (BUILD_DIR holds bin/movra and bundles/)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR   (the build folder, such as build)" >&2
  exit 2
fi
build=$1
# A relative build folder may be given from the current folder or from the
# repository root.
if [ ! -d "$build" ] && [ -d "$here/../$build" ]; then build="$here/../$build"; fi
movra="$build/bin/movra"
if [ ! -x "$movra" ]; then
  echo "render.sh: $movra not found; build it first (bash scripts/demo.sh does)" >&2
  exit 1
fi
if ! command -v sox >/dev/null 2>&1; then
  echo "render.sh: sox not found; it draws the spectrograms (Debian: apt-get install sox)" >&2
  exit 1
fi
out="$here/out"
mkdir -p "$out"

for settings in "$here"/*.render; do
  set -f  # breakpoint lists are arguments, never file patterns
  name=$(basename "$settings" .render)
  # Every line that is not blank or a comment holds arguments.
  args=$(sed -e 's/^[[:space:]]*#.*$//' "$settings" | tr '\n' ' ')
  # shellcheck disable=SC2086
  "$movra" render $args -o "$out/$name.wav"
  set +f
  sox -V1 "$out/$name.wav" -n spectrogram -t "$name" -c "movra demo" -o "$out/$name.png"
  echo "render.sh: $out/$name.png"
done
