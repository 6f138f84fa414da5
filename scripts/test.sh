#!/usr/bin/env bash
# Builds every test configuration and runs the whole suite in each:
#   default   build/          the portable release build
#   native    build/native    -O3 -march=native: results must not change
#   aarch64   build/aarch64   cross-built for 64-bit ARM, the suite under qemu-user
#   i386      build/i386      cross-built for 32-bit x86 (SSE2 arithmetic), run natively
#   web       build/web       emscripten: the voices' WebAssembly module and the page,
#                             tested in node and headless Chromium against the
#                             default build's movra
#   asan      build/asan      clang, AddressSanitizer + UndefinedBehaviorSanitizer,
#                             every finding fatal
#   tsan      build/tsan      clang, ThreadSanitizer
#   fuzz      build/fuzz      clang, the libFuzzer targets, each run for a bounded
#                             time over its committed seed corpus
#   packages  build/packages  scripts/package.sh: the Debian and deken packages,
#                             lintian; tests/packaging/run.sh installs them in a
#                             clean Debian 12 root (build/package-test) and plays
#                             both voices in Pd, lilv and scsynth from there
#   mingw64   build/mingw64   cross-built for 64-bit Windows with mingw-w64, the suite
#                             under wine; its libraries and Pd are built from Debian's
#                             sources once per version (scripts/windows_deps.sh), and
#                             its renders are compared with the portable build's
# MOVRA_FUZZ_SECONDS sets the time per fuzz target (default 60; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test
jobs=$(nproc)

for preset in default web native aarch64 i386; do
  echo "== configuration: $preset"
  # The page's tests drive Chromium through puppeteer-core, pinned in
  # tests/web/package-lock.json.
  if [[ $preset == web && ! -d tests/web/node_modules ]]; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

# ThreadSanitizer's runtime cannot map its shadow memory when the kernel
# randomises addresses with more than 28 bits; run it without address
# randomisation there.
tsan_prefix=()
rnd_bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)
if ((rnd_bits > 28)); then
  tsan_prefix=(setarch "$(uname -m)" -R)
fi

for preset in asan tsan; do
  echo "== configuration: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [[ $preset == tsan ]]; then
    "${tsan_prefix[@]}" ctest --preset "$preset" -j "$jobs"
  else
    ctest --preset "$preset" -j "$jobs"
  fi
done

fuzz_seconds=${MOVRA_FUZZ_SECONDS:-60}
if ((fuzz_seconds > 0)); then
  echo "== configuration: fuzz (${fuzz_seconds} s per target)"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  bash tests/fuzz/run.sh build/fuzz "$fuzz_seconds"
fi

echo "== configuration: packages"
MOVRA_JOBS=$jobs bash scripts/package.sh
bash tests/packaging/run.sh

echo "== configuration: mingw64"
bash scripts/windows_deps.sh --build-folder build/mingw64
cmake --preset mingw64 >/dev/null
cmake --build --preset mingw64 -j "$jobs"
ctest --preset mingw64 -j "$jobs"

# One closing line for the whole run (a failure stops the script before it).
configurations=9
((fuzz_seconds > 0)) && configurations=10
echo "configurations: ${configurations} passed, 0 failed"
