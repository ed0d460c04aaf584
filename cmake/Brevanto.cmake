# One folder is one module: every *.cpp of the folder except *_test.cpp makes the library
# bv_<name>; every *_test.cpp makes the test program <name>_tests, run by ctest, on the shared
# test support of testing/.
#
#   brevanto_module(<name> [SHARED|STATIC] DEPS <libs...> [TEST_DEPS <libs...>])
#
# The stand-ins under platform/ are shared libraries, so that the host program and the add-in
# library it loads see one registry, one IDE and one window tree. The add-in's own folders are
# static libraries, linked whole into libbrevanto.so and into their tests.
function(brevanto_module name)
  cmake_parse_arguments(M "SHARED;STATIC" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(M_SHARED)
    set(kind SHARED)
  else()
    set(kind STATIC)
  endif()
  add_library(bv_${name} ${kind} ${sources})
  target_include_directories(bv_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(bv_${name} PUBLIC ${M_DEPS})
  if(tests AND BUILD_TESTING)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE bv_${name} ${M_TEST_DEPS} bv_testkit bv_testmain)
    # The checks of the add-in's own folders also live in the add-in's world.
    if(NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/platform/")
      target_link_libraries(${name}_tests PRIVATE bv_testing)
    endif()
    # A subsystem's own world for its checks (testing/CMakeLists.txt).
    if(TARGET bv_testing_${name})
      target_link_libraries(${name}_tests PRIVATE bv_testing_${name})
    endif()
    # Checks find the sources of the shipped databases here rather than through __FILE__, which a
    # compiler cache may hand over relative to the build folder.
    target_compile_definitions(${name}_tests PRIVATE BREVANTO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ENVIRONMENT "BREVANTO_TEST=1")
  endif()
endfunction()
