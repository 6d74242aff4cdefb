# A host of one architecture given the DLL built for the other: the loader refuses the DLL with
# ERROR_BAD_EXE_FORMAT (193), and the header's loader reports it as it reports a missing DLL, by
# the DLL's name, with GetLastError saying why. Runs HOST (tests/safe_load_host.c) under EMULATOR
# from a folder of its own, first without a DLL beside it, then with DLL (the other architecture's).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${HOST} DESTINATION ${WORK_DIR})
get_filename_component(host ${HOST} NAME)

# Runs the host; checks its exit code and its one line of output.
function(expect what want_rc want_line)
  execute_process(COMMAND ${EMULATOR} ${WORK_DIR}/${host} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(STRIP "${out}" out)
  message("${what}: ${out}")
  if(NOT rc EQUAL want_rc OR NOT out STREQUAL want_line)
    message(FATAL_ERROR "${what}: exit code ${rc} and \"${out}\", expected ${want_rc} and \"${want_line}\"\n${err}")
  endif()
endfunction()

expect("no DLL beside the program" 1 "not loaded: Morvanec2DLLx64.dll missing, error 126")
file(COPY ${DLL} DESTINATION ${WORK_DIR})
expect("the other architecture's DLL beside the program" 2 "not loaded: Morvanec2DLLx64.dll missing, error 193")
file(REMOVE_RECURSE ${WORK_DIR})
