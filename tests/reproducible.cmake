# Builds the DLL again in a clean folder and compares it byte for byte with the one built before
# (BUILT). With TWICE_IN=DIR instead, builds it from clean twice in that one folder and compares
# the DLLs and the PDBs: the MSVC-ABI DLL names its PDB by a GUID that hashes the PDB, and the PDB
# names the folder it was built in, so only builds in the same folder can be the same bytes.

# Configures and builds the DLL from clean in DIR.
function(build_clean dir)
  file(REMOVE_RECURSE ${dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${dir} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                          -DBUILD_TESTING=OFF
                  OUTPUT_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configure failed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir} --target Morvanec2DLL OUTPUT_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "build failed")
  endif()
endfunction()

# Fails unless the two files are the same bytes.
function(same first second)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first} ${second} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "a clean rebuild differs: ${first} and ${second}")
  endif()
endfunction()

if(TWICE_IN)
  build_clean(${TWICE_IN})
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(COPY ${TWICE_IN}/bin/Morvanec2DLLx64.dll ${TWICE_IN}/bin/Morvanec2DLLx64.pdb DESTINATION ${WORK_DIR})
  build_clean(${TWICE_IN})
  same(${WORK_DIR}/Morvanec2DLLx64.dll ${TWICE_IN}/bin/Morvanec2DLLx64.dll)
  same(${WORK_DIR}/Morvanec2DLLx64.pdb ${TWICE_IN}/bin/Morvanec2DLLx64.pdb)
  file(REMOVE_RECURSE ${TWICE_IN} ${WORK_DIR})
else()
  build_clean(${WORK_DIR})
  same(${BUILT} ${WORK_DIR}/bin/Morvanec2DLLx64.dll)
  file(REMOVE_RECURSE ${WORK_DIR})
endif()
