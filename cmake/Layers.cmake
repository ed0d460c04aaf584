# The layers of the house and the check that keeps the code to them.
#
# Every folder of code stands on one floor; a folder uses only folders on its own floor or below,
# and only those its targets link (the check reads the dependencies from the targets themselves,
# so it cannot drift from the build). docs/ARCHITECTURE.md draws the same floors.
#
#   1 platform/*   the stand-ins of the platform: they know nothing of the add-in
#   2 core/*       the services every subsystem shares
#   3 storage      the databases: connections, the library tree, the personal tables
#   4 formatter library errorschemes builders naming explorer settings
#                  the subsystems: none of them uses another
#   5 addin        the add-in class, its toolbar and the library that holds everything
#   6 host         the program a person runs
#   Data           the tool that builds the shipped databases (uses the database stand-in)
#   testing        the checks' shared support (used by the checks only)
#
# Within platform/ and core/ a folder may use another of its floor when its target links it; the
# subsystems of floor 4 never use one another.

set(BREVANTO_LAYERS
  "platform/vb:1" "platform/system:1" "platform/registry:1" "platform/adodb:1" "platform/win:1"
  "platform/forms:1" "platform/databinding:1" "platform/vbide:1"
  "core/errors:2" "core/os:2" "core/dialogs:2" "core/code:2" "core:2"
  "storage:3"
  "formatter:4" "library:4" "errorschemes:4" "builders:4" "naming:4" "explorer:4" "settings:4"
  "addin:5" "host:6" "Data:7" "testing:8")

# The project folders `target` links, directly or through other targets, into `out`.
function(_brevanto_linked_folders target out)
  set(seen "")
  set(folders "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(dir ${current} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    list(APPEND folders ${folder})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(link ${links})
      if(NOT link MATCHES "^\\$<|^-" AND TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Writes what each folder's code may use and adds the check to the tests. Called once, after
# every folder has made its targets.
function(brevanto_layer_check)
  set(owners "")
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  set(all_dirs "")
  while(dirs)
    list(POP_FRONT dirs dir)
    list(APPEND all_dirs ${dir})
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
  endwhile()

  set(content "# Made by cmake/Layers.cmake: what each folder's code may use.\n")
  foreach(entry ${BREVANTO_LAYERS})
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 folder)
    list(GET pair 1 floor)
    string(APPEND content "set(FLOOR_${folder} ${floor})\n")
  endforeach()
  string(APPEND content "set(FOLDERS")
  foreach(entry ${BREVANTO_LAYERS})
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 folder)
    string(APPEND content " ${folder}")
  endforeach()
  string(APPEND content ")\n")

  foreach(dir ${all_dirs})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    set(uses "")
    set(test_uses "")
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY")
        continue()
      endif()
      _brevanto_linked_folders(${target} linked)
      list(REMOVE_ITEM linked ${folder})
      if(target MATCHES "_tests$" OR folder STREQUAL "testing")
        list(APPEND test_uses ${linked})
      else()
        list(APPEND uses ${linked})
      endif()
      # The direct links, for the floors' own rule.
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct AND NOT target MATCHES "_tests$")
        foreach(link ${direct})
          if(NOT link MATCHES "^\\$<|^-" AND TARGET ${link})
            get_target_property(imported ${link} IMPORTED)
            if(NOT imported)
              get_target_property(link_dir ${link} SOURCE_DIR)
              file(RELATIVE_PATH link_folder ${PROJECT_SOURCE_DIR} ${link_dir})
              if(NOT link_folder STREQUAL folder)
                string(APPEND content "list(APPEND LINKS_${folder} \"${target}>${link}>${link_folder}\")\n")
              endif()
            endif()
          endif()
        endforeach()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES uses)
    list(APPEND test_uses ${uses})
    list(REMOVE_DUPLICATES test_uses)
    string(APPEND content "set(USES_${folder} ${uses})\nset(TEST_USES_${folder} ${test_uses})\n")
  endforeach()

  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/layers.cmake CONTENT "${content}")
  add_test(NAME Layers.IncludesFollowTheFloorsAndTheTargets
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DLAYERS=${PROJECT_BINARY_DIR}/layers.cmake
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  add_test(NAME Layers.TheCheckReadsEveryFormOfInclude
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DWORK=${PROJECT_BINARY_DIR}/layers-check-house
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_layers_test.cmake)
endfunction()
