# kevra_library(<target> [DEPS <targets>...] [EXCLUDE <file names>...])
# One library per folder: every .cpp in the calling folder is a source (new files need no edit here).
# A folder without sources yet gives an interface library, so dependants link and build regardless.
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
