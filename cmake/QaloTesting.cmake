# GoogleTest: the system package natively; in the cross tree it is built from
# the Debian source package, since no ARM build of it is installed.
include(GoogleTest)
if(CMAKE_CROSSCOMPILING)
  set(QALO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest source tree used for the cross build")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${QALO_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# qalo_add_test(NAME SOURCES... [LIBS ...] [LABELS ...]): one GoogleTest
# binary, its cases registered with CTest (run through the emulator in the
# cross tree) under the labels given.
function(qalo_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock qalo::warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QALO_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS "${T_LABELS}")
endfunction()
