# For the release checks: the PDB beside a DLL must be the one a debugger takes for it, the one
# that the DLL's CodeView record names, by file name alone, with that record's GUID and age as
# llvm-pdbutil (PDBUTIL) reads them from the PDB.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/release/binary_read.cmake)

# Fails unless the PDB beside DLL is the one it names.
function(expect_pdb_beside dll)
  morvanec_pe_read(pe ${dll})
  morvanec_pe_codeview(pe)
  if(pe_pdb_name STREQUAL "")
    message(FATAL_ERROR "${dll} names no PDB")
  endif()
  if(NOT pe_pdb_name STREQUAL "Morvanec2DLLx64.pdb")
    message(FATAL_ERROR "${dll} names its PDB as ${pe_pdb_name}, not by file name alone")
  endif()
  get_filename_component(dir ${dll} DIRECTORY)
  execute_process(COMMAND ${PDBUTIL} dump --summary ${dir}/${pe_pdb_name} OUTPUT_VARIABLE summary RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "llvm-pdbutil cannot read the PDB beside ${dll}")
  endif()
  if(NOT summary MATCHES "GUID: ([{}0-9A-F-]+)" OR NOT CMAKE_MATCH_1 STREQUAL pe_pdb_guid)
    message(FATAL_ERROR "the PDB's GUID is ${CMAKE_MATCH_1}, ${dll} names ${pe_pdb_guid}")
  endif()
  if(NOT summary MATCHES "Age: ([0-9]+)" OR NOT CMAKE_MATCH_1 EQUAL pe_pdb_age)
    message(FATAL_ERROR "the PDB's age is ${CMAKE_MATCH_1}, ${dll} names ${pe_pdb_age}")
  endif()
endfunction()
