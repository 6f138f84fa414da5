#!/usr/bin/env bash
# Side by side in Pure Data: VOICES FM voices built from Pd's own objects
# (voice_builtin.pd) against VOICES selvan~ (voice_selvan.pd), each rendered in
# batch mode for SECONDS of audio. Pd alone (no voices) is timed too and taken
# off, so the per-voice figures hold the voices' own cost. Prints CPU seconds
# (user + system, the least of REPEATS runs), the ratio, and the level of
# each sum (a silent run is an error).
#
# Usage: bench/pd/run.sh [BUILD_DIR] [SECONDS] [VOICES] [REPEATS]
#        defaults:        build       60        50       3
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
seconds=${2:-60}
voices=${3:-50}
repeats=${4:-3}
rate=44100

for n in "$seconds" "$voices" "$repeats"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: SECONDS, VOICES and REPEATS are positive whole numbers" >&2; exit 2; }
done
command -v pd >/dev/null || { echo "run.sh: pd not found (Debian package puredata-core)" >&2; exit 2; }
externals=$(cd "$build" 2>/dev/null && pwd)/pd
[[ -f $externals/selvan~.pd_linux ]] || { echo "run.sh: no $build/pd/selvan~.pd_linux: build the project first" >&2; exit 2; }

samples=$((seconds * rate))
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# run KIND COUNT: sets cpu to the CPU seconds (user + system) of one render
# and level to the level of the voices' sum that the harness prints, in dB
# (100 = 1.0 RMS); voices that stayed silent would make the timing
# meaningless.
cpu="" level=""
run() {
  local t
  t=$( { TIMEFORMAT='%3U %3S'; time pd -nogui -nosound -batch -noprefs -r "$rate" \
           -path "$externals" -send "bench $1 $2 $samples" "$here/fm_bench.pd" >"$log" 2>&1; } 2>&1 )
  if grep -qi -E 'error|fail|couldn' "$log"; then
    echo "run.sh: Pd reported a problem rendering $2 voices of $1:" >&2
    cat "$log" >&2
    exit 1
  fi
  level=$(awk '/^level:/ { print $2 }' "$log")
  if [[ $1 != none ]] && ! awk -v l="$level" 'BEGIN { exit !(l > 60) }'; then
    echo "run.sh: the $1 voices are silent (level '${level}' dB)" >&2
    exit 1
  fi
  cpu=$(awk -v t="$t" 'BEGIN { split(t, p, " "); printf "%.3f", p[1] + p[2] }')
}

# The three kinds take turns, so that a slower spell of the machine falls on
# all of them; the least time of each is kept.
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
base="" builtin="" selvan=""
for ((i = 0; i < repeats; i++)); do
  run none 0
  base=$(least "$base" "$cpu")
  run builtin "$voices"
  builtin=$(least "$builtin" "$cpu") builtinLevel=$level
  run selvan "$voices"
  selvan=$(least "$selvan" "$cpu") selvanLevel=$level
done

echo "Pure Data batch render: $seconds s at $rate Hz, $voices voices, least of $repeats runs"
echo "$(pd -version 2>&1 | head -n 1); CPU: $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
awk -v base="$base" -v b="$builtin" -v s="$selvan" -v n="$voices" -v sec="$seconds" \
    -v lb="$builtinLevel" -v ls="$selvanLevel" 'BEGIN {
  pb = (b - base) / n; ps = (s - base) / n;
  printf "  %-28s %8.3f CPU s\n", "Pd alone", base;
  printf "  %-28s %8.3f CPU s   %8.3f ms per voice per audio second   level %s dB\n", n " voices of Pd objects", b, 1000 * pb / sec, lb;
  printf "  %-28s %8.3f CPU s   %8.3f ms per voice per audio second   level %s dB\n", n " selvan~", s, 1000 * ps / sec, ls;
  if (pb > 0) printf "  selvan~ / Pd objects, per voice: %.2f\n", ps / pb;
}'
