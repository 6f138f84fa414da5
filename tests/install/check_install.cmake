# Run by the test InstalledPrefixRenders (see CMakeLists.txt): installs
# BUILD_DIR into a fresh prefix under the system's temporary folder, checks
# its files, and renders with the installed movra from a working folder of
# its own. Lists come joined with "|".
string(REPLACE "|" ";" expected "${EXPECTED}")
string(REPLACE "|" ";" test_voices "${TEST_VOICES}")
string(REPLACE "|" ";" emulator "${EMULATOR}")

set(tmp "$ENV{TMPDIR}")
if(NOT tmp)
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 12 tag)
set(prefix ${tmp}/movra_install_${tag})
set(work ${tmp}/movra_work_${tag})
file(MAKE_DIRECTORY ${work})

function(fail text)
  file(REMOVE_RECURSE ${prefix} ${work})
  message(FATAL_ERROR "${text}")
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  fail("cmake --install failed (${status}):\n${out}")
endif()

foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    fail("not installed: ${file}")
  endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(file IN LISTS installed)
  foreach(voice IN LISTS test_voices)
    string(TOLOWER "${file}" lower)
    if(lower MATCHES "(^|/)${voice}[~.-]")
      fail("a test voice is installed: ${file}")
    endif()
  endforeach()
endforeach()

# The same render by the built and the installed program, each from the
# working folder, the installed one without --path. Sun/NeXT files of float
# samples: their header holds no time, so equal samples give equal bytes (a
# WAV file's PEAK chunk holds the second it was written).
set(args render selvan~ --seconds 0.25 --format float --in 0=440 --in 1=1 --in 3=0.5 --in 4=1
         --in 5=220 --in 6=1 --in 9=300 --in 10=1)
execute_process(COMMAND ${emulator} ${BUILT_MOVRA} ${args} -o built.au WORKING_DIRECTORY ${work}
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("the built movra failed (${status}): ${err}")
endif()
execute_process(COMMAND ${emulator} ${prefix}/${INSTALLED_MOVRA} ${args} -o installed.au
                WORKING_DIRECTORY ${work} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("the installed movra failed (${status}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/built.au ${work}/installed.au
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  fail("the installed movra rendered other samples than the built one")
endif()

# The installed program looks in the prefix only: the folders its error
# names for a class it cannot find are none of the build's.
execute_process(COMMAND ${emulator} ${prefix}/bin/movra render nosuch~ --samples 1 -o none.wav
                WORKING_DIRECTORY ${work} RESULT_VARIABLE status ERROR_VARIABLE err)
string(FIND "${err}" "${BUILD_DIR}" build_at)
string(FIND "${err}" "${prefix}" prefix_at)
if(status EQUAL 0 OR NOT build_at EQUAL -1 OR prefix_at EQUAL -1)
  fail("the installed movra searched outside its prefix (${status}): ${err}")
endif()

file(REMOVE_RECURSE ${prefix} ${work})
message(STATUS "installed into ${prefix}: ${expected}")
