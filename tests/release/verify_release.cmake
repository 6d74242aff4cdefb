# scripts/verify-release.sh on a release zip packed from this build (unsigned, into WORK_DIR): it
# must pass, rebuilding from this source's files; then on the same zip with one byte of its DLL
# changed, where it must fail and name the DLL.
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -E env --unset=MORVANEC_SIGN_PFX --unset=MORVANEC_SIGN_PASSWORD_FILE
    ${CPACK} --config ${BINARY_DIR}/CPackConfig.cmake -B ${WORK_DIR}/fresh)
set(zip ${WORK_DIR}/fresh/${PACKAGE_NAME}.zip)
set(verify bash ${SOURCE_DIR}/scripts/verify-release.sh --source ${SOURCE_DIR})

# Runs the script on ZIP; its output goes to OUT_VAR, its exit code to RC_VAR.
function(verify zip out_var rc_var)
  execute_process(COMMAND ${verify} ${zip} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  message("${out}")
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${rc_var} ${rc} PARENT_SCOPE)
endfunction()

verify(${zip} out rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nVERIFIED: ${PACKAGE_NAME}.zip is what commit ")
  message(FATAL_ERROR "verify-release.sh did not pass a zip just packed (exit code ${rc})")
endif()

# The same zip with one byte of the DLL changed, in the middle of its code, packed again as the
# release is (cmake/zip.cmake), with the same time.
file(MAKE_DIRECTORY ${WORK_DIR}/changed)
run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/changed ${CMAKE_COMMAND} -E tar xf ${zip})
set(dll ${WORK_DIR}/changed/${PACKAGE_NAME}/bin/Morvanec2DLLx64.dll)
file(READ ${dll} byte OFFSET 1200 LIMIT 1 HEX)
set(new "\\101")  # "A"
if(byte STREQUAL "41")
  set(new "\\102")
endif()
execute_process(COMMAND printf ${new} COMMAND dd of=${dll} bs=1 seek=1200 conv=notrunc status=none)
file(STRINGS ${WORK_DIR}/changed/${PACKAGE_NAME}/SOURCE.txt date REGEX "^source date: ")
string(REGEX MATCH "[0-9]+" epoch "${date}")
file(MAKE_DIRECTORY ${WORK_DIR}/changed/out)
run(${CMAKE_COMMAND} -DSTAGED=${WORK_DIR}/changed/${PACKAGE_NAME} -DZIP=${WORK_DIR}/changed/out/${PACKAGE_NAME}.zip
    -DEPOCH=${epoch} -P ${SOURCE_DIR}/cmake/zip.cmake)
verify(${WORK_DIR}/changed/out/${PACKAGE_NAME}.zip out rc)
if(rc EQUAL 0 OR NOT out MATCHES "\nDIFFERS  bin/Morvanec2DLLx64.dll\n"
   OR NOT out MATCHES "\nFAILED: [^\n]*bin/Morvanec2DLLx64.dll")
  message(FATAL_ERROR "verify-release.sh did not fail on a changed DLL, naming it (exit code ${rc})")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
