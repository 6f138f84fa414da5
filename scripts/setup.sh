#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
#   scripts/setup.sh          what building and the demo need
#   scripts/setup.sh --test   that, plus what the test configurations need
#   scripts/setup.sh --web    that, plus what the web page's build needs
#   scripts/setup.sh --package  that, plus what scripts/package.sh needs
#                             (--test includes it: the tests build the packages)
set -euo pipefail
mode=${1:-}

packages=(
  cmake ninja-build g++ pkg-config   # build
  libhwy-dev                         # Google Highway: the voices' lanes and dispatch
  libgtest-dev                       # unit tests (GoogleTest)
  libbenchmark-dev                   # benchmarks (Google Benchmark)
  libcli11-dev                       # the movra command line
  libsndfile1-dev                    # audio files
  sox gnuplot-nox                    # demo spectrograms, envelope picture
  puredata-dev                       # the Pure Data externals (m_pd.h)
)
# The web page: emscripten builds the module; node serves the page and runs
# the web tests, which drive chromium. node and npm come from Debian where
# no other install provides the commands.
if [[ "$mode" == "--test" || "$mode" == "--web" ]]; then
  packages+=(emscripten)
  command -v node >/dev/null || packages+=(nodejs)
fi
if [[ "$mode" == "--test" || "$mode" == "--package" ]]; then
  packages+=(
    supercollider-dev lv2-dev        # the SuperCollider plug-ins and the LV2 bundle
    debhelper lintian                # the Debian packages and their check
  )
fi
if [[ "$mode" == "--test" ]]; then
  packages+=(mmdebstrap)             # the clean Debian root the packages are tested in
  command -v npm >/dev/null || packages+=(npm)
  packages+=(
    chromium                         # the web page's tests (headless, driven by puppeteer-core)
    clang libclang-rt-14-dev         # sanitizers and libFuzzer
    liblilv-dev                      # the LV2 tests' lilv host
    puredata-core                    # the Pure Data tests (the pd program)
    supercollider-server             # scsynth, for the SuperCollider tests
    supercollider-language           # sclang, which compiles the class files in a test
    lilv-utils sordi serdi ardour    # LV2: lv2bench, validation, the headless DAW test
    qemu-user-static                 # the voices' forms on older x86 processor models
  )
fi
if [[ "$mode" == "--test" || "$mode" == "--package" ]]; then
  # The Windows build (preset mingw64, and its deken package): the
  # posix-thread mingw-w64 compilers, wine to run its programs, and what
  # scripts/windows_deps.sh needs to build the Windows libraries and Pd from
  # Debian's sources.
  packages+=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64
    dpkg-dev make autoconf automake libtool meson
  )
  # The cross builds (presets aarch64 and i386): compilers, qemu-user for the
  # aarch64 tests, and each target's libraries through multiarch, among them
  # those its pd needs (the pd itself is unpacked below).
  cross_archs=(arm64 i386)
  packages+=(g++-aarch64-linux-gnu g++-i686-linux-gnu)
  for arch in "${cross_archs[@]}"; do
    packages+=(
      "libc6:$arch" "libgtest-dev:$arch" "libbenchmark-dev:$arch" "libsndfile1-dev:$arch"
      "libhwy-dev:$arch" "libasound2:$arch" "libjack-jackd2-0:$arch" "libportaudio2:$arch"
    )
  done
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
sudo=""
if (($(id -u) != 0)); then
  if ((${#missing[@]})) && ! command -v sudo >/dev/null; then
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: installing them needs root: run this as root, or install sudo" >&2
    exit 1
  fi
  sudo="sudo"
fi
# Other installs may hold the package lock; wait for it rather than fail.
apt=(apt-get -o DPkg::Lock::Timeout=600)
if ((${#missing[@]})); then
  log=$(mktemp)
  echo "setup: installing ${missing[*]} (apt's output goes to $log)"
  for arch in "${cross_archs[@]:-}"; do
    if [[ -n $arch ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      $sudo dpkg --add-architecture "$arch"
    fi
  done
  # apt's and dpkg's progress goes to the log, shown only when a step fails.
  if ! $sudo "${apt[@]}" update -qq >"$log" 2>&1 ||
    ! $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq \
      --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "setup: installing the packages failed; apt's whole output is in $log" >&2
    exit 1
  fi
  rm -f "$log"
  echo "setup: installed"
fi

# Each cross target's pd, for the bridge tests. puredata-core cannot be
# installed for a second architecture beside the host's (it is not
# multi-arch), so its package is unpacked into /opt/movra-pd/<arch>; the
# toolchain files point the tests there.
for arch in "${cross_archs[@]:-}"; do
  [[ -z $arch ]] && continue
  root=/opt/movra-pd/$arch
  [[ -x $root/usr/lib/puredata/bin/pd ]] && continue
  echo "setup: unpacking puredata-core:$arch into $root"
  tmp=$(mktemp -d)
  chmod 755 "$tmp"
  id _apt >/dev/null 2>&1 && $sudo chown _apt "$tmp"
  (cd "$tmp" && $sudo "${apt[@]}" download -qq "puredata-core:$arch")
  $sudo mkdir -p "$root"
  $sudo dpkg-deb -x "$tmp"/puredata-core_*_"$arch".deb "$root"
  $sudo rm -rf "$tmp"
done
