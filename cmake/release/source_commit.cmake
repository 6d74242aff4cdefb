# Run at every build of the library (src/CMakeLists.txt): records which source it is built from,
# in OUT_DIR, each file written only when its contents change:
#   source_commit.h      MV_BUILT_FROM, "Built from commit COMMIT", for the DLL's version resource
#   source_commit.cmake  MORVANEC_COMMIT and MORVANEC_COMMIT_TIME (seconds since 1970), which the
#                        release zip's packing reads (cmake/release/release_zip.cmake)
# The commit is git's HEAD in SOURCE_DIR, with "-modified" after it when tracked files differ from
# it, or "unknown" without git or history. COMMIT and COMMIT_TIME, when given, are taken as they
# are: a copy of the source without its history gets them from the build it should match.
if(NOT COMMIT)
  execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse HEAD
                  OUTPUT_VARIABLE COMMIT RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0)
    # No index refresh: builds running side by side would race for git's index lock.
    execute_process(COMMAND git --no-optional-locks -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      string(APPEND COMMIT "-modified")
    endif()
    execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE COMMIT_TIME OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  else()
    set(COMMIT unknown)
  endif()
endif()
# Without a commit time, 1980-01-01, the earliest time a zip entry can carry.
if(NOT COMMIT_TIME)
  set(COMMIT_TIME 315532800)
endif()

# Writes FILE with TEXT unless it holds it already, so that nothing rebuilds for nothing.
function(write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

write_if_changed("${OUT_DIR}/source_commit.h" "#define MV_BUILT_FROM \"Built from commit ${COMMIT}\"\n")
write_if_changed("${OUT_DIR}/source_commit.cmake"
  "set(MORVANEC_COMMIT \"${COMMIT}\")\nset(MORVANEC_COMMIT_TIME ${COMMIT_TIME})\n")
