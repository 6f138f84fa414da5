# Cross build for 64-bit ARM Linux with Debian's cross compiler and the
# target's libraries installed through multiarch (libfoo-dev:arm64). Test
# programs run under qemu-user; the loader comes from libc6:arm64, so qemu
# needs no -L (with -L, forked children of a test hang).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

find_program(MOVRA_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MOVRA_QEMU_AARCH64})

# The Pd of this architecture, unpacked beside the host's by scripts/setup.sh.
set(MOVRA_TARGET_PD /opt/movra-pd/arm64/usr/lib/puredata/bin/pd)

include(${CMAKE_CURRENT_LIST_DIR}/multiarch.cmake)
