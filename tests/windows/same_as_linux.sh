#!/usr/bin/env bash
# One render made twice, by the Linux build on Linux and by the Windows build
# under wine, must give the same samples, bit for bit.
#   same_as_linux.sh movra LINUX_MOVRA WINDOWS_MOVRA WORK -- EMULATOR... -- ARGS...
#     movra render ARGS (class, --in ..., length) to raw 32-bit float samples
#   same_as_linux.sh pd LINUX_PD LINUX_EXTERNALS WINDOWS_PD WINDOWS_EXTERNALS WORK \
#       -- EMULATOR... -- CLASS FRAMES K=VALUE...
#     a patch of one CLASS object with VALUE sent to inlet K (a constant
#     signal), its outlet recorded with tabwrite~ for FRAMES samples and
#     written with soundfiler, in each Pd
# The timeouts are guards only; both programs end by themselves.
set -euo pipefail

fail() {
  echo "same_as_linux: $*" >&2
  exit 1
}

mode=$1
shift
case $mode in
  movra) (($# >= 3)) || fail "usage"; linux=$1 windows=$2 work=$3; shift 3 ;;
  pd) (($# >= 5)) || fail "usage"; linux=$1 linux_ext=$2 windows=$3 windows_ext=$4 work=$5; shift 5 ;;
  *) fail "unknown mode $mode" ;;
esac
[[ ${1:-} == -- ]] || fail "usage: the emulator follows --"
shift
emulator=()
while (($#)) && [[ $1 != -- ]]; do
  emulator+=("$1")
  shift
done
[[ ${1:-} == -- ]] || fail "usage: the case follows a second --"
shift
for program in "$linux" "$windows"; do
  [[ -f $program ]] || fail "$program does not exist (build the default and mingw64 presets)"
done
rm -rf "$work"
mkdir -p "$work"

compare() { # <linux file> <windows file> <what>
  local a=$1 b=$2 what=$3
  [[ -s $a ]] || fail "$what: the Linux run wrote no samples"
  [[ -s $b ]] || fail "$what: the Windows run wrote no samples"
  if ! cmp -s "$a" "$b"; then
    cmp -l "$a" "$b" | head -n 5 >&2 || true
    fail "$what: Windows and Linux differ ($(cmp -l "$a" "$b" | wc -l) bytes)"
  fi
  echo "same_as_linux: $what: $(stat -c %s "$a") bytes the same"
}

if [[ $mode == movra ]]; then
  timeout 120 "$linux" render "$@" -o "$work/linux.raw" --format float \
    >"$work/linux.log" 2>&1 || { cat "$work/linux.log" >&2; fail "the Linux movra failed"; }
  timeout 120 "${emulator[@]}" "$windows" render "$@" -o "$work/windows.raw" --format float \
    >"$work/windows.log" 2>&1 || { cat "$work/windows.log" >&2; fail "movra.exe failed"; }
  compare "$work/linux.raw" "$work/windows.raw" "movra render $*"
  exit 0
fi

# Pd: one patch per run, differing only in the file it writes.
class=$1 frames=$2
shift 2
patch() { # <output file> <settings...>
  local out=$1 n=0 inlets=""
  shift
  echo "#N canvas 0 50 600 400 12;"
  echo "#X obj 10 10 loadbang;"                       # 0
  echo "#X obj 10 40 t b b b;"                        # 1
  echo "#X obj 10 200 $class;"                        # 2
  echo "#X obj 10 240 tabwrite~ rec;"                 # 3
  echo "#X obj 300 10 array define rec $frames;"      # 4
  echo "#X msg 100 70 \\; pd dsp 1;"                  # 5
  echo "#X obj 10 280 delay $((frames + 64)) 1 samp;" # 6
  echo "#X msg 10 310 write -bytes 4 $out rec;"       # 7
  echo "#X obj 10 340 soundfiler;"                    # 8
  echo "#X msg 10 370 \\; pd quit;"                   # 9
  n=10
  for setting in "$@"; do
    echo "#X msg $((20 + 40 * ${setting%%=*})) 130 ${setting#*=};"
    inlets+="#X connect 1 2 $n 0;"$'\n'"#X connect $n 0 2 ${setting%%=*};"$'\n'
    n=$((n + 1))
  done
  echo "#X connect 0 0 1 0;"
  echo "#X connect 1 1 3 0;"
  echo "#X connect 1 0 5 0;"
  echo "#X connect 1 0 6 0;"
  echo "#X connect 2 0 3 0;"
  echo "#X connect 6 0 7 0;"
  echo "#X connect 7 0 8 0;"
  echo "#X connect 8 0 9 0;"
  printf '%s' "$inlets"
}
patch "$work/linux.wav" "$@" >"$work/linux.pd"
patch "$work/windows.wav" "$@" >"$work/windows.pd"
options=(-nrt -nogui -nosound -nomidi -batch -noprefs -r 44100)
timeout 120 "$linux" "${options[@]}" -path "$linux_ext" "$work/linux.pd" >"$work/linux.log" 2>&1 ||
  { cat "$work/linux.log" >&2; fail "the Linux pd failed"; }
timeout 120 "${emulator[@]}" "$windows" "${options[@]}" -path "$windows_ext" "$work/windows.pd" \
  >"$work/windows.log" 2>&1 || { cat "$work/windows.log" >&2; fail "the Windows pd failed"; }
# pd exits 0 even when the patch did not open or an object was not created.
for side in linux windows; do
  if grep -iE "error|couldn't|fail|bad" "$work/$side.log" >&2; then
    fail "the $side pd's console reports a problem"
  fi
  grep -q "Movra DSP object" "$work/$side.log" || {
    cat "$work/$side.log" >&2
    fail "the $side pd did not load $class"
  }
done
compare "$work/linux.wav" "$work/windows.wav" "pd: $class $frames samples, inlets $*"
