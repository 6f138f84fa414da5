#!/bin/sh
# Redraws docs/envelopes.png from korvid's real tables.
# Usage: docs/draw_envelopes.sh BUILD_DIR   (BUILD_DIR holds bin/korvid_envelopes,
# built from docs/tools/print_envelopes.cpp)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 BUILD_DIR}
tool="$build/bin/korvid_envelopes"
if [ ! -x "$tool" ]; then
  echo "draw_envelopes.sh: $tool not found; build the project first" >&2
  exit 1
fi
data=$(mktemp)
trap 'rm -f "$data"' EXIT
"$tool" > "$data"
gnuplot -e "datafile='$data'; outfile='$here/envelopes.png'" "$here/envelopes.gp"
echo "wrote $here/envelopes.png"
