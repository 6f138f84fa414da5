#!/usr/bin/env bash
# Side by side in Pure Data: VOICES FM voices built from Pd's own objects
# (voice_builtin.pd) against VOICES selvan~ (voice_selvan.pd), each rendered in
# batch mode for SECONDS of audio. Two more kinds split selvan~'s cost:
# VOICES trivial~ (voice_trivial.pd), selvan~'s shape and floats through the
# same glue and bridge with next to no computation, hold the host's and the
# bridge's share; VOICES sets of 11 sig~ (voice_inlets.pd) hold what Pd itself
# does for 11 signal inlets that get floats. Pd alone (no voices) is timed too
# and taken off, so the per-voice figures hold the voices' own cost. Prints
# CPU seconds (user + system, the least of REPEATS runs), the ratios, and the
# level of each sum (a silent run, or a trivial~ or sig~ sum other than 220
# per voice, is an error).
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
[[ -d $build ]] || { echo "run.sh: no build directory $build" >&2; exit 2; }
externals=$(cd "$build" && pwd)/pd
benchExternals=$(cd "$build" && pwd)/bench/pd/externals
for f in "$externals/selvan~.pd_linux" "$benchExternals/trivial~.pd_linux"; do
  [[ -f $f ]] || { echo "run.sh: no $f: build the project first" >&2; exit 2; }
done

samples=$((seconds * rate))
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# run KIND COUNT: sets cpu to the CPU seconds (user + system) of one render
# and level to the level of the voices' sum that the harness prints, in dB
# (100 = 1.0 RMS); voices that stayed silent would make the timing
# meaningless. trivial~ and the sig~ sets put out 220 each, so their sum has
# one level exactly.
cpu="" level=""
run() {
  local t
  t=$( { TIMEFORMAT='%3U %3S'; time pd -nogui -nosound -batch -noprefs -r "$rate" \
           -path "$externals" -path "$benchExternals" -send "bench $1 $2 $samples" "$here/fm_bench.pd" >"$log" 2>&1; } 2>&1 )
  if grep -qi -E 'error|fail|couldn' "$log"; then
    echo "run.sh: Pd reported a problem rendering $2 voices of $1:" >&2
    cat "$log" >&2
    exit 1
  fi
  level=$(awk '/^level:/ { print $2 }' "$log")
  case $1 in
    builtin | selvan)
      if ! awk -v l="$level" 'BEGIN { exit !(l > 60) }'; then
        echo "run.sh: the $1 voices are silent (level '${level}' dB)" >&2
        exit 1
      fi ;;
    trivial | inlets)
      if ! awk -v l="$level" -v n="$2" 'BEGIN { e = 100 + 20 * log(220 * n) / log(10);
                                                exit !(l - e < 0.01 && e - l < 0.01) }'; then
        echo "run.sh: the $1 voices' sum is not 220 per voice (level '${level}' dB)" >&2
        exit 1
      fi ;;
  esac
  cpu=$(awk -v t="$t" 'BEGIN { split(t, p, " "); printf "%.3f", p[1] + p[2] }')
}

# The kinds take turns, so that a slower spell of the machine falls on all of
# them; the least time of each is kept.
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
base="" builtin="" trivial="" inlets="" selvan=""
for ((i = 0; i < repeats; i++)); do
  run none 0
  base=$(least "$base" "$cpu")
  run builtin "$voices"
  builtin=$(least "$builtin" "$cpu") builtinLevel=$level
  run trivial "$voices"
  trivial=$(least "$trivial" "$cpu") trivialLevel=$level
  run inlets "$voices"
  inlets=$(least "$inlets" "$cpu") inletsLevel=$level
  run selvan "$voices"
  selvan=$(least "$selvan" "$cpu") selvanLevel=$level
done

echo "Pure Data batch render: $seconds s at $rate Hz, $voices voices, least of $repeats runs"
echo "$(pd -version 2>&1 | head -n 1); CPU: $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
awk -v base="$base" -v b="$builtin" -v t="$trivial" -v f="$inlets" -v s="$selvan" -v n="$voices" \
    -v sec="$seconds" -v lb="$builtinLevel" -v lt="$trivialLevel" -v lf="$inletsLevel" \
    -v ls="$selvanLevel" 'BEGIN {
  pb = (b - base) / n; pt = (t - base) / n; pf = (f - base) / n; ps = (s - base) / n;
  ms = 1000 / sec;
  printf "  %-28s %8.3f CPU s\n", "Pd alone", base;
  printf "  %-28s %8.3f CPU s   %8.3f ms per voice per audio second   level %s dB\n", n " voices of Pd objects", b, ms * pb, lb;
  printf "  %-28s %8.3f CPU s   %8.3f ms per voice per audio second   level %s dB\n", n " trivial~", t, ms * pt, lt;
  printf "  %-28s %8.3f CPU s   %8.3f ms per voice per audio second   level %s dB\n", n " sets of 11 sig~", f, ms * pf, lf;
  printf "  %-28s %8.3f CPU s   %8.3f ms per voice per audio second   level %s dB\n", n " selvan~", s, ms * ps, ls;
  printf "  host and bridge per voice (trivial~): %.3f ms = Pd'"'"'s 11 float inlets (sig~) %.3f ms + the perform call and trivial~'"'"'s copy %.3f ms\n", ms * pt, ms * pf, ms * (pt - pf);
  printf "  selvan~ less the host and bridge (its compute): %.3f ms\n", ms * (ps - pt);
  if (ps > 0) printf "  trivial~ / selvan~, per voice: %.2f\n", pt / ps;
  if (pb > 0) printf "  selvan~ / Pd objects, per voice: %.2f\n", ps / pb;
}'
