#!/usr/bin/env bash
# Redraws docs/lv2_selvan.png and docs/lv2_korvid.png: each control plugin's
# panel as jalv's generic interface shows it, on a virtual display with a
# dummy JACK server, so no screen or sound card is needed.
# Usage: docs/draw_lv2_controls.sh BUILD_DIR   (BUILD_DIR holds lv2/movra.lv2)
# Debian: jalv jackd2 xvfb xauth x11-apps netpbm
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
if [[ ! -f $build/lv2/movra.lv2/manifest.ttl ]]; then
  echo "draw_lv2_controls.sh: $build/lv2/movra.lv2 not found; build the project first" >&2
  exit 1
fi
for tool in jalv.gtk3 jackd xvfb-run xwd xwdtopnm pnmtopng; do
  command -v "$tool" >/dev/null || { echo "draw_lv2_controls.sh: $tool not found" >&2; exit 1; }
done
export LV2_PATH=$build/lv2
export JACK_DEFAULT_SERVER=movra_controls_$$
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
jack=$!
trap 'kill $jack 2>/dev/null || true' EXIT
sleep 1
for id in selvan korvid; do
  out=$here/lv2_$id.png
  # jalv names its window after the plugin; xwd takes that window alone. The
  # pointer rests mid-screen, outside the window, so no tooltip shows.
  xvfb-run -a -s "-screen 0 2048x1536x24" bash -c "
    jalv.gtk3 -n -g 'urn:movra:lv2:$id' >/dev/null 2>&1 &
    jalv=\$!
    sleep 4
    xwd -silent -name '$id' | xwdtopnm 2>/dev/null | pnmtopng > '$out'
    kill \$jalv
  "
  echo "wrote $out"
done
