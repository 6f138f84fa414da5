#!/usr/bin/env bash
# Packs the Windows build (preset mingw64) into release archives in
# <build>/release:
#   movra-<version>-windows-x86_64.zip        movra/bin/movra.exe, its host DLL and
#                                              movra/bundles/ (movra finds them beside bin/)
#   movra.lv2-<version>-windows-x86_64.zip    the LV2 bundle: its DLL and Turtle
#   movra[v<version>](Windows-amd64-32).dek    the Pd externals and their help patches,
#                                              the deken package scripts/package.sh makes
#                                              (with its .sha256 and .txt)
# Usage: scripts/windows_release.sh [build folder, default build/mingw64]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(readlink -f "${1:-build/mingw64}")
[[ -f $build/bin/movra.exe ]] || { echo "windows_release: no $build/bin/movra.exe (build the mingw64 preset)" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
out=$build/release
stage=$out/stage
rm -rf "$out"
mkdir -p "$stage/movra/bin" "$stage/movra/bundles" "$stage/lv2"

zip_of() { # <archive> <folder in stage>: the folder, archived with its name
  (cd "$stage/$(dirname "$2")" && cmake -E tar cf "$1" --format=zip "$(basename "$2")")
}

cp "$build/bin/movra.exe" "$build/bin/libmovra_host.dll" "$stage/movra/bin/"
cp "$build"/bundles/*.mxo "$stage/movra/bundles/"
zip_of "$out/movra-$version-windows-x86_64.zip" movra

if [[ -d $build/lv2/movra.lv2 ]]; then
  cp -r "$build/lv2/movra.lv2" "$stage/lv2/"
  zip_of "$out/movra.lv2-$version-windows-x86_64.zip" lv2/movra.lv2
fi

python3 scripts/deken_package.py --version "$version" --cpu amd64 --os Windows \
  --readme bridges/pd/deken/README.txt --output "$out" "$build/pd" >/dev/null

rm -rf "$stage"
ls -1 "$out"
