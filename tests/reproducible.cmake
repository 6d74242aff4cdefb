# Builds the DLL again in a clean folder and compares it byte for byte with the one built before.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                        -DBUILD_TESTING=OFF
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target Morvanec2DLL OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT} ${WORK_DIR}/bin/Morvanec2DLLx64.dll RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a clean rebuild differs from ${BUILT}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
