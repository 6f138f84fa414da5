# What every Windows target shares. The compiler's runtime (libstdc++,
# libgcc, winpthread) is linked into each program and DLL, so they run
# without the compiler's DLLs beside them, and no two products depend on one
# copy of it. A target with the property MOVRA_SHARED_RUNTIME (the test
# bundles whose allocations are hooked) links the runtime's DLLs instead.
add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:MOVRA_SHARED_RUNTIME>>>:-static>")

# mingw-w64's math.h names M_PI and the other constants under strict ISO
# C++ only when asked, as Windows compilers do.
add_compile_definitions(_USE_MATH_DEFINES)
