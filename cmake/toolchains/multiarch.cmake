# Shared by the cross toolchains: Debian multiarch keeps the target's
# libraries in /usr/lib/<triplet> beside the host's and shares /usr/include,
# so there is no separate sysroot. Programs (code generators, nm, qemu) are
# the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
