# The functions the test folders (tests/*/) build their programs with.

# movra_target_command(<var> <name> <program> [args...]): how a test starts
# <program> (a path or generator expression), a program built for the
# target. CTest runs the test programs themselves through a cross build's
# emulator; a program that a test starts gets a script in the build folder
# that runs it through the same emulator, with the given arguments first.
# Natively and without arguments it is the program itself.
# On Windows the tests run under the emulator already and start the
# program itself (Windows has no scripts of this kind), without arguments.
function(movra_target_command var name program)
  if(WIN32)
    if(ARGN)
      message(FATAL_ERROR "movra_target_command(${name}): no arguments on Windows")
    endif()
    set(${var} "${program}" PARENT_SCOPE)
    return()
  endif()
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT ARGN)
    set(${var} "${program}" PARENT_SCOPE)
    return()
  endif()
  set(words ${CMAKE_CROSSCOMPILING_EMULATOR} ${program} ${ARGN})
  list(JOIN words "' '" quoted)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/run-${name})
  file(GENERATE OUTPUT ${script} CONTENT "#!/bin/sh\nexec '${quoted}' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  set(${var} ${script} PARENT_SCOPE)
endfunction()

# movra_add_test(name sources... LIBS libs... [PROPERTIES ctest properties...]):
# one test binary, its cases registered with CTest one by one.
function(movra_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LIBS})
  if(ARG_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
