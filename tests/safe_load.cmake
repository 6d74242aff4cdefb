# The header's loader takes the DLL from beside the program and refuses one that is only in the
# current folder, where a bare-name LoadLibrary would find it. Runs HOST (tests/safe_load_host.c)
# under EMULATOR from a folder of its own, with DLL put in the current folder, then beside it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/app ${WORK_DIR}/current)
file(COPY ${HOST} DESTINATION ${WORK_DIR}/app)
file(COPY ${DLL} DESTINATION ${WORK_DIR}/current)
get_filename_component(host ${HOST} NAME)

# Runs the host from the folder `current`; checks its exit code and that its output holds `says`.
function(expect what want_rc says)
  execute_process(COMMAND ${EMULATOR} ${WORK_DIR}/app/${host} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}/current
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(STRIP "${out}" out)
  message("${what}: ${out}")
  if(NOT rc EQUAL want_rc OR NOT out MATCHES "${says}")
    message(FATAL_ERROR "${what}: exit code ${rc}, expected ${want_rc} and \"${says}\"\n${err}")
  endif()
endfunction()

# The planted copy is within reach: a bare name finds it in the current folder.
expect("bare name, DLL in the current folder only" 0 "loaded: .*[/\\\\]current[/\\\\]Morvanec2DLLx64.dll" --bare)
expect("safe loader, DLL in the current folder only" 1 "not loaded: Morvanec2DLLx64.dll missing, error 126")
file(COPY ${DLL} DESTINATION ${WORK_DIR}/app)
expect("safe loader, DLL beside the program" 0 "loaded: .*[/\\\\]app[/\\\\]Morvanec2DLLx64.dll")
file(REMOVE_RECURSE ${WORK_DIR})
