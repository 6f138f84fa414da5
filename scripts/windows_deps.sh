#!/usr/bin/env bash
# Cross-builds the libraries and programs the Windows (mingw64) configuration
# needs from Debian's own source packages, with Debian's mingw-w64 compilers
# (the posix-thread ones: std::thread and std::mutex need them):
#   Pure Data (pd.com, pd.dll and m_pd.h: the Pd tests' host), serd, sord and
#   lilv (the LV2 tests' host), the LV2 headers and LV2's own bundles
#   (core.lv2, atom.lv2, ...), libsndfile with its FLAC,
#   Ogg Vorbis and Opus codecs (no MP3), Highway, GoogleTest, Google
#   Benchmark and CLI11, all as static libraries.
# They go into <cache>/<key>, where the key is a digest of the source
# packages' Debian versions, the compiler's version and this script, so they
# are rebuilt only when one of those changes; <cache>/current points at the
# build in use (cmake/toolchains/x86_64-w64-mingw32.cmake reads it;
# --print-prefix prints where it points). With --build-folder DIR, a build
# folder configured against another build of them (one that is gone) is
# removed, to be configured afresh.
#   <cache>  MOVRA_MINGW64_CACHE, default /var/cache/movra-mingw64 (it
#            outlives build/), or ~/.cache/movra-mingw64 for a user who
#            cannot write there
# A machine without deb-src entries gets them beside its own apt sources,
# same archive, for apt-get source. Needs the packages that
# scripts/setup.sh --test installs.
set -euo pipefail

jobs=${MOVRA_JOBS:-$(nproc)}
host=x86_64-w64-mingw32
sources=(puredata serd sord lilv lv2 libsndfile highway googletest benchmark cli11 libogg libvorbis
  flac opus)

if [[ -n ${MOVRA_MINGW64_CACHE:-} ]]; then
  cache=$MOVRA_MINGW64_CACHE
elif mkdir -p /var/cache/movra-mingw64 2>/dev/null && [[ -w /var/cache/movra-mingw64 ]]; then
  cache=/var/cache/movra-mingw64
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/movra-mingw64
fi
mkdir -p "$cache"
if [[ ${1:-} == --print-prefix ]]; then
  readlink -f "$cache/current" || true
  exit 0
fi
build_folder=""
if [[ ${1:-} == --build-folder ]]; then
  build_folder=$(realpath -m "${2:?--build-folder needs a folder}")
fi
# Run at the end: the build folder against the libraries now current.
check_build_folder() {
  local deps
  deps=$(readlink -f "$cache/current")
  if [[ -n $build_folder && -f $build_folder/CMakeCache.txt ]] &&
    ! grep -qxF "MOVRA_MINGW64_DEPS:PATH=$deps" "$build_folder/CMakeCache.txt"; then
    echo "windows_deps: $build_folder was configured against other libraries: removed"
    rm -rf "$build_folder"
  fi
}

sudo=""
(($(id -u) != 0)) && sudo="sudo"
apt=(apt-get -o DPkg::Lock::Timeout=600)

# deb-src entries: apt-get source needs them, and a fresh Debian machine has
# none. Each enabled deb entry of this release gets a deb-src twin in one
# file of our own; deb822 stanzas keep their other fields (Signed-By, ...).
have_deb_src() {
  grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -Eqs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}
