# Where a host gets Morvanec2DLLx64.dll from, run under EMULATOR from a folder of its own (`app`)
# while the current folder (`current`) holds a planted copy of DLL:
# - HOST (tests/safe_load_host.c), the header's loader: refuses the copy in the current folder,
#   where a bare-name LoadLibrary takes it, and takes the one beside the program;
# - LINKED_HOST (tests/linked_load_host.c, linked plainly): Windows resolves the DLL before main,
#   and with none beside the program takes the planted copy; with none anywhere the program dies
#   before main;
# - DELAY_HOSTS (the same host delay-loaded, by each toolchain): main limits the search to the
#   program's folder and System32 before the first call, which then refuses the planted copy and
#   takes the one beside the program;
# - DELAY_SAMPLE, if given (the sample host, sample/demo.cpp, linked and delay-loaded): refused the
#   planted copy, its delay-load failure hook says so and ends it, where the helper's exception
#   would end it with 0xC06D007E, or leave it hanging (Wine for arm64). Beside its DLL it would
#   open its window and wait for a user: not run there.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/app ${WORK_DIR}/current)
file(COPY ${HOST} ${LINKED_HOST} ${DELAY_HOSTS} ${DELAY_SAMPLE} DESTINATION ${WORK_DIR}/app)

# Runs `program` (a path whose file name is taken) from the folder `current`; checks its exit code
# and that what it printed, its output and error output together, holds `says`.
function(expect what program want_rc says)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${EMULATOR} ${WORK_DIR}/app/${name} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}/current
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(STRIP "${out}" out)
  message("${what} (${name}): ${out}")
  if(NOT rc EQUAL want_rc OR NOT out MATCHES "${says}")
    message(FATAL_ERROR "${what} (${name}): exit code ${rc}, expected ${want_rc} and \"${says}\"")
  endif()
endfunction()

set(planted "loaded: .*[/\\\\]current[/\\\\]Morvanec2DLLx64.dll")
set(beside "loaded: .*[/\\\\]app[/\\\\]Morvanec2DLLx64.dll")
set(refused "not loaded: Morvanec2DLLx64.dll missing, error 126")

# A process whose implicitly linked DLL is found nowhere ends before main with
# STATUS_DLL_NOT_FOUND (0xC0000135), of which Wine's exit status keeps the low byte.
set(dll_not_found 53)
expect("linked, DLL nowhere" ${LINKED_HOST} ${dll_not_found} "^$")

file(COPY ${DLL} DESTINATION ${WORK_DIR}/current)
# The planted copy is within reach: a bare name finds it in the current folder, and so does the
# loader for a program linked against the import library.
expect("bare name, DLL in the current folder only" ${HOST} 0 "${planted}" --bare)
expect("linked, DLL in the current folder only" ${LINKED_HOST} 0 "${planted}")
expect("safe loader, DLL in the current folder only" ${HOST} 1 "${refused}")
foreach(host ${DELAY_HOSTS})
  expect("delay-loaded, DLL in the current folder only" ${host} 1 "${refused}")
endforeach()
if(DELAY_SAMPLE)
  expect("delay-loaded sample, DLL in the current folder only" ${DELAY_SAMPLE} 2
         "^Morvanec2DLLx64.dll not loaded beside the program \\(error 126\\)$")
endif()

file(COPY ${DLL} DESTINATION ${WORK_DIR}/app)
foreach(host ${HOST} ${LINKED_HOST} ${DELAY_HOSTS})
  expect("DLL beside the program" ${host} 0 "${beside}")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
