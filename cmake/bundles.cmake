# movra_add_bundle(<name> <processor target> <binding source>
#                  [OUTPUT_DIRECTORY <dir>] [TARGET <target>] [ALLOCATION_HOOKS])
# Builds the single-file bundle <dir>/<name>.mxo (default dir:
# ${MOVRA_BUNDLE_DIR}) from the host glue (movra_glue), the binding and the
# processor library. Only main is exported (movra_glue carries the export
# rule); the host operations stay undefined for the loading program, except
# on Windows, where the bundle links against the host DLL.
# The target is <name> without "~" plus "_bundle" unless TARGET names it.
# ALLOCATION_HOOKS routes the bundle's allocations through the embedded host
# (movra_allocation_hooks; tests only).
function(movra_add_bundle name processor binding)
  cmake_parse_arguments(ARG "ALLOCATION_HOOKS" "OUTPUT_DIRECTORY;TARGET" "" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${MOVRA_BUNDLE_DIR})
  endif()
  set(target ${ARG_TARGET})
  if(NOT target)
    string(REPLACE "~" "" target ${name})
    set(target ${target}_bundle)
  endif()
  add_library(${target} MODULE ${binding})
  target_link_libraries(${target} PRIVATE movra_glue ${processor} registry contracts)
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  if(WIN32)
    # A DLL leaves nothing undefined: the host operations come from the host
    # DLL's import library.
    target_link_libraries(${target} PRIVATE movra_host)
  endif()
  if(ARG_ALLOCATION_HOOKS)
    target_link_libraries(${target} PRIVATE movra_allocation_hooks)
    set_target_properties(${target} PROPERTIES MOVRA_SHARED_RUNTIME ON)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ""
    OUTPUT_NAME "${name}.mxo"
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
endfunction()
