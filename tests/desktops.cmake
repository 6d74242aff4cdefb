# The desktops users have (desktop_test.cpp): a monitor left of or above the primary, and 150%
# scaling. Each test runs through desktop.sh, which gives it an Xorg server of its own with two
# monitors and a Wine prefix at the DPI under test, and stops both after. The program is built
# twice per DLL under test: DPI-unaware, as a host that declares nothing is, and per-monitor-v2
# aware through its manifest (desktop_aware.rc).
add_library(morvanec_desktop_objects OBJECT desktop_test.cpp host.cpp)
morvanec_host_program(morvanec_desktop_objects)
target_link_libraries(morvanec_desktop_objects PUBLIC morvanec_hostkit GTest::gtest_main user32)

# The programs beside DLL target `dll` in DIR, and their tests, named with PREFIX.
function(morvanec_desktop_hosts dll dir suffix prefix)
  add_executable(morvanec_desktop_tests${suffix})
  add_executable(morvanec_desktop_tests_aware${suffix} desktop_aware.rc)
  target_include_directories(morvanec_desktop_tests_aware${suffix} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(host morvanec_desktop_tests morvanec_desktop_tests_aware)
    target_link_libraries(${host}${suffix} PRIVATE morvanec_desktop_objects)
    morvanec_host_program(${host}${suffix})
    add_dependencies(${host}${suffix} ${dll})
    set_target_properties(${host}${suffix} PROPERTIES OUTPUT_NAME ${host} RUNTIME_OUTPUT_DIRECTORY ${dir})
  endforeach()

  set(run bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop.sh)
  set(unaware ${CMAKE_CROSSCOMPILING_EMULATOR} ${dir}/morvanec_desktop_tests.exe)
  set(aware ${CMAKE_CROSSCOMPILING_EMULATOR} ${dir}/morvanec_desktop_tests_aware.exe)
  add_test(NAME ${prefix}MonitorLeftOfThePrimary COMMAND ${run} left 96 ${unaware} --gtest_filter=MonitorTest.*)
  add_test(NAME ${prefix}MonitorAboveThePrimary COMMAND ${run} above 96 ${unaware} --gtest_filter=MonitorTest.*)
  add_test(NAME ${prefix}DpiAwareHost COMMAND ${run} left 144 ${aware} --gtest_filter=DpiTest.*)
  add_test(NAME ${prefix}DpiUnawareHostOnThePrimary
    COMMAND ${run} left 144 ${unaware} --gtest_filter=DpiTest.HoldsOnThePrimary)
  add_test(NAME ${prefix}DpiUnawareHostLeftOfThePrimary
    COMMAND ${run} left 144 ${unaware} --gtest_filter=DpiTest.HoldsOnTheMonitorLeftOfThePrimary)
  # The Wine fault that test meets (see HoldIn) shows as a skip, with its reason in the output.
  set_tests_properties(${prefix}DpiUnawareHostLeftOfThePrimary PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  set_tests_properties(${prefix}MonitorLeftOfThePrimary ${prefix}MonitorAboveThePrimary ${prefix}DpiAwareHost
    ${prefix}DpiUnawareHostOnThePrimary ${prefix}DpiUnawareHostLeftOfThePrimary
    PROPERTIES LABELS desktop RESOURCE_LOCK "display;desktop")
endfunction()

morvanec_desktop_hosts(Morvanec2DLL ${CMAKE_BINARY_DIR}/bin "" "")
if(MORVANEC_MSVC)
  morvanec_desktop_hosts(Morvanec2DLL_msvc ${CMAKE_BINARY_DIR}/bin/msvc _msvc msvc.)
endif()