add_deb_src() {
  local codename list=() stanzas=""
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    while IFS= read -r line; do list+=("$line"); done < <(
      sed -nE "s/^[[:space:]]*deb[[:space:]]+(.*[[:space:]]$codename([-/][a-z-]+)?[[:space:]].*)/deb-src \1/p" "$f")
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    stanzas+=$(awk -v codename="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
      $0 ~ /(^|\n)Types:[ \t]*([^\n]*[ \t])?deb([ \t]|\n|$)/ && $0 ~ ("(^|\n)Suites:[^\n]*" codename) &&
      $0 !~ /(^|\n)Enabled:[ \t]*no/ {
        sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f")
  done
  if ((${#list[@]} == 0)) && [[ -z $stanzas ]]; then
    echo "windows_deps: no apt source of this release ($codename) to add deb-src entries beside" >&2
    exit 1
  fi
  echo "windows_deps: adding deb-src entries beside the machine's apt sources"
  if ((${#list[@]})); then
    printf '%s\n' "${list[@]}" | $sudo tee /etc/apt/sources.list.d/movra-deb-src.list >/dev/null
  fi
  if [[ -n $stanzas ]]; then
    printf '%s\n' "$stanzas" | $sudo tee /etc/apt/sources.list.d/movra-deb-src.sources >/dev/null
  fi
  $sudo "${apt[@]}" update -qq
}
have_deb_src || add_deb_src

# The versions apt-get source would fetch now, from each .dsc name.
versions=()
for p in "${sources[@]}"; do
  dsc=$("${apt[@]}" source --print-uris "$p" 2>/dev/null | grep -o "[^/' ]*\.dsc'" | head -n 1 || true)
  if [[ -z $dsc ]]; then
    "${apt[@]}" update -qq
    dsc=$("${apt[@]}" source --print-uris "$p" | grep -o "[^/' ]*\.dsc'" | head -n 1)
  fi
  dsc=${dsc//%2b/+}
  versions+=("${dsc%.dsc\'}")
done
compiler=$($host-g++-posix --version | head -n 1)
key=$(printf '%s\n' "${versions[@]}" "$compiler" | cat - "$0" | sha256sum | cut -c 1-16)
prefix=$cache/$key

if [[ -f $prefix/.complete ]]; then
  ln -sfn "$key" "$cache/current"
  echo "windows_deps: up to date in $prefix"
  check_build_folder
  exit 0
fi

echo "windows_deps: building ${versions[*]} into $prefix"
start=$SECONDS
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
log=$work/build.log
trap 'echo "windows_deps: failed; the log is $log" >&2; tail -n 40 "$log" >&2' ERR
cd "$work"
# Run as root, apt downloads as its sandbox user, which must be able to write
# here.
chmod 755 "$work"
if [[ -z $sudo ]] && id _apt >/dev/null 2>&1; then
  chown _apt "$work"
fi
for v in "${versions[@]}"; do
  "${apt[@]}" source -qq --download-only "${v%%_*}=${v#*_}" >>"$log" 2>&1
done
for dsc in *.dsc; do
  dpkg-source -x --no-check "$dsc" >>"$log" 2>&1
done
srcdir() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n 1; }

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=""
CC=$host-gcc-posix
CXX=$host-g++-posix
cmake_args=(
  -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows
  -DCMAKE_SYSTEM_PROCESSOR=x86_64 -DCMAKE_C_COMPILER=$CC -DCMAKE_CXX_COMPILER=$CXX
  -DCMAKE_RC_COMPILER=$host-windres -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/$host"
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
)
cmake_build() { # <source dir> <cmake options...>
  local src=$1 bld
  shift
  bld=$src/build-mingw64
  cmake -S "$src" -B "$bld" "${cmake_args[@]}" "$@" >>"$log" 2>&1
  cmake --build "$bld" -j "$jobs" >>"$log" 2>&1
  cmake --install "$bld" >>"$log" 2>&1
}
upstream() { local v=${1#*_}; v=${v#*:}; echo "${v%-*}"; }
step() { echo "windows_deps: $1 ($((SECONDS - start)) s)"; }

step "headers: LV2 (and LV2's own bundles, for lilv), CLI11"
src=$(srcdir lv2)
for d in "$src"/lv2/*/; do
  name=$(basename "$d")
  mkdir -p "$prefix/include/lv2/$name" "$prefix/lib/lv2/$name.lv2"
  find "$d" -maxdepth 1 -name '*.h' -exec cp {} "$prefix/include/lv2/$name/" \;
  find "$d" -maxdepth 1 -name '*.ttl' -exec cp {} "$prefix/lib/lv2/$name.lv2/" \;
done
lv2_version=$(sed -n 's/^VERSION *= *.\([0-9.]*\).*/\1/p' "$src/wscript")
mkdir -p "$prefix/lib/pkgconfig"
printf 'prefix=%s\nincludedir=${prefix}/include\n\nName: LV2\nDescription: LV2 headers\nVersion: %s\nCflags: -I${includedir}\n' \
  "$prefix" "$lv2_version" >"$prefix/lib/pkgconfig/lv2.pc"
cmake_build "$(srcdir cli11)" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
  -DCLI11_BUILD_DOCS=OFF -DCLI11_PRECOMPILED=OFF

step "libsndfile with FLAC, Ogg Vorbis and Opus"
cmake_build "$(srcdir libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_build "$(srcdir libvorbis)" -DBUILD_TESTING=OFF
cmake_build "$(srcdir flac)" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF \
  -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
# Opus's CMake files are incomplete in its release archive; Debian builds
# it with autotools too. Its configure adds _FORTIFY_SOURCE whatever it is
# told, whose checked functions mingw-w64 keeps in a library of their own.
(
  cd "$(srcdir opus)"
  ./configure --host=$host CC="$CC" --prefix="$prefix" --disable-shared --enable-static \
    --disable-doc --disable-extra-programs --disable-stack-protector >>"$log" 2>&1
  sed -i 's/-D_FORTIFY_SOURCE=[0-9]//' Makefile
  make -j "$jobs" >>"$log" 2>&1
  make install >>"$log" 2>&1
)
# FLAC__NO_DLL: FLAC is linked statically, not imported from a DLL.
cmake_build "$(srcdir libsndfile)" -DCMAKE_C_FLAGS=-DFLAC__NO_DLL -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF \
  -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF \
  -DINSTALL_MANPAGES=OFF -DBUILD_REGTEST=OFF
# A static library: whoever links it needs its codecs too.
sndfile_libs=$(pkg-config --static --libs sndfile)
sed -i "s|^Libs: .*|Libs: $sndfile_libs|; s|^Requires.private: .*||" "$prefix/lib/pkgconfig/sndfile.pc"

step "Highway"
cmake_build "$(srcdir highway)" -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF \
  -DHWY_ENABLE_CONTRIB=OFF -DHWY_WARNINGS_ARE_ERRORS=OFF

step "GoogleTest"
cmake_build "$(srcdir googletest)" -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF

step "Google Benchmark"
# As Debian's rules: the version comes from the package, not from git.
cmake_build "$(srcdir benchmark)" -DGIT_VERSION="$(upstream "${versions[8]}")" \
  -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_INSTALL_DOCS=OFF

step "serd, sord"
cat >"$work/meson-cross.ini" <<EOF
[binaries]
c = '$CC'
cpp = '$CXX'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
for p in serd sord; do
  src=$(srcdir $p)
  meson setup "$src/build-mingw64" "$src" --cross-file "$work/meson-cross.ini" \
    --prefix "$prefix" --libdir lib --buildtype release --default-library static \
    -Ddocs=disabled -Dtests=disabled -Dtools=disabled >>"$log" 2>&1
  meson compile -C "$src/build-mingw64" -j "$jobs" >>"$log" 2>&1
  meson install -C "$src/build-mingw64" >>"$log" 2>&1
done

step "lilv (static; its plugin state is left out)"
# lilv's state functions need sratom, whose source the archive may not
# serve; the LV2 tests use none of them. lilv_config.h picks the Windows
# path separators (';', '\') from _WIN32.
src=$(srcdir lilv)
lilv_version=$(sed -n "s/^VERSION *= *'\([0-9.]*\)'.*/\1/p" "$src/wscript")
mkdir -p "$src/build-mingw64"
lilv_objects=()
for c in "$src"/src/*.c "$src"/src/zix/*.c; do
  [[ $(basename "$c") == state.c ]] && continue
  o=$src/build-mingw64/$(basename "$c" .c).o
  # shellcheck disable=SC2046
  $CC -std=c99 -O2 -DLILV_INTERNAL -DLILV_STATIC -DSERD_STATIC -DSORD_STATIC -DZIX_STATIC \
    -I"$src/include" -I"$src/src" $(pkg-config --cflags sord-0 serd-0 lv2) \
    -c "$c" -o "$o" >>"$log" 2>&1
  lilv_objects+=("$o")
done
$host-ar rcs "$prefix/lib/liblilv-0.a" "${lilv_objects[@]}"
mkdir -p "$prefix/include/lilv-0/lilv"
cp "$src"/include/lilv/*.h "$prefix/include/lilv-0/lilv/"
printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: Lilv\nDescription: LV2 host library (static, without plugin state)\nVersion: %s\nRequires: lv2 sord-0 serd-0\nLibs: -L${libdir} -llilv-0\nCflags: -I${includedir}/lilv-0 -DLILV_STATIC\n' \
  "$prefix" "$lilv_version" >"$prefix/lib/pkgconfig/lilv-0.pc"

step "Pure Data (pd.com, pd.dll; MMIO audio, no PortAudio, PortMidi or ASIO)"
src=$(srcdir puredata)
(
  cd "$src"
  mkdir -p m4/generated
  autoreconf --install --force >>"$log" 2>&1
  ./configure --host=$host CC=$CC CXX=$CXX --prefix="$prefix/pd" --disable-portaudio \
    --disable-portmidi --disable-asio --enable-mmio --disable-fftw --disable-locales \
    --without-wish >>"$log" 2>&1
  make -j "$jobs" >>"$log" 2>&1
  make install >>"$log" 2>&1
)
# pd.dll and the programs need the posix-thread runtime beside them.
pd_bin=$(dirname "$(find "$prefix/pd" -name pd.dll | head -n 1)")
cp "$(find /usr/lib/gcc/$host /usr/$host -name libwinpthread-1.dll | head -n 1)" "$pd_bin/"

printf '%s\n' "${versions[@]}" "$compiler" >"$prefix/versions.txt"
touch "$prefix/.complete"
ln -sfn "$key" "$cache/current"
rm -rf "$work"
# Builds for versions no longer served are of no more use.
find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name "$key" -exec rm -rf {} +
check_build_folder
step "done: $prefix"
