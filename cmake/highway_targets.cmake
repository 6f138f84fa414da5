# The set of instruction sets the voices ask Highway for.
#
# Highway compiles each lane function once per target of its dynamic list,
# and requires the compiler's baseline (the best target the compile flags
# already allow, used for static dispatch) to be one of them. Debian's
# Highway 1.0.3 puts AVX3_DL in that list only on request: its check for
# "AVX3_DL is in the baseline" tests a macro that is never defined. So a
# build whose flags reach AVX3_DL (-march=native on Sapphire Rapids, Zen 5
# and other processors with AVX-512 VNNI, VBMI2, BITALG, ...) stops in
# hwy/detect_targets.h. Exactly then, the voices ask for AVX3_DL too: the
# baseline is compiled and chosen, as for any other processor.
#
# movra_highway_definitions(<out-var> [<compile flag>...]): the compile
# definitions the voices' sources need under the build's flags plus the
# given ones (none where Highway's own list holds the baseline).
include(CheckCXXSourceCompiles)
find_package(hwy REQUIRED)

function(movra_highway_definitions out)
  string(MD5 key "${CMAKE_CXX_COMPILER};${CMAKE_CXX_FLAGS};${ARGN}")
  string(JOIN " " CMAKE_REQUIRED_FLAGS ${ARGN})
  get_target_property(CMAKE_REQUIRED_INCLUDES hwy::hwy INTERFACE_INCLUDE_DIRECTORIES)
  set(CMAKE_REQUIRED_QUIET ON)
  set(probe "#include <hwy/highway.h>\nint main() { return 0; }\n")
  check_cxx_source_compiles("${probe}" MOVRA_HWY_BASELINE_LISTED_${key})
  if(MOVRA_HWY_BASELINE_LISTED_${key})
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(CMAKE_REQUIRED_DEFINITIONS -DHWY_WANT_AVX3_DL)
  check_cxx_source_compiles("${probe}" MOVRA_HWY_BASELINE_WITH_AVX3_DL_${key})
  if(NOT MOVRA_HWY_BASELINE_WITH_AVX3_DL_${key})
    message(FATAL_ERROR
      "Highway cannot compile under these flags (${CMAKE_CXX_FLAGS} ${ARGN}), even with "
      "HWY_WANT_AVX3_DL: the compiler's baseline is an instruction set this Highway does not "
      "list. Build with a lower -march, or a newer Highway.")
  endif()
  set(${out} HWY_WANT_AVX3_DL PARENT_SCOPE)
endfunction()
