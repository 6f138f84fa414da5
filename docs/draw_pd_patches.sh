#!/usr/bin/env bash
# Redraws docs/pd_korvid_help.png, docs/pd_selvan_help.png and
# docs/pd_example.png: each patch in Pd's own window, as a user first sees
# it, on a virtual display (no screen or sound card needed).
# Usage: docs/draw_pd_patches.sh BUILD_DIR   (BUILD_DIR holds pd/, the externals)
# Debian: puredata (Pd with its window) xvfb xauth x11-apps imagemagick
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
if [[ ! -f $build/pd/korvid~.pd_linux ]]; then
  echo "draw_pd_patches.sh: $build/pd has no externals; build the project first" >&2
  exit 1
fi
for tool in pd xvfb-run xwd convert; do
  command -v "$tool" >/dev/null || { echo "draw_pd_patches.sh: $tool not found" >&2; exit 1; }
done
# The example's [declare] finds ../build/pd from examples/: open it where it
# lies when BUILD_DIR is the default build, else a copy beside BUILD_DIR/pd.
example=$here/../examples/movra_externals.pd
if [[ $build != "$(cd "$here/.." && pwd)/build" ]]; then
  mkdir -p "$build/examples"
  cp "$example" "$build/examples/"
  example=$build/examples/movra_externals.pd
fi
for spec in "$build/pd/korvid~-help.pd:pd_korvid_help" "$build/pd/selvan~-help.pd:pd_selvan_help" \
  "$example:pd_example"; do
  patch=${spec%:*}
  out=$here/${spec##*:}.png
  # Pd names the window after the patch file; xwd takes that window alone.
  xvfb-run -a -s "-screen 0 1200x1200x24" bash -c "
    pd -nrt -nosound -noprefs -open '$patch' >/dev/null 2>&1 &
    pd=\$!
    sleep 6
    xwd -silent -name '$(basename "$patch")  - $(dirname "$patch")' | convert xwd:- '$out'
    kill \$pd
  "
  echo "wrote $out"
done
