# Runs tests/node_host.js, copied beside the DLL under test (SCRIPT), with a Windows node.exe under
# Wine; the script loads the DLL from its own folder. Node's
# console goes to a file: under Wine it cannot take a Unix pipe (CTest's) as its standard output.
# Wine maps the Unix root to drive Z:, so Unix paths reach node.exe as Z: paths.
set(ENV{NODE_PATH} "Z:${NODE_WIN}/node_modules")
execute_process(COMMAND ${EMULATOR} ${NODE_WIN}/node.exe Z:${SCRIPT}
                OUTPUT_FILE ${LOG} ERROR_FILE ${LOG} RESULT_VARIABLE rc)
file(READ ${LOG} out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "node_host.js exited with ${rc}")
endif()
