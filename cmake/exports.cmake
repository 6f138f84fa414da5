# movra_export_only(<target> <PRIVATE|INTERFACE> <version script>): the
# loadable file <target> builds (or, INTERFACE, every file that links it)
# exports only its entry points. The static libraries linked in are not
# built hidden, so on ELF the version script makes everything but the
# entries local and two modules never bind to each other. On Windows the
# sources mark the entries __declspec(dllexport) (MOVRA_EXPORT), which turns
# off exporting everything, and the static libraries' own export marks are
# dropped.
function(movra_export_only target scope map)
  if(WIN32)
    target_link_options(${target} ${scope} "LINKER:--exclude-libs,ALL")
    return()
  endif()
  target_link_options(${target} ${scope} "LINKER:--version-script=${map}")
  if(scope STREQUAL "INTERFACE")
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${map})
  else()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
endfunction()
