#!/usr/bin/env bash
# Builds every test configuration and runs the whole suite in each:
#   default   build/          the portable release build
#   native    build/native    -O3 -march=native: results must not change
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test
jobs=$(nproc)

for preset in default native; do
  echo "== configuration: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
