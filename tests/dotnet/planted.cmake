# The binding refuses a Morvanec2DLLx64.dll planted in the current folder: the console host,
# published (PUBLISHED, its folder) and copied without the DLL beside it, is run under Wine
# (EMULATOR) from a folder that holds the real DLL. It must stop before its window is ready, never
# load that copy: Enable answers false, as its documentation says, and the host's own code (the
# package README's) says so and ends, with code 1, at once.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${PUBLISHED}/ DESTINATION ${WORK_DIR}/program)
file(MAKE_DIRECTORY ${WORK_DIR}/current)
file(RENAME ${WORK_DIR}/program/Morvanec2DLLx64.dll ${WORK_DIR}/current/Morvanec2DLLx64.dll)
file(REMOVE ${WORK_DIR}/program/Morvanec2DLLx64.pdb)
# NOTE: a .NET program under Wine needs mscoree, which the passes turn off (tests/samples/rules.sh says why).
set(ENV{WINEDLLOVERRIDES} "mshtml=;winedbg.exe=d")
execute_process(COMMAND ${EMULATOR} ${WORK_DIR}/program/ConsoleHost.exe WORKING_DIRECTORY ${WORK_DIR}/current
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 120)
message("${out}")
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT rc STREQUAL "1" OR out MATCHES "ready: " OR out MATCHES "Unhandled exception"
   OR NOT out MATCHES "enable failed: Morvanec2DLLx64.dll is not beside the program")
  message(FATAL_ERROR "the host did not refuse the DLL in its current folder (exit ${rc})")
endif()
