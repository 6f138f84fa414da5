#!/usr/bin/env bash
# Side by side in SuperCollider's server: VOICES FM voices built from its own
# unit generators, SinOsc.ar(220 + (SinOsc.ar(330 + v) * 200)) * 0.01, against
# VOICES Selvan playing the same voice, each rendered non-real-time (scsynth
# -N) for SECONDS of audio. The server alone (no voices) is timed too and
# taken off, so the per-voice figures hold the voices' own cost. Prints CPU
# seconds (user + system, the least of REPEATS runs), the ratio, and the RMS
# level of each render (a silent run is an error). sclang writes the scores.
#
# Usage: bench/sc/run.sh [BUILD_DIR] [SECONDS] [VOICES] [REPEATS]
#        defaults:        build       300       50       3
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
seconds=${2:-300}
voices=${3:-50}
repeats=${4:-3}
rate=44100

for n in "$seconds" "$voices" "$repeats"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: SECONDS, VOICES and REPEATS are positive whole numbers" >&2; exit 2; }
done
for p in scsynth sclang sox; do
  command -v $p >/dev/null || { echo "run.sh: $p not found (Debian: supercollider-server, supercollider-language, sox)" >&2; exit 2; }
done
plugins=$(cd "$build" 2>/dev/null && pwd)/sc
[[ -f $plugins/Selvan.so ]] || { echo "run.sh: no $build/sc/Selvan.so: build the project first" >&2; exit 2; }
system=""
for d in /usr/lib/SuperCollider/plugins /usr/local/lib/SuperCollider/plugins; do
  [[ -f $d/BinaryOpUGens.so ]] && system=$d && break
done
[[ -n $system ]] || { echo "run.sh: SuperCollider's own plug-ins not found" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'includePaths:\n  - %s\nexcludeDefaultPaths: false\n' "$plugins" >"$work/sclang.yaml"
# sclang rewrites an archive file in the user's data folder and its Qt parts
# make a runtime folder: this run's own folders keep them from the tests'.
mkdir -m 700 "$work/data" "$work/config" "$work/runtime"
(cd "$work" && XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox \
  timeout 120 sclang -l sclang.yaml "$here/fm_bench.scd" "$work" "$seconds" "$voices" \
  </dev/null >"$work/sclang.log" 2>&1) || true
grep -q '^written' "$work/sclang.log" || { echo "run.sh: sclang did not write the scores:" >&2; cat "$work/sclang.log" >&2; exit 1; }

# run KIND: sets cpu to the CPU seconds (user + system) of one render and
# level to its RMS amplitude; a silent render would make the timing
# meaningless.
cpu="" level=""
run() {
  local t
  t=$( { TIMEFORMAT='%3U %3S'; time scsynth -N "$work/$1.osc" _ "$work/out.wav" "$rate" WAV float \
           -D 0 -o 1 -i 0 -U "$system:$plugins" >"$work/scsynth.log" 2>&1; } 2>&1 )
  if grep -qi -E 'error|fail|not installed' "$work/scsynth.log"; then
    echo "run.sh: scsynth reported a problem rendering $1:" >&2
    cat "$work/scsynth.log" >&2
    exit 1
  fi
  level=$(sox "$work/out.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
  if [[ $1 != none ]] && ! awk -v l="$level" 'BEGIN { exit !(l > 0.001) }'; then
    echo "run.sh: the $1 voices are silent (RMS '${level}')" >&2
    exit 1
  fi
  cpu=$(awk -v t="$t" 'BEGIN { split(t, p, " "); printf "%.3f", p[1] + p[2] }')
}

# The three kinds take turns, so that a slower spell of the machine falls on
# all of them; the least time of each is kept.
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
base="" builtin="" selvan=""
for ((i = 0; i < repeats; i++)); do
  run none
  base=$(least "$base" "$cpu")
  run builtin
  builtin=$(least "$builtin" "$cpu") builtinLevel=$level
  run selvan
  selvan=$(least "$selvan" "$cpu") selvanLevel=$level
done

echo "SuperCollider non-real-time render: $seconds s at $rate Hz, block 64, $voices voices, least of $repeats runs"
echo "scsynth $(scsynth -v 2>&1 | head -n 1 | awk '{ print $2 }'); CPU: $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
awk -v base="$base" -v b="$builtin" -v s="$selvan" -v n="$voices" -v sec="$seconds" \
    -v lb="$builtinLevel" -v ls="$selvanLevel" 'BEGIN {
  pb = (b - base) / n; ps = (s - base) / n;
  printf "  %-28s %8.3f CPU s\n", "scsynth alone", base;
  printf "  %-28s %8.3f CPU s   %8.3f ms per voice per audio second   RMS %s\n", n " SinOsc chains", b, 1000 * pb / sec, lb;
  printf "  %-28s %8.3f CPU s   %8.3f ms per voice per audio second   RMS %s\n", n " Selvan", s, 1000 * ps / sec, ls;
  if (pb > 0) printf "  Selvan / SinOsc chain, per voice: %.2f\n", ps / pb;
}'
