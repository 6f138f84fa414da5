# movra_add_voice(<voice> BINDING <source> [PD_HELP <patch>] [SC_CLASS <file>]
#                 [SC_HELP <file>])
# Called from voices/<voice>/ once its processor library <voice>_dsp exists.
# Builds the voice's bundle <voice>~.mxo (target <voice>_bundle) from the
# binding, and records on <voice>_dsp what the bridges build from, as
# absolute paths: MOVRA_BINDING, and where given MOVRA_PD_HELP (copied beside
# the Pd external as <voice>~-help.pd), MOVRA_SC_CLASS and MOVRA_SC_HELP
# (the SuperCollider class file and its .schelp help file).
function(movra_add_voice voice)
  cmake_parse_arguments(ARG "" "BINDING;PD_HELP;SC_CLASS;SC_HELP" "" ${ARGN})
  set(processor ${voice}_dsp)
  if(NOT TARGET ${processor} OR NOT ARG_BINDING)
    message(FATAL_ERROR "movra_add_voice(${voice}): needs the target ${processor} and a BINDING")
  endif()
  foreach(key BINDING PD_HELP SC_CLASS SC_HELP)
    if(ARG_${key})
      get_filename_component(path "${ARG_${key}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      set_property(TARGET ${processor} PROPERTY MOVRA_${key} "${path}")
    endif()
  endforeach()
  get_target_property(binding ${processor} MOVRA_BINDING)
  movra_add_bundle(${voice}~ ${processor} ${binding})
endfunction()

# movra_voice_file(<var> <voice> <key>): the file movra_add_voice recorded
# for <voice> under <key> (BINDING, PD_HELP, SC_CLASS, SC_HELP), or empty.
function(movra_voice_file var voice key)
  get_target_property(path ${voice}_dsp MOVRA_${key})
  if(NOT path)
    set(path "")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()
