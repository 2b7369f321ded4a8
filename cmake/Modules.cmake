# A module is one sub-folder of a top folder, built as its own static library so that it can be
# built and tested alone; the top folder's target aggregates its modules.
set(KEELHART_WARNINGS -Wall -Wextra)
if(KEELHART_WERROR)
  list(APPEND KEELHART_WARNINGS -Werror)
endif()
# GCC 12 reports std::string concatenation at -O2 as overlapping memcpy (GCC bug 105329), a false
# positive in the standard library's own code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KEELHART_WARNINGS -Wno-restrict)
endif()

# Release builds of the shipped code optimise for size: most of it runs once (building a scene, a
# window, a save) or on a developer's tap, and nearly all of a binary's code ends up resident (the
# kernel maps the pages around each fault). What runs every frame is named with keelhart_speed.
set(KEELHART_SIZE_OPT $<$<CONFIG:Release>:-Os>)

# keelhart_speed(target PATHS path...): the target's sources in the given folders or files (relative
# to the calling CMakeLists) optimised for speed in release builds.
function(keelhart_speed target)
  cmake_parse_arguments(ARG "" "" "PATHS" ${ARGN})
  set(sources)
  foreach(path ${ARG_PATHS})
    set(full "${CMAKE_CURRENT_SOURCE_DIR}/${path}")
    if(IS_DIRECTORY "${full}")
      file(GLOB_RECURSE found CONFIGURE_DEPENDS "${full}/*.cpp")
      list(APPEND sources ${found})
    elseif(EXISTS "${full}")
      list(APPEND sources "${full}")
    else()
      message(FATAL_ERROR "keelhart_speed: no ${path} in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Release>:-O2>)
endfunction()

function(keelhart_module name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_compile_options(${name} PRIVATE ${KEELHART_WARNINGS} ${KEELHART_SIZE_OPT})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per module folder under tests/, registered with CTest; EXCLUDE names
# sub-folders (relative to `dir`) that have a program of their own.
function(keelhart_tests name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${sub}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_compile_options(${name} PRIVATE ${KEELHART_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock platform_core)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
