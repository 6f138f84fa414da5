#!/usr/bin/env bash
# The main job: set up, build what the demo needs (the movra command, the
# bundles and the Pure Data externals, no tests or benchmarks), and render
# the demo sounds into demo/out/. Says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" \
  --target movra movra_voices_bundles movra_voices_pd
built=$SECONDS
bash demo/render.sh build
echo "demo: built in $((built - start)) s, rendered in $((SECONDS - built)) s," \
  "$((SECONDS - start)) s in all"
