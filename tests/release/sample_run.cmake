# Runs the sample's two scripted builds that sample_zip.cmake made in SCRIPTED under EMULATOR, each
# to a PASS: run by that script, or with -P by a pass that runs them where they were not built.
foreach(kind find_package import_library)
  execute_process(COMMAND ${EMULATOR} ${SCRIPTED}/${kind}/scripted_${kind}.exe
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("-- the sample built through ${kind}:\n${out}${err}")
  if(NOT rc EQUAL 0 OR NOT out MATCHES "\nPASS: ")
    message(FATAL_ERROR "the sample built through ${kind} did not pass (exit code ${rc})")
  endif()
endforeach()
