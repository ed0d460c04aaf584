# The check of the floors, tried on a small house of its own: a subsystem that reaches another
# through each form an include can take must be caught, and a house that keeps to its floors
# must pass.
#
#   cmake -DSOURCE_DIR=<project> -DWORK=<scratch folder> -P cmake/check_layers_test.cmake

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/house/library/library_tree.h "#pragma once\n")
file(WRITE ${WORK}/house/library/component_store.h "#pragma once\n")
file(WRITE ${WORK}/house/core/code/scope.h "#pragma once\n")
file(WRITE ${WORK}/house/formatter/format_text.h "#pragma once\n")
file(WRITE ${WORK}/layers.cmake
     "set(FLOOR_core/code 2)\nset(FLOOR_formatter 4)\nset(FLOOR_library 4)\n"
     "set(FOLDERS core/code formatter library)\n"
     "set(USES_formatter core/code)\nset(TEST_USES_formatter core/code)\n"
     "set(USES_library core/code)\nset(TEST_USES_library core/code)\n")

function(run_check expect_pass)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK}/house -DLAYERS=${WORK}/layers.cmake
                          -P ${SOURCE_DIR}/cmake/check_layers.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expect_pass AND NOT status EQUAL 0)
    message(FATAL_ERROR "a house that keeps to its floors was refused:\n${text}")
  elseif(NOT expect_pass AND status EQUAL 0)
    message(FATAL_ERROR "a house that breaks its floors passed:\n${text}")
  endif()
  set(check_text "${text}" PARENT_SCOPE)
endfunction()

# Every form of include that stays within the floors.
file(WRITE ${WORK}/house/formatter/format_text.cpp
     "#include \"format_text.h\"\n#include \"core/code/scope.h\"\n#include <core/code/scope.h>\n"
     "#include \"../core/code/scope.h\"\n#include <string>\n#include <gtest/gtest.h>\n")
run_check(TRUE)

# Every form of include that reaches a subsystem beside it.
file(WRITE ${WORK}/house/formatter/format_text.cpp
     "#include \"format_text.h\"\n"
     "#include <library/library_tree.h>\n"
     "#include \"../library/component_store.h\"\n"
     "  #  include \"library/library_tree.h\"\n")
run_check(FALSE)
foreach(written "library/library_tree.h: formatter" "library/component_store.h: formatter")
  string(FIND "${check_text}" "formatter/format_text.cpp includes ${written}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name \"${written}\":\n${check_text}")
  endif()
endforeach()
string(FIND "${check_text}" "3 places break" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the check did not count the three includes:\n${check_text}")
endif()
message(STATUS "The check of the floors reads every form of include.")
