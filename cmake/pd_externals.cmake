# movra_add_pd_external(<name> <processor target> <binding source>
#                       [OUTPUT_DIRECTORY <dir>] [HELP <patch>])
# Builds <dir>/<name>.pd_linux (.dll on Windows; default dir: ${CMAKE_BINARY_DIR}/pd) with the
# entry <name without ~>_tilde_setup, from the glue compiled for Pd
# (movra_glue_pd) and the bridge (movra_pd_bridge, which carries the entry
# source and the version script), both from bridges/pd. The target is
# <name without ~>_pd. HELP copies the patch beside the external as
# <name>-help.pd, where Pd's Help menu looks for it.

# The file name extension Pd loads on this system.
if(WIN32)
  set(MOVRA_PD_EXTENSION .dll)
else()
  set(MOVRA_PD_EXTENSION .pd_linux)
endif()

function(movra_add_pd_external name processor binding)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY;HELP" "" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pd)
  endif()
  string(REPLACE "~" "" base ${name})
  set(target ${base}_pd)
  add_library(${target} MODULE ${binding})
  target_link_libraries(${target} PRIVATE movra_glue_pd movra_pd_bridge ${processor} registry
                                          contracts)
  target_compile_definitions(${target} PRIVATE MOVRA_PD_SETUP=${base}_tilde_setup)
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX "${MOVRA_PD_EXTENSION}"
    OUTPUT_NAME "${name}"
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  if(ARG_HELP)
    configure_file(${ARG_HELP} ${ARG_OUTPUT_DIRECTORY}/${name}-help.pd COPYONLY)
  endif()
endfunction()
