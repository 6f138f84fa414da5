# Cross build for 64-bit Windows with Debian's mingw-w64 compilers, the
# posix-thread ones (std::thread and std::mutex need them). The libraries
# and programs the build and the tests need (libsndfile, Highway, GoogleTest,
# Google Benchmark, CLI11, the LV2 headers, lilv, Pure Data) are
# cross-built from Debian's source packages by scripts/windows_deps.sh into
# MOVRA_MINGW64_DEPS. Test programs run under wine, in a wine prefix of the
# build folder's own, with no display.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT MOVRA_MINGW64_DEPS)
  if(DEFINED ENV{MOVRA_MINGW64_CACHE})
    set(MOVRA_MINGW64_DEPS $ENV{MOVRA_MINGW64_CACHE}/current)
  elseif(EXISTS /var/cache/movra-mingw64/current)
    set(MOVRA_MINGW64_DEPS /var/cache/movra-mingw64/current)
  else()
    set(MOVRA_MINGW64_DEPS $ENV{HOME}/.cache/movra-mingw64/current)
  endif()
endif()
get_filename_component(MOVRA_MINGW64_DEPS "${MOVRA_MINGW64_DEPS}" REALPATH)
if(NOT EXISTS ${MOVRA_MINGW64_DEPS}/.complete)
  message(FATAL_ERROR "The Windows libraries are not built (looked in ${MOVRA_MINGW64_DEPS}): "
                      "run bash scripts/windows_deps.sh")
endif()
set(MOVRA_MINGW64_DEPS ${MOVRA_MINGW64_DEPS} CACHE PATH "The cross-built Windows dependencies")

set(CMAKE_FIND_ROOT_PATH ${MOVRA_MINGW64_DEPS} ${MOVRA_MINGW64_DEPS}/pd /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${MOVRA_MINGW64_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Tests run under wine: 64-bit only, no debugger on a crash, no sound
# driver (nothing is played; ALSA would only complain), no messages, a prefix
# in the build folder (created on first use).
find_program(MOVRA_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(MOVRA_WINE NAMES wine64 wine REQUIRED)
if(NOT DEFINED MOVRA_WINEPREFIX)
  set(MOVRA_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${MOVRA_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe,winealsa.drv=d
    DISPLAY= ${MOVRA_WINE})

# The Windows Pd built by scripts/windows_deps.sh, for the Pd tests.
set(MOVRA_TARGET_PD ${MOVRA_MINGW64_DEPS}/pd/bin/pd.com)
