# Cross build for 32-bit x86 Linux with Debian's cross compiler and the
# target's libraries installed through multiarch (libfoo-dev:i386). The
# arithmetic is SSE2's: x87 keeps excess precision and cannot give the
# voices' single-precision results (the top-level build stops on an x87
# configuration). 64-bit file offsets, as on every other target: renders can
# pass 2 GiB, and directory reads on 64-bit file systems fail without them.
# The tests run natively: an x86-64 kernel runs i386 programs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64")

set(MOVRA_TARGET_PD /opt/movra-pd/i386/usr/lib/puredata/bin/pd)

include(${CMAKE_CURRENT_LIST_DIR}/multiarch.cmake)
