# Plays the release demo as scripts/demo.sh does: the host program registers the add-in beside it
# in a registry of the run's own and plays samples/demo.scenario, as the file stands, on a fresh
# copy of samples/. Any action that cannot be carried out ends the program non-zero.
#
#   cmake -DPROGRAM=<brevanto> -DSAMPLES=<samples/> -DWORK=<scratch folder> -P play_demo.cmake
foreach(var PROGRAM SAMPLES WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "play_demo.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SAMPLES}/ DESTINATION ${WORK})
set(ENV{BREVANTO_REGISTRY} ${WORK}/registry.reg)

execute_process(COMMAND ${PROGRAM} register COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${PROGRAM} run ${WORK}/demo.scenario COMMAND_ERROR_IS_FATAL ANY)
