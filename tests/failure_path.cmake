# The failure-path check: runs PROGRAM (failure_path.cpp and the suite) with FILTER, whose first
# test fails on purpose in the middle of a hold. Passes when that test ran first and was the only
# one to fail, and the tests after it in the same process passed. (Lines end in CR LF under Wine.)
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --gtest_filter=${FILTER} --gtest_color=no
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
string(REGEX MATCH "\\[ RUN      \\] [A-Za-z0-9_./]*" first "${out}")
set(failing FailurePath.FailsInTheMiddleOfAHold)
if(NOT first STREQUAL "[ RUN      ] ${failing}")
  message(FATAL_ERROR "the deliberate failure did not run first (${first})")
endif()
if(rc EQUAL 0 OR NOT out MATCHES "\\[  FAILED  \\] 1 test, listed below:\r?\n\\[  FAILED  \\] ${failing}\r?\n")
  message(FATAL_ERROR "expected ${failing} to fail, and it alone (exit code ${rc})")
endif()
foreach(next FailurePath.TheNextTestFindsTheThreadAsItWas FailurePathNext.AHoldThroughTheFixture)
  if(NOT out MATCHES "\\[       OK \\] ${next}")
    message(FATAL_ERROR "${next}, after the failure, did not pass")
  endif()
endforeach()
