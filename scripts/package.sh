#!/usr/bin/env bash
# Builds every package into build/packages/ (docs/packaging.md):
#   movra_V_ARCH.deb, pd-movra_V_ARCH.deb, movra-lv2_V_ARCH.deb,
#   movra-supercollider_V_ARCH.deb   from debian/ with dpkg-buildpackage,
#                                    checked with lintian (lintian.txt)
#   movra[vV](OS-CPU-32).dek         deken packages of the Pd externals for
#   + .dek.sha256, .dek.txt          Linux amd64, arm64 and i386, from the
#                                    default, aarch64 and i386 builds, and
#                                    Windows amd64, from the mingw64 build
# V is the one version, from project(movra VERSION ...) in CMakeLists.txt.
# MOVRA_PACKAGES=deb or =dek builds only one kind.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/setup.sh --package
jobs=${MOVRA_JOBS:-$(nproc)}
kinds=${MOVRA_PACKAGES:-deb dek}

version=$(sed -n 's/^project(movra VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [[ -z $version ]]; then
  echo "package: no version in CMakeLists.txt's project()" >&2
  exit 1
fi
if ! grep -qx "## $version" CHANGELOG.md; then
  echo "package: CHANGELOG.md has no entry '## $version'" >&2
  exit 1
fi
# Dates and timestamps from the last commit, so that the same tree gives
# the same packages.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

out=build/packages
mkdir -p "$out"

# The Debian packages, built in a copy of the tracked files (dpkg-buildpackage
# writes its results beside the source folder), with debian/changelog written
# from the version and CHANGELOG.md's entry for it.
build_debs() {
  local work=$out/work src=$out/work/movra-$version
  rm -rf "$work" "$out"/*.deb "$out"/lintian.txt
  mkdir -p "$src"
  git ls-files -z | while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$src"
  python3 scripts/debian_changelog.py "$version" "$(sed -n 's/^Maintainer: //p' debian/control)" \
    "$(date -R -u -d "@$SOURCE_DATE_EPOCH")" <CHANGELOG.md >"$src/debian/changelog"
  echo "== Debian packages $version"
  (cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs noautodbgsym" dpkg-buildpackage -b -us -uc) \
    >"$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    echo "package: dpkg-buildpackage failed; its whole output is in $work/build.log" >&2
    exit 1
  }
  mv "$work"/*.deb "$out"/
  local changes
  changes=$(ls "$work"/movra_"$version"_*.changes)
  # lintian reads the .changes with the packages it names.
  cp "$out"/*.deb "$work"/ 2>/dev/null || true
  local status=0
  lintian --fail-on error --info "$changes" >"$out/lintian.txt" 2>&1 || status=$?
  cat "$out/lintian.txt"
  if ((status != 0)); then
    echo "package: lintian reports errors (build/packages/lintian.txt)" >&2
    exit 1
  fi
  ls "$out"/*.deb
}

# The deken packages: the externals, help patches and README of each build.
build_deks() {
  local preset dir cpu os
  rm -f "$out"/*.dek "$out"/*.dek.*
  for spec in default:build/pd:amd64:Linux aarch64:build/aarch64/pd:arm64:Linux \
    i386:build/i386/pd:i386:Linux mingw64:build/mingw64/pd:amd64:Windows; do
    IFS=: read -r preset dir cpu os <<<"$spec"
    echo "== deken package $version $os-$cpu (preset $preset)"
    # The Windows build's libraries and Pd, from Debian's sources.
    [[ $preset == mingw64 ]] && MOVRA_JOBS=$jobs bash scripts/windows_deps.sh --build-folder build/mingw64
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs" --target movra_voices_pd >/dev/null
    python3 scripts/deken_package.py --version "$version" --cpu "$cpu" --os "$os" \
      --readme bridges/pd/deken/README.txt --output "$out" "$dir"
  done
}

for kind in $kinds; do
  case $kind in
    deb) build_debs ;;
    dek) build_deks ;;
    *)
      echo "package: unknown kind '$kind' (deb, dek)" >&2
      exit 1
      ;;
  esac
done
