# For the test scripts run with cmake -P: runs a command and stops the script with its output
# when it fails.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}")
  endif()
endfunction()

# Changes one byte of FILE, at offset 1200 (inside the code of any of the release's programs and
# DLLs), to another value.
function(change_one_byte file)
  file(READ ${file} byte OFFSET 1200 LIMIT 1 HEX)
  set(new "\\101")  # "A"
  if(byte STREQUAL "41")
    set(new "\\102")
  endif()
  execute_process(COMMAND printf ${new} COMMAND dd of=${file} bs=1 seek=1200 conv=notrunc status=none)
endfunction()
