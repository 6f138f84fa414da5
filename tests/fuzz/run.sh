#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, one after the
# other, on top of its committed seeds and regression inputs:
#   tests/fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
# The seeds are copied into BUILD_DIR/fuzz-work/<target>/ first, so that the
# inputs the fuzzer adds never land in the repository. A crash stops the run
# with status 1; the input is left in BUILD_DIR/fuzz-artifacts/<target>/, to
# be committed under tests/fuzz/regressions/<target>/ once the fault is fixed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-60}

summary=()
status=0
for fuzzer in "$build"/bin/*_fuzz; do
  [[ -x $fuzzer ]] || continue
  name=$(basename "$fuzzer")
  work="$build/fuzz-work/$name"
  artifacts="$build/fuzz-artifacts/$name/"
  log="$build/fuzz-logs/$name.log"
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  cp "$here/corpus/$name"/* "$work"/
  inputs=("$work")
  if compgen -G "$here/regressions/$name/*" >/dev/null; then
    inputs+=("$here/regressions/$name")
  fi
  seeds=$(find "$here/corpus/$name" -type f | wc -l)
  echo "== fuzz: $name for ${seconds} s over $seeds seeds"
  if "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$artifacts" "${inputs[@]}" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    tail -n 60 "$log"
    echo "fuzz: $name failed; inputs in $artifacts, log in $log"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  corpus=$(find "$work" -type f | wc -l)
  summary+=("$(printf '%-22s %-6s %12s executions  corpus %d (seeds %d)' \
    "$name" "$result" "$runs" "$corpus" "$seeds")")
done

if ((${#summary[@]} == 0)); then
  echo "fuzz: no fuzz targets in $build/bin" >&2
  exit 1
fi
echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
exit $status
