#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
#   scripts/setup.sh          what building and the demo need
#   scripts/setup.sh --test   that, plus what the test configurations need
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config   # build
  libhwy-dev                         # Google Highway: the voices' lanes and dispatch
  googletest libgtest-dev            # unit tests (GoogleTest)
  libbenchmark-dev                   # benchmarks (Google Benchmark)
  libcli11-dev                       # the movra command line
  libsndfile1-dev                    # audio files
  sox gnuplot-nox                    # demo spectrograms, envelope picture
  puredata-dev                       # the Pure Data externals (m_pd.h)
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    clang libclang-rt-14-dev         # sanitizers and libFuzzer
    supercollider-dev                # SuperCollider plug-in headers
    lv2-dev liblilv-dev              # the LV2 plugins and their lilv test host
    puredata-core                    # the Pure Data tests (the pd program)
    supercollider-server             # scsynth, for the SuperCollider tests
    supercollider-language           # sclang, which compiles the class files in a test
    lilv-utils sordi serdi ardour    # LV2: lv2bench, validation, the headless DAW test
    qemu-user-static                 # the voices' forms on older x86 processor models
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
