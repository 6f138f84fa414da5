#!/usr/bin/env bash
# Tests the packages in build/packages/ (scripts/package.sh) the way users
# get them, in a clean Debian 12 root that mmdebstrap makes from the mirror
# this machine's apt uses (build/package-test/root, made anew each run):
#   - apt installs the four .deb files there, their dependencies from the
#     archive; then Pd, lilv and scsynth find and play both voices with no
#     search-path option: pd -batch opens the help patches by name and they
#     sound, lv2ls lists the four plugins and a lilv host renders each,
#     sclang compiles its class library with the installed classes and
#     scsynth renders both units; movra renders from any folder and its
#     manual page opens;
#   - removing the packages leaves none of their files or folders behind;
#   - each deken package has its checksum, objects file and layout, and the
#     x86-64 one, unpacked into a fresh Pd user folder as Pd's package
#     manager does, loads and sounds in pd -batch with [declare] only.
# Needs root (mmdebstrap and chroot) and the default build (its movra, to
# compare with, and movra_lv2_render). Ends with "packages: N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
here=$src/tests/packaging
packages=$src/build/packages
work=$src/build/package-test
root=$work/root
lv2_render=${MOVRA_LV2_RENDER:-$src/build/bin/movra_lv2_render}
version=$(sed -n 's/^project(movra VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
debs=(movra pd-movra movra-lv2 movra-supercollider)

for p in "${debs[@]}"; do
  [[ -f $packages/${p}_${version}_$arch.deb ]] || {
    echo "package test: no $packages/${p}_${version}_$arch.deb: run scripts/package.sh" >&2
    exit 1
  }
done
[[ -x $lv2_render ]] || {
  echo "package test: no $lv2_render: build the default preset first" >&2
  exit 1
}

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
unmount() {
  local m
  for m in proc dev/pts; do
    mountpoint -q "$root/$m" 2>/dev/null && umount "$root/$m"
  done
  return 0
}
trap unmount EXIT

passed=0
failed=0
log=$work/check.log
# check NAME COMMAND...: runs the command, its output to the log; counts it.
check() {
  local name=$1
  shift
  if "$@" >"$log" 2>&1; then
    echo "ok      $name"
    passed=$((passed + 1))
  else
    echo "FAILED  $name"
    sed 's/^/        /' "$log" | tail -n 25
    failed=$((failed + 1))
  fi
}

# The machine's Debian 12 sources (deb822 stanzas or one-line entries that
# name bookworm), as one deb822 file for mmdebstrap.
mkdir -p "$work"
sources=$work/bookworm.sources
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*(^| )deb( |\n|$)/ && /(^|\n)Suites:[^\n]*bookworm/ {
        gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb"); sub(/^\n/, ""); print }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] && awk '$1 == "deb" && $0 ~ / bookworm/ {
        uri = $2; if (uri ~ /^\[/) { uri = $3; suite = $4; i = 5 } else { suite = $3; i = 4 }
        comps = ""; for (; i <= NF; i++) comps = comps " " $i
        printf "Types: deb\nURIs: %s\nSuites: %s\nComponents:%s\n\n", uri, suite, comps }' "$f"
  done
} >"$sources"
if ! grep -q '^Suites:.*bookworm' "$sources"; then
  echo "package test: this machine's apt names no Debian 12 (bookworm) source" >&2
  exit 1
fi

started=$(date +%s)
unmount
rm -rf "$root"
echo "== clean Debian 12 root ($root)"
mmdebstrap --quiet --mode=root --variant=apt bookworm "$root" "$sources" >"$work/mmdebstrap.log" 2>&1 || {
  tail -n 20 "$work/mmdebstrap.log" >&2
  exit 1
}
mount -t proc proc "$root/proc"
apt_in_root() {
  in_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o Dpkg::Use-Pty=0 \
    --no-install-recommends "$@"
}
apt_in_root update >"$work/apt.log" 2>&1

# The packages alone first: everything they need must come from their own
# dependencies.
mkdir -p "$root/tmp/debs"
for p in "${debs[@]}"; do cp "$packages/${p}_${version}_$arch.deb" "$root/tmp/debs/"; done
debs_paths=()
for p in "${debs[@]}"; do debs_paths+=("/tmp/debs/${p}_${version}_$arch.deb"); done
check "apt installs the four packages, their dependencies from the archive" \
  apt_in_root install "${debs_paths[@]}"
for p in "${debs[@]}"; do in_root dpkg -L "$p"; done | sort -u >"$work/listed.txt"

# movra, from a folder that is none of the project's.
movra_renders() {
  in_root sh -c 'mkdir -p /tmp/anywhere && cd /tmp/anywhere &&
    movra --version && movra info korvid~ &&
    movra render selvan~ -o selvan.wav --seconds 0.5 --in 0=440 --in 1=1 --in 3=0.5 --in 4=1 &&
    movra render korvid~ -o korvid.wav --seconds 0.5 --in 1=22050 --in 2=0.5 --in 3=330 \
      --in 4=1 --in 5=4 --in 6=0.5 --in 7=2 --in 8=4 --in 9=4' &&
    in_root movra --version | grep -qx "movra $version" &&
    sounds "$root/tmp/anywhere/selvan.wav" && sounds "$root/tmp/anywhere/korvid.wav" &&
    same_as_build selvan~ --seconds 0.5 --in 0=440 --in 1=1 --in 3=0.5 --in 4=1 &&
    same_as_build korvid~ --seconds 0.5 --in 1=22050 --in 2=0.5 --in 3=330 \
      --in 4=1 --in 5=4 --in 6=0.5 --in 7=2 --in 8=4 --in 9=4
}
# same_as_build CLASS ARGS...: the packaged movra renders the same samples
# as the default build with the same arguments (Debian's build flags must
# not change one). Both as Sun/NeXT float files, whose header holds no time
# (a WAV file's PEAK chunk holds the second it was written).
same_as_build() {
  local cls=$1 file=${1%\~}.au
  shift
  in_root sh -c "cd /tmp/anywhere && movra render $cls -o $file --format float $*" >/dev/null &&
    "$src/build/bin/movra" render "$cls" -o "$work/$file" --format float "$@" >/dev/null &&
    cmp "$work/$file" "$root/tmp/anywhere/$file" && echo "$cls: the same samples as the build's"
}
# sounds WAV: a peak above 0.05, every sample finite.
sounds() {
  local peak
  peak=$(python3 "$here/pd_record.py" peak "$1") || return 1
  echo "$1: peak ${peak% *}, ${peak#* } samples"
  awk -v p="${peak% *}" 'BEGIN { exit !(p > 0.05) }'
}
check "movra --version and movra render from any folder, the build's samples" movra_renders

# Pd: the help patches opened by name, relative to Pd's extra folder, and a
# recording copy of each (with [declare -path movra] only) sounds.
# timeout only guards against a hang: nothing here waits on a time.
pd_batch() {
  in_root env HOME="${pd_home:-/root}" timeout 120 pd -nrt -nogui -nosound -batch -noprefs "$@"
}
pd_console_clean() {
  # "Movra DSP object" is the console line each external posts at load.
  grep -c '^Movra DSP object$' "$1" | grep -qx "$2" &&
    ! grep -iE "error|fail|couldn't|bad|warning" "$1"
}
help_opens() {
  local out=$work/pd-open-$1.txt
  in_root mkdir -p /tmp/pd-open
  (cd "$root/tmp/pd-open" && pd_batch -send "pd dsp 1; pd quit" -open "movra/$1-help.pd") \
    >"$out" 2>&1 || { cat "$out"; return 1; }
  cat "$out"
  pd_console_clean "$out" 1
}
# help_sounds CLASS HELP_DIR (as the root sees it) DIR: a recording copy of
# the help patch in DIR, run there.
help_sounds() {
  local cls=$1 help=$2 dir=$3 out=$work/pd-sound-${1}.txt
  mkdir -p "$root$dir"
  python3 "$here/pd_record.py" copy "$root$help/$cls-help.pd" "$cls" "$dir/$cls.wav" 44100 \
    >"$root$dir/$cls-recorded.pd" || return 1
  pd_batch "$dir/$cls-recorded.pd" >"$out" 2>&1 || { cat "$out"; return 1; }
  cat "$out"
  pd_console_clean "$out" 1 && sounds "$root$dir/$cls.wav"
}
for cls in korvid~ selvan~; do
  check "pd -batch opens movra/$cls-help.pd with no -path" help_opens "$cls"
  check "$cls's help patch sounds in pd -batch ([declare -path movra] only)" \
    help_sounds "$cls" /usr/lib/pd/extra/movra /tmp/pd-sound
done

# SuperCollider's server, with no -U, renders both units; the scores come
# from sclang below, so the server's own checks follow it.
install_tools() { apt_in_root install lilv-utils supercollider-language man-db; }
check "apt installs the test tools (lilv-utils, supercollider-language, man-db)" install_tools

# LV2: no LV2_PATH anywhere.
lv2_lists() {
  in_root timeout 120 lv2ls >"$work/lv2ls.txt" || return 1
  cat "$work/lv2ls.txt"
  [[ $(grep '^urn:movra:lv2:' "$work/lv2ls.txt" | sort | tr '\n' ' ') == \
    "urn:movra:lv2:korvid urn:movra:lv2:korvid-cv urn:movra:lv2:selvan urn:movra:lv2:selvan-cv " ]]
}
lv2_renders() {
  mkdir -p "$root/tmp/lv2"
  cp "$lv2_render" "$here/lv2_render_all.sh" "$here/lv2_cases.txt" "$root/tmp/lv2/"
  in_root timeout 120 sh /tmp/lv2/lv2_render_all.sh /tmp/lv2/movra_lv2_render
}
check "lv2ls lists the four plugins with no LV2_PATH" lv2_lists
check "a lilv host renders each plugin with no LV2_PATH" lv2_renders

# sclang: the class library with the installed classes, then a score per
# unit; scsynth renders each score with no -U.
sclang_compiles() {
  local d=/tmp/sc
  mkdir -p "$root$d"
  cp "$here/nrt_scores.scd" "$root$d/"
  in_root sh -c "cd $d && mkdir -p -m 700 data config runtime &&
    XDG_DATA_HOME=$d/data XDG_CONFIG_HOME=$d/config XDG_RUNTIME_DIR=$d/runtime \
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox \
    timeout 120 sclang $d/nrt_scores.scd $d </dev/null" >"$work/sclang.txt" 2>&1
  cat "$work/sclang.txt"
  grep -qx "class: Korvid /usr/share/SuperCollider/Extensions/movra/Korvid.sc" "$work/sclang.txt" &&
    grep -qx "class: Selvan /usr/share/SuperCollider/Extensions/movra/Selvan.sc" "$work/sclang.txt" &&
    grep -qx "scores written" "$work/sclang.txt" && ! grep -q "ERROR" "$work/sclang.txt"
}
scsynth_renders() {
  local unit
  for unit in selvan korvid; do
    in_root timeout 120 scsynth -N "/tmp/sc/movra_$unit.osc" _ "/tmp/sc/$unit.wav" 44100 WAV \
      float -o 1 || return 1
    sounds "$root/tmp/sc/$unit.wav" || return 1
  done
}
check "sclang compiles its class library with the installed classes" sclang_compiles
check "scsynth renders Selvan and Korvid non-real-time with no -U" scsynth_renders

man_opens() {
  in_root env MANPAGER=cat MANWIDTH=80 timeout 120 man movra >"$work/man.txt" || return 1
  head -n 8 "$work/man.txt"
  grep -qE "movra +- render the sound of the korvid~ and selvan~ externals" "$work/man.txt" &&
    grep -q "movra $version" "$work/man.txt"
}
check "man movra opens" man_opens

# Removal: every file the packages installed is gone, and every folder
# they listed is gone unless another installed package owns it.
removal_clean() {
  apt_in_root purge "${debs[@]}" || return 1
  local path left=0
  while IFS= read -r path; do
    [[ $path == /. ]] && continue
    [[ -e $root$path || -L $root$path ]] || continue
    if [[ -d $root$path && ! -L $root$path ]] && in_root dpkg -S "$path" >/dev/null 2>&1; then
      continue
    fi
    echo "left behind: $path"
    left=1
  done <"$work/listed.txt"
  return $left
}
check "removing the packages leaves nothing behind" removal_clean

# deken: each archive as deken makes it; the x86-64 one in a fresh Pd user
# folder (Pd's package manager unpacks into the first of Pd's user folders,
# ~/.local/lib/pd/extra), loaded with [declare -path movra] only.
dek_sound() {
  local dek="$packages/movra[v$version](Linux-amd64-32).dek" home=/tmp/pd-user
  rm -rf "$root$home"
  mkdir -p "$root$home/.local/lib/pd/extra"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$dek" "$root$home/.local/lib/pd/extra" || return 1
  local cls
  for cls in korvid~ selvan~; do
    pd_home=$home help_sounds "$cls" "$home/.local/lib/pd/extra/movra" /tmp/pd-deken || return 1
  done
}
dek_layout() {
  local system dek names extension
  for system in Linux-amd64 Linux-arm64 Linux-i386 Windows-amd64; do
    dek="$packages/movra[v$version]($system-32).dek"
    extension=pd_linux
    [[ $system == Windows-* ]] && extension=dll
    [[ -f $dek ]] || { echo "no $dek"; return 1; }
    [[ $(sha256sum "$dek" | cut -d' ' -f1) == "$(cat "$dek.sha256")" ]] || {
      echo "$dek.sha256 does not match"
      return 1
    }
    names=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$dek")
    echo "$system: $names"
    [[ $names == "movra/ movra/README.txt movra/korvid~-help.pd movra/korvid~.$extension movra/selvan~-help.pd movra/selvan~.$extension" ]] ||
      return 1
    cut -f1 "$dek.txt" | tr '\n' ' ' | grep -qx "korvid~ selvan~ " || {
      echo "$dek.txt:"
      cat "$dek.txt"
      return 1
    }
  done
}
check "deken packages for Linux amd64, arm64 and i386 and Windows amd64: checksum, objects file, layout" dek_layout
check "the x86-64 deken package loads and sounds from a fresh Pd user folder" dek_sound

unmount
echo "package test: $(($(date +%s) - started)) s in the clean root"
echo "packages: $passed passed, $failed failed"
((failed == 0))
