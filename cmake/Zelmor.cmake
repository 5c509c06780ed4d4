# SPDX-License-Identifier: Apache-2.0
# Shared build rules: warnings for our own code, and one GoogleTest binary per target.

function(zelmor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# zelmor_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Builds one test binary and registers each of its tests with CTest, run on Qt's offscreen
# platform with the user's data folder in the build tree (tests/EntornoPruebas.cpp).
function(zelmor_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zelmor_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZELMOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZELMOR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/EntornoPruebas.cpp)
  if(NOT ARG_SOURCES MATCHES "main\\.cpp")
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
