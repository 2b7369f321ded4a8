# The build's stamp: the project version, the commit it was built from and the day it was
# configured, written into one small generated source so that only that file recompiles when they
# change (a global define would change every compile command and defeat ccache).
#
# Included by the top CMakeLists, or run alone (tests):
#   cmake -DSOURCE_DIR=... -DOUT=.../BuildStamp.cpp -DVERSION=0.1.0 [-DCOMMIT=...] [-DNUMBER=...] -P BuildStamp.cmake
# COMMIT and NUMBER (or the cache variables KEELHART_BUILD_COMMIT, KEELHART_BUILD_NUMBER) stand in
# for git where there is none, as in a source tarball; without either the two stay empty.

# Commit, "+dirty" when tracked or untracked files differ from it, and the count of commits up to it.
function(keelhart_git_stamp source_dir out_commit out_number)
  set(commit "")
  set(number "")
  find_program(KEELHART_GIT_PROGRAM git)
  # Only the source tree's own repository: a tarball unpacked inside another checkout is not it.
  if(KEELHART_GIT_PROGRAM AND EXISTS "${source_dir}/.git")
    execute_process(COMMAND "${KEELHART_GIT_PROGRAM}" -C "${source_dir}" rev-parse --verify HEAD
                    OUTPUT_VARIABLE head RESULT_VARIABLE head_rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(head_rc EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
      set(commit "${head}")
      execute_process(COMMAND "${KEELHART_GIT_PROGRAM}" --no-optional-locks -C "${source_dir}" status --porcelain
                      OUTPUT_VARIABLE changes RESULT_VARIABLE status_rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(status_rc EQUAL 0 AND NOT changes STREQUAL "")
        string(APPEND commit "+dirty")
      endif()
      execute_process(COMMAND "${KEELHART_GIT_PROGRAM}" -C "${source_dir}" rev-list --count HEAD
                      OUTPUT_VARIABLE count RESULT_VARIABLE count_rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(count_rc EQUAL 0 AND count MATCHES "^[0-9]+$")
        set(number "${count}")
      endif()
    endif()
  endif()
  set(${out_commit} "${commit}" PARENT_SCOPE)
  set(${out_number} "${number}" PARENT_SCOPE)
endfunction()

# Writes `out` only when its text changes, so that an unchanged stamp recompiles nothing.
function(keelhart_write_build_stamp source_dir out version commit number)
  if(commit STREQUAL "" AND number STREQUAL "")
    keelhart_git_stamp("${source_dir}" commit number)
  endif()
  # The local day, as the build line writes dates; SOURCE_DATE_EPOCH fixes it for repeatable builds.
  string(TIMESTAMP date "%d.%m.%y")
  foreach(value version commit number)
    string(REPLACE "\\" "\\\\" ${value} "${${value}}")
    string(REPLACE "\"" "\\\"" ${value} "${${value}}")
  endforeach()
  set(text "// Written by cmake/BuildStamp.cmake when the build was configured.
#include \"platform/core/BuildStamp.h\"

namespace platform {

const char* const BuildStamp::version = \"${version}\";
const char* const BuildStamp::buildNumber = \"${number}\";
const char* const BuildStamp::commit = \"${commit}\";
const char* const BuildStamp::date = \"${date}\";

}  // namespace platform
")
  file(WRITE "${out}.new" "${text}")
  file(COPY_FILE "${out}.new" "${out}" ONLY_IF_DIFFERENT)
  file(REMOVE "${out}.new")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  foreach(required SOURCE_DIR OUT VERSION)
    if(NOT DEFINED ${required})
      message(FATAL_ERROR "BuildStamp.cmake: -D${required}=... is needed")
    endif()
  endforeach()
  if(NOT DEFINED COMMIT)
    set(COMMIT "")
  endif()
  if(NOT DEFINED NUMBER)
    set(NUMBER "")
  endif()
  keelhart_write_build_stamp("${SOURCE_DIR}" "${OUT}" "${VERSION}" "${COMMIT}" "${NUMBER}")
endif()
