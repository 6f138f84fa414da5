# The bundle folders are named <name>~.mxo. CMake shell-quotes an object's
# depfile path when it holds a "~", and Ninja reads that path literally, so
# it never found the depfile of such a source and recorded no header it
# includes: editing a header left those objects stale. A source under such a
# folder is therefore compiled through a one-line unit in the build tree,
# whose object path has no "~"; the depfile still lists the real source and
# every header it reaches.
#
# movra_tilde_free(<out-var> <source>...): the sources, each one whose path
# holds a "~" replaced by its unit.
function(movra_tilde_free out)
  set(result)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(path MATCHES "~")
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
      string(REPLACE "~" "_tilde" relative "${relative}")
      set(unit "${PROJECT_BINARY_DIR}/tilde_free/${relative}")
      file(CONFIGURE OUTPUT "${unit}" CONTENT "#include \"${path}\"\n" @ONLY)
      list(APPEND result "${unit}")
    else()
      list(APPEND result "${source}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
