# qalo_pkg_config(NAME DESCRIPTION TEXT LIBS lib... [REQUIRES pc...]
#                 [REQUIRES_PRIVATE pc...]): installs NAME.pc into
# LIBDIR/pkgconfig. The file finds the prefix relative to itself, so an
# installed tree can be moved or installed with --prefix.
function(qalo_pkg_config name)
  cmake_parse_arguments(P "" "DESCRIPTION" "LIBS;REQUIRES;REQUIRES_PRIVATE" ${ARGN})
  set(_pcdir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  file(RELATIVE_PATH _to_prefix ${CMAKE_INSTALL_PREFIX}/${_pcdir} ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" _to_prefix "${_to_prefix}")
  set(QALO_PC_NAME ${name})
  set(QALO_PC_DESCRIPTION "${P_DESCRIPTION}")
  set(QALO_PC_PREFIX "\${pcfiledir}/${_to_prefix}")
  set(QALO_PC_LIBS "")
  foreach(_lib IN LISTS P_LIBS)
    string(APPEND QALO_PC_LIBS " -l${_lib}")
  endforeach()
  list(JOIN P_REQUIRES " " QALO_PC_REQUIRES)
  list(JOIN P_REQUIRES_PRIVATE " " QALO_PC_REQUIRES_PRIVATE)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/qalo.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc DESTINATION ${_pcdir})
endfunction()
