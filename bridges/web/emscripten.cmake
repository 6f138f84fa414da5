# The web build under emscripten: the voices' sources compiled to
# WebAssembly with SIMD128, Highway's headers in static dispatch (the one
# target the compile flags give, HWY_WASM), and the web module, page and
# tests. Included by the top CMakeLists.txt in place of the other hosts.
option(MOVRA_BUILD_TESTS "Build the test suite" ON)

# Debian's Highway headers, seen without the rest of the system's include
# folder (glibc's headers would shadow emscripten's own): a folder of the
# build tree holds a link to them.
find_path(MOVRA_HWY_HEADERS hwy/highway.h PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT MOVRA_HWY_HEADERS)
  message(FATAL_ERROR "Highway's headers (hwy/highway.h) not found: install libhwy-dev")
endif()
set(hwy_link "${CMAKE_BINARY_DIR}/highway-headers/hwy")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/highway-headers")
file(CREATE_LINK "${MOVRA_HWY_HEADERS}/hwy" "${hwy_link}" SYMBOLIC)
add_library(hwy::hwy INTERFACE IMPORTED)
target_include_directories(hwy::hwy SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/highway-headers")
target_compile_definitions(hwy::hwy INTERFACE HWY_COMPILE_ONLY_STATIC=1)

# Every source gets SIMD128; the exact-arithmetic flags come from the top
# CMakeLists.txt (no contraction, no fast math).
add_compile_options(-msimd128)

# No definitions besides those above: the one static target is listed.
function(movra_highway_definitions out)
  set(${out} "" PARENT_SCOPE)
endfunction()

# The voice lists as in every build (a voice has no bundle here): the
# module of each list is built from its movra_voices.h, the test voices'
# into test_voices/.
include(cmake/voices.cmake)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_subdirectory(contracts)
movra_voice_list(movra_voices FOLDER voices OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                 VOICES ${MOVRA_VOICES})
if(MOVRA_BUILD_TESTS)
  movra_voice_list(movra_test_voices FOLDER tests/voices
                   OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test_voices VOICES ${MOVRA_TEST_VOICES})
endif()
add_subdirectory(bridges/web)
if(MOVRA_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()
