# The browser build's libraries, under the same target names as the desktop's packages. SDL2,
# Bullet, SQLite and FreeType are built for WebAssembly by scripts/web.sh into KEELHART_WEB_PREFIX;
# the header-only libraries (Boost, GLM, nlohmann-json, CLI11, stb) are the machine's own, seen
# through KEELHART_WEB_HOST_INCLUDE, a folder of links to just those headers so that the host's C
# library never meets emscripten's.
if(NOT KEELHART_WEB_PREFIX OR NOT KEELHART_WEB_HOST_INCLUDE)
  message(FATAL_ERROR "The web build is configured by scripts/web.sh (KEELHART_WEB_PREFIX, KEELHART_WEB_HOST_INCLUDE)")
endif()
set(web_lib "${KEELHART_WEB_PREFIX}/lib")
set(web_inc "${KEELHART_WEB_PREFIX}/include")

function(keelhart_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
  endif()
  if(ARG_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  endif()
  if(ARG_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
  endif()
  if(ARG_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_OPTIONS "${ARG_OPTIONS}" INTERFACE_LINK_OPTIONS "${ARG_OPTIONS}")
  endif()
endfunction()

keelhart_web_target(Threads::Threads)
keelhart_web_target(SDL2::SDL2 INCLUDES "${web_inc}/SDL2" LIBS "${web_lib}/libSDL2.a")
keelhart_web_target(glm::glm INCLUDES "${KEELHART_WEB_HOST_INCLUDE}")
keelhart_web_target(Boost::headers INCLUDES "${KEELHART_WEB_HOST_INCLUDE}")
# No unwinder to walk the stack in a page: traces are empty, the messages stay.
keelhart_web_target(Boost::stacktrace_backtrace DEFINES BOOST_STACKTRACE_USE_NOOP)
keelhart_web_target(nlohmann_json::nlohmann_json INCLUDES "${KEELHART_WEB_HOST_INCLUDE}")
keelhart_web_target(CLI11::CLI11 INCLUDES "${KEELHART_WEB_HOST_INCLUDE}")
keelhart_web_target(SQLite::SQLite3 INCLUDES "${web_inc}" LIBS "${web_lib}/libsqlite3.a")
keelhart_web_target(Freetype::Freetype INCLUDES "${web_inc}/freetype2" LIBS "${web_lib}/libfreetype.a")
keelhart_web_target(PkgConfig::BULLET INCLUDES "${web_inc}/bullet"
  LIBS "${web_lib}/libBulletDynamics.a;${web_lib}/libBulletCollision.a;${web_lib}/libLinearMath.a")
# WebGL 2 is GL ES 3.0; emscripten's GL library provides the functions.
keelhart_web_target(PkgConfig::GLESV2)
# Debian's libstb ships the implementations; a page compiles the one in use itself.
add_library(keelhart_web_stb STATIC "${CMAKE_SOURCE_DIR}/platform/web/StbImplementation.c")
target_include_directories(keelhart_web_stb SYSTEM PUBLIC "${KEELHART_WEB_HOST_INCLUDE}")
add_library(PkgConfig::STB ALIAS keelhart_web_stb)
# libcurl and libnotify are opened at run time on desktop; a page cannot open them, so their
# callers take the missing-service path. Only their declarations are compiled.
keelhart_web_target(keelhart_libcurl_headers INCLUDES "${KEELHART_WEB_HOST_INCLUDE}")
keelhart_web_target(keelhart_libnotify_headers INCLUDES
  "${KEELHART_WEB_HOST_INCLUDE};/usr/include/glib-2.0;${KEELHART_WEB_HOST_INCLUDE}/glibconfig;/usr/include/gdk-pixbuf-2.0")
# C++ exceptions as the desktop has them (the engine logs one that escapes a hook and goes on).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Routines hand over from one coroutine to the next with a tail call. Only those: LLVM 14 also
# turns ordinary calls that pass a struct by value into tail calls that free the copy before the
# callee reads it.
add_compile_options(-mtail-call -fno-optimize-sibling-calls -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)
# What emscripten's older C++ library lacks (std::bit_cast, floating-point to_chars and from_chars).
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_SOURCE_DIR}/platform/web/LibcxxCompat.h>")
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/platform/web/include")
