# Builds the source from clean in two copies of it, as two people would from two clones: one at
# WORK_DIR/one/Morvanec2DLL, one deeper and under a folder with a space in its name; each builds
# in its own build/ folder. Then every file of FILES (paths in a build folder, separated by commas)
# must be the same bytes in both, and the DLL the copies built (BUILT_AS) the same as the one this
# build built (BUILT).
#   SOURCE_DIR  the source, copied as git lists it: tracked files and untracked ones that
#               .gitignore does not leave out, as they are now
#   RECORD      this build's record of its commit (cmake/release/source_commit.cmake), given to the copies,
#               which have no history
#   TOOLCHAIN   the toolchain file (the copy's own when it is one of the source's); TARGET what
#               to build; MSVC, if set, the copies' MORVANEC_MSVC
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
include(${RECORD})
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND git -C ${SOURCE_DIR} ls-files --cached --others --exclude-standard
                OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "git cannot list the files of ${SOURCE_DIR}")
endif()
string(REGEX REPLACE "\n$" "" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
string(REPLACE "," ";" FILES "${FILES}")
file(RELATIVE_PATH toolchain ${SOURCE_DIR} ${TOOLCHAIN})
set(settings)
if(DEFINED MSVC)
  list(APPEND settings -DMORVANEC_MSVC=${MSVC})
endif()

# Copies the source into DIR and builds TARGET there from clean.
function(build_copy dir)
  foreach(file IN LISTS listed)
    # A tracked file deleted from the working tree is listed too.
    if(EXISTS "${SOURCE_DIR}/${file}")
      get_filename_component(folder "${dir}/${file}" DIRECTORY)
      file(MAKE_DIRECTORY "${folder}")
      file(COPY_FILE "${SOURCE_DIR}/${file}" "${dir}/${file}")
    endif()
  endforeach()
  set(copy_toolchain ${dir}/${toolchain})
  if(toolchain MATCHES "^\\.\\./")
    set(copy_toolchain ${TOOLCHAIN})
  endif()
  run(${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -DCMAKE_TOOLCHAIN_FILE=${copy_toolchain} -DBUILD_TESTING=OFF
      -DMORVANEC_COMMIT=${MORVANEC_COMMIT} -DMORVANEC_COMMIT_TIME=${MORVANEC_COMMIT_TIME} ${settings})
  run(${CMAKE_COMMAND} --build ${dir}/build --target ${TARGET})
endfunction()

set(one "${WORK_DIR}/one/Morvanec2DLL")
set(two "${WORK_DIR}/two/levels deeper/with space/Morvanec2DLL")
build_copy("${one}")
build_copy("${two}")

set(differ "")
foreach(file IN LISTS FILES)
  if(NOT EXISTS "${one}/build/${file}")
    message(FATAL_ERROR "the build made no ${file}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${one}/build/${file}" "${two}/build/${file}"
                  RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    message(STATUS "same from both folders: ${file}")
  else()
    list(APPEND differ ${file})
  endif()
endforeach()
if(differ)
  message(FATAL_ERROR "built in two folders, these differ: ${differ}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT} "${one}/build/${BUILT_AS}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a clean rebuild differs from the DLL this build made: ${BUILT_AS}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
