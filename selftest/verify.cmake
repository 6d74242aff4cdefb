# scripts/verify-release.sh on the self-test zips this build packed (ZIPS): each is rebuilt from
# this source's files (SOURCE_DIR) in a folder of the script's own and must be the same bytes
# (VERIFIED); the x64 one with a byte of its program changed, packed again as the release packs
# (cmake/release/zip.cmake), must fail, naming the program.
include(${CMAKE_CURRENT_LIST_DIR}/../tests/release/run.cmake)
string(REPLACE "," ";" ZIPS "${ZIPS}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Runs the script on ZIP: it must exit with RC and print TEXT.
function(expect zip want_rc text)
  execute_process(COMMAND bash ${SOURCE_DIR}/scripts/verify-release.sh --source ${SOURCE_DIR} "${zip}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  message("${out}")
  string(FIND "${out}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "verify-release.sh on ${zip}: no \"${text}\" in what it printed")
  endif()
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "verify-release.sh on ${zip}: exit code ${rc}, expected ${want_rc}")
  endif()
endfunction()

foreach(zip IN LISTS ZIPS)
  get_filename_component(name ${zip} NAME)
  expect(${zip} 0 "\nVERIFIED: ${name} is what commit ")
endforeach()

list(GET ZIPS 0 zip)
get_filename_component(name ${zip} NAME_WLE)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${WORK_DIR})
set(program ${WORK_DIR}/${name}/Morvanec2DLLx64-selftest.exe)
change_one_byte(${program})
file(STRINGS ${WORK_DIR}/${name}/SOURCE.txt date REGEX "^source date: ")
string(REGEX MATCH "[0-9]+" epoch "${date}")
execute_process(COMMAND ${CMAKE_COMMAND} -DSTAGED=${WORK_DIR}/${name} -DZIP=${WORK_DIR}/changed/${name}.zip -DEPOCH=${epoch}
                -P ${SOURCE_DIR}/cmake/release/zip.cmake RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not pack the changed zip")
endif()
expect(${WORK_DIR}/changed/${name}.zip 1 "DIFFERS  Morvanec2DLLx64-selftest.exe")
