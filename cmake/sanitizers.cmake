# One setting picks the sanitizers; the compile and link flags follow from it.
#   MOVRA_SANITIZER  "address;undefined", "thread", or empty for none (clang)
#   MOVRA_FUZZ       also instrument for libFuzzer (the fuzz targets' build)
# Test folders read MOVRA_SANITIZER too: a program that is not instrumented
# (pd, scsynth, Ardour) cannot load a module that is.
set(MOVRA_SANITIZER "" CACHE STRING "Sanitizers to build with: address;undefined, thread, or empty")
option(MOVRA_FUZZ "Build the libFuzzer targets (clang, with MOVRA_SANITIZER address;undefined)" OFF)

if(MOVRA_SANITIZER)
  set(checks ${MOVRA_SANITIZER})
  if("undefined" IN_LIST checks)
    # Out-of-range float-to-int conversions are undefined too; every finding
    # stops the program.
    list(APPEND checks float-cast-overflow)
    set(recover -fno-sanitize-recover=all)
  endif()
  set(compile_checks ${checks})
  if(MOVRA_FUZZ)
    list(PREPEND compile_checks fuzzer-no-link)
  endif()
  list(JOIN compile_checks "," compile_checks)
  list(JOIN MOVRA_SANITIZER "," link_checks)
  add_compile_options(-fno-omit-frame-pointer -fsanitize=${compile_checks} ${recover})
  add_link_options(-fsanitize=${link_checks})
  message(STATUS "Sanitizers: ${MOVRA_SANITIZER}")
endif()
