#!/usr/bin/env bash
# Runs the benchmarks and a 60-second render of each voice for one or more
# build folders and writes the results, with the processor and the date, to
# docs/performance.md.
#   bench/run.sh BUILD_DIR [BUILD_DIR...]      e.g. bench/run.sh build build/native
# Each figure is the best of MOVRA_BENCH_REPETITIONS runs (default 5): on a
# shared machine the other runs measure the neighbours as much as the code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repetitions=${MOVRA_BENCH_REPETITIONS:-5}
out="$root/docs/performance.md"
(($#)) || { echo "usage: bench/run.sh BUILD_DIR [BUILD_DIR...]" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
cores=$(grep -c '^processor' /proc/cpuinfo)

# Seconds of wall time for a 60-second render of one voice.
render_seconds() {
  local build=$1 voice=$2
  shift 2
  local start end
  start=$(date +%s.%N)
  "$build/bin/movra" render "$voice" --path "$build/bundles" -o "$work/render.wav" --seconds 60 "$@" \
    >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

{
  echo "# Performance"
  echo
  echo "Measured by \`bench/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'), processor: ${cpu:-unknown}"
  echo "($cores logical processors). Every figure is the best of $repetitions runs."
  echo
  echo "\`phase_floor\` is one oscillator's phase step alone (add, exact floor, subtract,"
  echo "with the floor of the best instruction set the processor has): the cost of"
  echo "taking each sample's phase from the previous one. \`x floor\` divides a figure by"
  echo "it, measured in the same run."
  echo
  echo "Each voice's per-sample rule is written once, as stages over Highway lanes"
  echo "(\`voices/*/*_kernels.cpp\`), run by one engine (\`contracts/voice_engine-inl.h\`)"
  echo "and compiled for every instruction set Highway targets; the best one the processor"
  echo "has is chosen at the first call. How the chunked form approaches the floor, without"
  echo "changing one output bit or state value (\`tests/forms\` compares every form on every"
  echo "instruction set with the plain per-sample form over random and special inputs,"
  echo "every length, split calls, shared output memory and both floating-point modes):"
  echo
  echo "- everything that does not depend on a phase (frequencies, increments, counters,"
  echo "  envelope positions, weights and table entries, gains) is computed for a chunk"
  echo "  of up to 256 samples on full vectors, every input read before any output is"
  echo "  written;"
  echo "- each phase step is the add alone while t = increment + phase lands in [+0, 1),"
  echo "  where the rule's phase is t itself (one unsigned compare of t's bits); the rare"
  echo "  wrap takes the floor behind a branch, and a group whose increments wrap at"
  echo "  almost every step takes the floor at every step instead;"
  echo "- the modulator runs a group of 32 samples ahead of the carrier, so that the two"
  echo "  chains of adds overlap, and the lookups, carrier increments and outputs run on"
  echo "  full vectors a group later, once the phases written one by one can be read as"
  echo "  a vector without waiting for the stores;"
  echo "- korvid~'s note counters are taken one by one only up to a chunk's last reset and"
  echo "  in closed form after it, wherever that is exact; where a selector keeps its bits"
  echo "  over a chunk its table is found once, and a vector's envelope entries within one"
  echo "  vector's reach come from two loads and a lane permute; where the selectors, the"
  echo "  elapsed count and the duration all keep their bits (a note past its end), the two"
  echo "  envelope values are worked out once for the chunk; in a chunk with no reset whose"
  echo "  counters are in closed form throughout, each vector's counters come from the"
  echo "  chunk's first values instead of arrays, and where every lane of a vector reads"
  echo "  the same or neighbouring envelope entries they come from broadcasts;"
  echo "- below 8 samples the per-sample form runs, with the quick wrap and a prefetch of"
  echo "  the table line the next sample will likely read."
  echo
  echo "The held-parameter figures read their inputs from the same buffers on every"
  echo "call, as a host reuses each inlet's buffer block after block; the moving ones"
  echo "read fresh memory each call."
  echo
  echo "The benchmarks' input and output buffers are vectors of 4096 samples allocated one"
  echo "after the other, so the same sample of all 12 lies at almost the same address"
  echo "modulo 4 KiB: the lines of one 64-sample call fall into the same few sets of the"
  echo "first-level cache, more than its ways hold, and evict one another from call to"
  echo "call. The \`*_spread\` figures run the same signals with each buffer at its own"
  echo "offset within a page, as a host's small blocks lie one after the other."
  echo
  echo "\`table_lookups\` times the two interpolated sine reads of each sample alone, at"
  echo "phases worked out beforehand. Each sample of an oscillator at a few hundred hertz"
  echo "lands on a table line of its own (the table is 256 KiB, a step moves hundreds of"
  echo "entries), so besides the instructions of the reads the time is bounded by the"
  echo "rate at which the processor brings lines into its first-level cache, which no"
  echo "exact form of either voice avoids. \`table_lookups/64/1\` reads one line only: the"
  echo "instructions alone."
  echo
  echo "The machine these figures come from may be shared: code limited by instruction"
  echo "throughput (the voices) slows down when neighbours load the processor, while the"
  echo "latency-bound phase step hardly does, so the ratios vary from run to run."
} > "$work/doc.md"

for build in "$@"; do
  build=$(cd "$build" && pwd)
  bench="$build/bin/movra_bench"
  [[ -x $bench ]] || { echo "run.sh: no $bench (build the project first)" >&2; exit 1; }
  flags=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt" | head -1)
  echo "run.sh: benchmarks of $build" >&2
  "$bench" --benchmark_repetitions="$repetitions" --benchmark_format=csv \
    >"$work/bench.csv" 2>/dev/null
  # The best (smallest) time and counters of every benchmark over all
  # repetitions, as "name key value" lines.
  awk -F, '
    NR == 1 { for (i = 1; i <= NF; i++) { c = $i; gsub(/"/, "", c); col[c] = i }; next }
    {
      name = $1; gsub(/"/, "", name)
      if (name ~ /_(mean|median|stddev|cv)$/) next
      n = split("real_time ns_per_sample x_floor", keys, " ")
      for (j = 1; j <= n; j++) {
        k = keys[j]; if (!(k in col)) continue
        v = $(col[k]); if (v == "") continue
        key = name " " k
        if (!(key in best) || v + 0 < best[key]) best[key] = v + 0
      }
    }
    END { for (key in best) print key, best[key] }
  ' "$work/bench.csv" | sort >"$work/best.txt"

  get() { awk -v n="$1" -v k="$2" '$1 == n && $2 == k { print $3 }' "$work/best.txt"; }
  fmt() { awk -v v="$1" -v d="${2:-2}" 'BEGIN { if (v == "") print "-"; else printf "%.*f", d, v }'; }
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f", a / b }'; }
  percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%+.1f %%", 100 * (a / b - 1) }'; }

  row_compute() {
    local n=$1 target=$2 cells=""
    for voice in selvan korvid; do
      local ns x
      ns=$(get "${voice}_compute/$n" ns_per_sample)
      x=$(get "${voice}_compute/$n" x_floor)
      if [[ -n $ns ]]; then cells+=" $(fmt "$ns") ns ($(fmt "$x") x floor) |"; else cells+=" - |"; fi
    done
    echo "| compute, vector $n, per sample |$cells $target |"
  }

  renders=()
  if [[ -x $build/bin/movra && -d $build/bundles ]]; then
    echo "run.sh: 60-second renders with $build/bin/movra" >&2
    s=$(render_seconds "$build" selvan~ --in 0=220 --in 1=1 --in 3=0.5 --in 4=1 --in 5=330 \
      --in 6=1 --in 9=0:100,60:500 --in 10=1)
    k=$(render_seconds "$build" korvid~ --in 0=0:1,0.01:1,0.01:0 --in 1=44100 --in 2=0.5 \
      --in 3=220 --in 4=1 --in 5=5 --in 6=0.5 --in 7=1.5 --in 8=2 --in 9=3)
    renders=("$s" "$k")
  fi

  {
    echo
    echo "## Build \`$(basename "$build")\` (CXX flags: \`${flags:-none}\`)"
    echo
    echo "| Figure | selvan~ | korvid~ | Target |"
    echo "|---|---|---|---|"
    echo "| phase_floor, per step | $(fmt "$(get phase_floor ns_per_sample)") ns | | the reference |"
    echo "| table reads alone, two per sample at the bench phases (\`table_lookups/64/0\`) | $(fmt "$(get table_lookups/64/0 ns_per_sample)") ns ($(fmt "$(get table_lookups/64/0 x_floor)") x floor) | | the reads of a voice |"
    echo "| the same reads, every one from one table line (\`table_lookups/64/1\`) | $(fmt "$(get table_lookups/64/1 ns_per_sample)") ns ($(fmt "$(get table_lookups/64/1 x_floor)") x floor) | | their instructions alone |"
    row_compute 1 "at most 4 x vector 64"
    row_compute 64 "korvid 0.8 x floor"
    echo "| the same, buffers spread over a page (\`*_compute_spread/64\`) | $(fmt "$(get selvan_compute_spread/64 ns_per_sample)") ns ($(fmt "$(get selvan_compute_spread/64 x_floor)") x floor) | $(fmt "$(get korvid_compute_spread/64 ns_per_sample)") ns ($(fmt "$(get korvid_compute_spread/64 x_floor)") x floor) | |"
    row_compute 512 ""
    row_compute 4096 "no more than vector 64"
    echo "| selvan~ at 48 kHz: carrier 220, modulator 330, depth 200, vector 64 | $(fmt "$(get selvan_bench/64 ns_per_sample)") ns ($(fmt "$(get selvan_bench/64 x_floor)") x floor) | | 0.6 x floor |"
    echo "| the same with a fast modulator (2000 Hz, depth 1000) | $(fmt "$(get selvan_fast_modulator/64 ns_per_sample)") ns ($(fmt "$(get selvan_fast_modulator/64 x_floor)") x floor) | | 1.0 x floor |"
    echo "| selvan~ at 48 kHz, carrier 220, modulator 330, depth 200, buffers spread over a page (\`selvan_bench_spread/64\`) | $(fmt "$(get selvan_bench_spread/64 ns_per_sample)") ns ($(fmt "$(get selvan_bench_spread/64 x_floor)") x floor) | | |"
    echo "| selvan~ at 48 kHz, vector 1 / vector 64 | $(ratio "$(get selvan_bench/1 ns_per_sample)" "$(get selvan_bench/64 ns_per_sample)") | | at most 4 |"
    echo "| compute, vector 64, held parameters (the Pure Data voice) | $(fmt "$(get selvan_steady/64 ns_per_sample)") ns ($(fmt "$(get selvan_steady/64 x_floor)") x floor) | | |"
    echo "| vector 4096 / vector 64 | $(ratio "$(get selvan_compute/4096 ns_per_sample)" "$(get selvan_compute/64 ns_per_sample)") | $(ratio "$(get korvid_compute/4096 ns_per_sample)" "$(get korvid_compute/64 ns_per_sample)") | at most 1 |"
    echo "| vector 1 / vector 64 | $(ratio "$(get selvan_compute/1 ns_per_sample)" "$(get selvan_compute/64 ns_per_sample)") | $(ratio "$(get korvid_compute/1 ns_per_sample)" "$(get korvid_compute/64 ns_per_sample)") | at most 4 |"
    if [[ -n $(get perform_selvan ns_per_sample) ]]; then
      echo "| perform routine, vector 64, per sample | $(fmt "$(get perform_selvan ns_per_sample)") ns | $(fmt "$(get perform_korvid ns_per_sample)") ns | |"
      echo "| compute on the same vectors | $(fmt "$(get compute64_selvan ns_per_sample)") ns | $(fmt "$(get compute64_korvid ns_per_sample)") ns | |"
      echo "| perform over compute | $(percent "$(get perform_selvan ns_per_sample)" "$(get compute64_selvan ns_per_sample)") | $(percent "$(get perform_korvid ns_per_sample)" "$(get compute64_korvid ns_per_sample)") | under 5 % |"
      echo "| instance creation after the first | $(fmt "$(get create_selvan/manual_time real_time)" 3) us | $(fmt "$(get create_korvid/manual_time real_time)" 3) us | under 10 us |"
      echo "| instance freeing | $(fmt "$(get free_selvan/manual_time real_time)" 3) us | $(fmt "$(get free_korvid/manual_time real_time)" 3) us | |"
    fi
    if ((${#renders[@]})); then
      echo "| \`movra render\`, 60 s, x real time | $(awk -v s="${renders[0]}" 'BEGIN { printf "%.0f", 60 / s }') ($(fmt "${renders[0]}") s) | $(awk -v s="${renders[1]}" 'BEGIN { printf "%.0f", 60 / s }') ($(fmt "${renders[1]}") s) | |"
    fi
  } >>"$work/doc.md"
done

# The figures in the hosts (bench/pd/run.sh, bench/sc/run.sh) are measured
# apart; their section, the last of the old file, is kept.
if [[ -f $out ]] && grep -q '^## In the hosts' "$out"; then
  { echo; sed -n '/^## In the hosts/,$p' "$out"; } >>"$work/doc.md"
fi

mkdir -p "$(dirname "$out")"
cp "$work/doc.md" "$out"
echo "run.sh: wrote $out" >&2
