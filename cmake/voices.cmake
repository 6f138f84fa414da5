# The voices and their lists. A voice is one folder, <folder>/<voice>/, with
# its processor library <voice>_dsp, its voice table (voice.h: the type
# <voice>::Voice) and one movra_add_voice call; a list of voices is what
# every bridge builds its targets from, in a loop. The web build (emscripten)
# makes its lists the same way; there a voice has no bundle.

# movra_voice_list(<list> FOLDER <folder> OUTPUT_DIRECTORY <dir> [INSTALL]
#                  VOICES <voice>...)
# Adds each voice's folder <folder>/<voice> and makes the INTERFACE target
# <list>: it links every voice's processor library and gives its users the
# header movra_voices.h, written here from the list (cmake/movra_voices.h.in:
# the voices' tables, an X-macro and a type list, in the list's order). Its
# properties tell the bridges what to build: MOVRA_VOICES (the voices),
# MOVRA_OUTPUT_DIRECTORY (the built files go to <dir>/bundles, <dir>/pd,
# <dir>/sc and <dir>/lv2) and MOVRA_INSTALL (whether they are installed).
# <list>_bundles builds the voices' bundles (none under emscripten).
function(movra_voice_list list)
  cmake_parse_arguments(ARG "INSTALL" "FOLDER;OUTPUT_DIRECTORY" "VOICES" ${ARGN})
  add_library(${list} INTERFACE)
  set_target_properties(${list} PROPERTIES
    MOVRA_VOICES "${ARG_VOICES}"
    MOVRA_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}"
    MOVRA_INSTALL "${ARG_INSTALL}")
  set_property(GLOBAL APPEND PROPERTY MOVRA_VOICE_LISTS ${list})

  set(MOVRA_VOICE_LIST ${list})
  add_custom_target(${list}_bundles)
  set(includes "")
  set(voices "")
  set(types "")
  set(checks "")
  foreach(voice IN LISTS ARG_VOICES)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/${voice}
                     ${CMAKE_BINARY_DIR}/${ARG_FOLDER}/${voice})
    set(header "")
    if(TARGET ${voice}_dsp)
      get_target_property(header ${voice}_dsp MOVRA_VOICE_HEADER)
    endif()
    if(NOT header)
      message(FATAL_ERROR "${ARG_FOLDER}/${voice}: no movra_add_voice(${voice} ...)")
    endif()
    if(TARGET ${voice}_bundle)
      add_dependencies(${list}_bundles ${voice}_bundle)
    endif()
    target_link_libraries(${list} INTERFACE ${voice}_dsp)
    string(APPEND includes "#include \"${header}\"\n")
    string(APPEND voices " X(${voice})")
    list(APPEND types ${voice}::Voice)
    string(APPEND checks "static_assert(movra::namedAfter(${voice}::Voice::kTable, \"${voice}\"),\n"
                         "              \"${header}: the table's names are not ${voice}'s\");\n")
  endforeach()
  list(JOIN types ", " types)
  set(MOVRA_VOICE_LIST_NAME ${list})
  set(MOVRA_VOICE_INCLUDES "${includes}")
  set(MOVRA_VOICE_XMACRO "${voices}")
  set(MOVRA_VOICE_TYPES "${types}")
  set(MOVRA_VOICE_CHECKS "${checks}")
  set(dir ${CMAKE_BINARY_DIR}/voice_lists/${list})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/movra_voices.h.in ${dir}/movra_voices.h @ONLY)
  target_include_directories(${list} INTERFACE ${dir})
endfunction()

# movra_voice_lists(<var>): the voice lists made so far, in order.
function(movra_voice_lists var)
  get_property(lists GLOBAL PROPERTY MOVRA_VOICE_LISTS)
  set(${var} "${lists}" PARENT_SCOPE)
endfunction()

# movra_voice_list_facts(<list> <voices var> <output directory var> <install var>)
function(movra_voice_list_facts list voices_var dir_var install_var)
  get_target_property(voices ${list} MOVRA_VOICES)
  get_target_property(dir ${list} MOVRA_OUTPUT_DIRECTORY)
  get_target_property(install ${list} MOVRA_INSTALL)
  set(${voices_var} "${voices}" PARENT_SCOPE)
  set(${dir_var} "${dir}" PARENT_SCOPE)
  set(${install_var} "${install}" PARENT_SCOPE)
endfunction()

# movra_add_voice(<voice> BINDING <source> [PD_HELP <patch>] [SC_HELP <file>]
#                 [LV2_PLUGIN <source>])
# Called from the voice's folder, which movra_voice_list adds, once its
# processor library <voice>_dsp exists; the folder holds the voice table,
# voice.h. Builds the voice's bundle <voice>~.mxo (target <voice>_bundle)
# from the binding, installed with movra where the list is installed (not
# under emscripten, where no host loads bundles), and
# records on <voice>_dsp what the bridges build from:
# MOVRA_VOICE_HEADER (voice.h from the repository's root), MOVRA_VOICE_LIST,
# and as absolute paths MOVRA_BINDING and, where given, MOVRA_PD_HELP (copied
# beside the Pd external as <voice>~-help.pd), MOVRA_SC_HELP (the
# SuperCollider help file) and MOVRA_LV2_PLUGIN (the voice's own LV2 plugin,
# which its table declares as Voice::Lv2Plugin, in place of the generic
# control plugin).
function(movra_add_voice voice)
  cmake_parse_arguments(ARG "" "BINDING;PD_HELP;SC_HELP;LV2_PLUGIN" "" ${ARGN})
  set(processor ${voice}_dsp)
  if(NOT TARGET ${processor} OR NOT ARG_BINDING)
    message(FATAL_ERROR "movra_add_voice(${voice}): needs the target ${processor} and a BINDING")
  endif()
  if(NOT MOVRA_VOICE_LIST OR NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/voice.h)
    message(FATAL_ERROR "movra_add_voice(${voice}): a voice is added by movra_voice_list and "
                        "declares its table in voice.h")
  endif()
  file(RELATIVE_PATH header ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/voice.h)
  set_target_properties(${processor} PROPERTIES
    MOVRA_VOICE_HEADER ${header}
    MOVRA_VOICE_LIST ${MOVRA_VOICE_LIST})
  foreach(key BINDING PD_HELP SC_HELP LV2_PLUGIN)
    if(ARG_${key})
      get_filename_component(path "${ARG_${key}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      set_property(TARGET ${processor} PROPERTY MOVRA_${key} "${path}")
    endif()
  endforeach()
  if(EMSCRIPTEN)
    return()
  endif()
  get_target_property(binding ${processor} MOVRA_BINDING)
  get_target_property(dir ${MOVRA_VOICE_LIST} MOVRA_OUTPUT_DIRECTORY)
  movra_add_bundle(${voice}~ ${processor} ${binding} OUTPUT_DIRECTORY ${dir}/bundles)
  get_target_property(install ${MOVRA_VOICE_LIST} MOVRA_INSTALL)
  if(install)
    install(TARGETS ${voice}_bundle LIBRARY DESTINATION ${MOVRA_INSTALL_BUNDLE_DIR} COMPONENT movra)
  endif()
endfunction()

# movra_voice_file(<var> <voice> <key>): the file movra_add_voice recorded
# for <voice> under <key> (BINDING, PD_HELP, SC_HELP, LV2_PLUGIN), or empty.
function(movra_voice_file var voice key)
  get_target_property(path ${voice}_dsp MOVRA_${key})
  if(NOT path)
    set(path "")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()
