# qalo_run_path(TARGET DESTINATION LIBRARY...): TARGET, installed into
# DESTINATION, finds the project's LIBRARY targets it needs where the build
# tree makes them and, once installed, where its INSTALL_RPATH says; never
# in the working directory. CMake's own change of a run path on installation
# keeps room for the new one with empty entries in the build tree's run path,
# and the loader reads an empty entry as the working directory. So the build
# tree is linked with the libraries' directories alone, the last one padded
# with '/' to the installed run path's length so that the change fits, and
# the installed file is given its run path once it is copied.
function(qalo_run_path target destination)
  get_target_property(installed ${target} INSTALL_RPATH)
  string(JOIN ":" installed ${installed})
  set(directories)
  foreach(library IN LISTS ARGN)
    get_target_property(directory ${library} LIBRARY_OUTPUT_DIRECTORY)
    if(NOT directory)
      get_target_property(directory ${library} BINARY_DIR)
    endif()
    list(APPEND directories ${directory})
  endforeach()
  list(REMOVE_DUPLICATES directories)
  string(JOIN ":" built ${directories})
  string(LENGTH "${built}" length)
  string(LENGTH "${installed}" wanted)
  if(length LESS wanted)
    math(EXPR missing "${wanted} - ${length}")
    string(REPEAT "/" ${missing} padding)
    string(APPEND built "${padding}")
  endif()
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${built}")
  install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
    NEW_RPATH \"${installed}\")")
endfunction()
