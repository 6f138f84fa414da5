#!/usr/bin/env bash
# The main job: set up, build, and render the demo sounds into demo/out/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
bash demo/render.sh build
