# Floors, lowest first. Arrows point down only: a library in a floor sees, through its own include
# root, its own folder, the folders of the libraries it links (DEPS, transitively: the order inside
# a floor) and every folder of the floors below. An include of anything else is not found, so an
# upward include fails to compile. Code outside the floors (tests, benchmarks) sees the whole tree.
set(KEVRA_FLOORS "platform" "context" "shared-signin/src" "src")

# _kevra_floor_of(<out> <folder>): the index in KEVRA_FLOORS of the floor holding <folder>
# (a path from the source root), or -1.
function(_kevra_floor_of out folder)
  set(index 0)
  foreach(floor IN LISTS KEVRA_FLOORS)
    if(folder STREQUAL floor OR folder MATCHES "^${floor}/")
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# _kevra_floor_root(<target> <folder> <deps>): builds <target>'s include root under the build tree,
# one symbolic link per visible folder, and records the visible folders and the root on the target.
function(_kevra_floor_root target folder deps)
  _kevra_floor_of(floor "${folder}")
  set(visible "${folder}")
  set(index 0)
  foreach(lower IN LISTS KEVRA_FLOORS)
    if(index LESS floor)
      list(APPEND visible "${lower}")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  foreach(dep IN LISTS deps)
    if(TARGET ${dep})
      get_target_property(dep_visible ${dep} KEVRA_VISIBLE_FOLDERS)
      if(dep_visible)
        list(APPEND visible ${dep_visible})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES visible)

  set(root "${CMAKE_BINARY_DIR}/floors/${target}")
  file(REMOVE_RECURSE "${root}")
  foreach(path IN LISTS visible)
    # A folder inside a whole floor that is already linked needs no link of its own.
    set(covered OFF)
    foreach(other IN LISTS visible)
      if(path MATCHES "^${other}/")
        set(covered ON)
      endif()
    endforeach()
    if(NOT covered)
      get_filename_component(parent "${root}/${path}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${path}" "${root}/${path}" SYMBOLIC)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES KEVRA_VISIBLE_FOLDERS "${visible}" KEVRA_FLOOR_ROOT "${root}")
  set_property(GLOBAL APPEND PROPERTY KEVRA_FLOOR_LIBRARIES ${target})
endfunction()

# kevra_library(<target> [DEPS <targets>...] [EXCLUDE <file names>...])
# One library per folder: every .cpp in the calling folder is a source (new files need no edit here).
# A folder without sources yet gives an interface library, so dependants link and build regardless.
# A library in a floor folder compiles against its floor's include root only (see KEVRA_FLOORS).
function(kevra_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(name IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC kevra_build_config ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE kevra_build_config ${ARG_DEPS})
  endif()
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  _kevra_floor_of(floor "${folder}")
  if(floor GREATER_EQUAL 0)
    _kevra_floor_root(${target} "${folder}" "${ARG_DEPS}")
    if(sources)
      target_include_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/floors/${target}")
    endif()
  endif()
endfunction()

# kevra_use_floor(<target> <library>): <target> (a program built from a floor folder) compiles
# against <library>'s include root.
function(kevra_use_floor target library)
  get_target_property(root ${library} KEVRA_FLOOR_ROOT)
  target_include_directories(${target} PRIVATE "${root}")
endfunction()

# kevra_add_subdirectories(): adds every direct sub-folder of the calling folder that has a
# CMakeLists.txt, so an area's tests or benchmarks need no edit of a shared file.
function(kevra_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
