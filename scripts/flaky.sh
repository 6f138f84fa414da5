#!/usr/bin/env bash
# Repeats the tests that drive real hosts (Pure Data, SuperCollider, lilv and
# lv2bench, Ardour) while busy loops keep half the cores loaded: none of them
# may depend on the timing of another thread or process. Each test runs
# REPEATS times or until it first fails. Run after building the default
# preset; further arguments go to ctest (e.g. -E Ardour).
#
# Usage: scripts/flaky.sh [REPEATS] [CTEST_ARGS...]      (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${1:-10}
(($# > 0)) && shift
for ((i = 0; i < $(nproc) / 2; i++)); do (while :; do :; done) & done
trap 'kill $(jobs -p)' EXIT
ctest --preset default -R 'Pd|SC|Lv2' --repeat until-fail:"$repeats" -j 4 "$@"
