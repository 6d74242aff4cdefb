# Runs a framework host's scripted run (SCRIPT) for one case (CASE) under Wine (EMULATOR): it
# passes when the run prints PASS, and what the host printed for its user (its hold:, step and
# end: lines, counted) and what the framework reported (the run's framework: line) are what the
# run expects from what the host's thread was sent.
# NOTE: SDL 3.2.10, making a window on Windows 10 1809 (build 17763) or later, looks up uxtheme.dll's
# dark-mode exports by ordinal and, for one it does not find, formats the ordinal as a name: a
# fault. Windows has them, and so has Wine 10; Wine 8's uxtheme lacks ordinal 132. HACK: under Wine
# 8, the SDL host's run is told Windows 8.1 (Wine's per-program setting), where SDL looks for none.
get_filename_component(program ${SCRIPT} NAME)
execute_process(COMMAND ${EMULATOR} --version OUTPUT_VARIABLE wine_version ERROR_QUIET)
if(program STREQUAL "sdl_script.exe" AND wine_version MATCHES "^wine-8\\.")
  execute_process(COMMAND ${EMULATOR} reg add "HKCU\\Software\\Wine\\AppDefaults\\${program}" /v Version /d win81 /f
                  OUTPUT_QUIET ERROR_QUIET)
endif()
execute_process(COMMAND ${EMULATOR} ${SCRIPT} ${CASE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(program STREQUAL "sdl_script.exe" AND wine_version MATCHES "^wine-8\\.")
  execute_process(COMMAND ${EMULATOR} reg delete "HKCU\\Software\\Wine\\AppDefaults\\${program}" /f
                  OUTPUT_QUIET ERROR_QUIET)
endif()
message("${out}${err}")
string(REGEX MATCH "expected: ([^\n]*)" expected "${out}")
set(expected "${CMAKE_MATCH_1}")
string(REGEX MATCH "^([a-z0-9_]+): " name "${expected}")
set(name "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "(^|\n)hold: " holds "${out}")
string(REGEX MATCHALL "(^|\n)step [0-9]+" steps "${out}")
string(REGEX MATCHALL "(^|\n)end: " ends "${out}")
list(LENGTH holds holds)
list(LENGTH steps steps)
list(LENGTH ends ends)
string(REGEX MATCH "\nframework:( keystrokes=[0-9]+)? motions=([0-9]+)" framework "${out}")
set(host "${name}: holds=${holds} steps=${steps}${CMAKE_MATCH_1} motions=${CMAKE_MATCH_2} ends=${ends}")
# With the framework's own mouse mode on, its motion events are its own: any number.
if(expected MATCHES "motions=any")
  string(REGEX REPLACE "motions=[0-9]+" "motions=any" host "${host}")
endif()
if(NOT host STREQUAL expected OR expected STREQUAL "")
  message(FATAL_ERROR "the host's lines and the framework made\n  ${host}\nthe run expected\n  ${expected}")
endif()
if(NOT rc EQUAL 0 OR NOT out MATCHES "\nPASS\n")
  message(FATAL_ERROR "the scripted run did not pass (exit code ${rc})")
endif()
