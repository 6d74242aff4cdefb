# Every shipped sample host (and the tests' own hosts that print what the samples print), one row
# each, held to the rules of a good host by rules.sh with real input under Wine: one test per row,
# named samples.ROW (arm64.samples.ROW in the ARM64 build), which prints one verdict per rule.
# Adding a sample is adding a row. Included by tests/CMakeLists.txt (the x64 build) and by the top
# CMakeLists.txt for the ARM64 build, which runs the rows of architecture arm64.
#
# A row: sample_row(NAME GROUP ARCHITECTURE BUILT [rules.sh options] -- PROGRAM [ARGUMENT...])
#   GROUP: the test's label (the group whose hosts the build step makes);
#   ARCHITECTURE: x64 or arm64, the build whose tests run it;
#   BUILT: true when this build makes the program; the row is listed as not run otherwise.
function(sample_row name group architecture built)
  if(MORVANEC_ARM64)
    set(this arm64)
    set(test arm64.samples.${name})
  else()
    set(this x64)
    set(test samples.${name})
  endif()
  if(NOT architecture STREQUAL this)
    return()
  endif()
  add_test(NAME ${test} COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/rules.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
    ${name} ${ARGN})
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK display LABELS ${group} TIMEOUT 300)
  if(NOT built)
    set_tests_properties(${test} PROPERTIES DISABLED TRUE)
  endif()
endfunction()

# Where the build step puts them: bin/ (the demo), the release zip's sample/ built as its guide
# says (tests/frameworks/; for the arm64 zip, tests/arm64-runtime/), tests/languages/, tests/dotnet/ (MORVANEC_DOTNET_PUBLISHED in the
# ARM64 build, which takes the x64 build's publish).
set(frameworks ${CMAKE_BINARY_DIR}/frameworks/unpacked/${MORVANEC_PACKAGE_NAME}/sample/build)
set(have_frameworks FALSE)
if(MORVANEC_FRAMEWORKS AND MINGW)
  set(have_frameworks TRUE)
endif()
set(languages ${CMAKE_BINARY_DIR}/languages)
set(published ${CMAKE_BINARY_DIR}/dotnet/publish)
if(MORVANEC_ARM64)
  set(published ${MORVANEC_DOTNET_PUBLISHED})
endif()
set(have_dotnet FALSE)
if(DOTNET OR (MORVANEC_ARM64 AND MORVANEC_DOTNET_PUBLISHED))
  set(have_dotnet TRUE)
endif()
set(have_luajit FALSE)
if(MORVANEC_LUAJIT AND EXISTS ${MORVANEC_LUAJIT}/luajit.exe)
  set(have_luajit TRUE)
endif()
set(have_go FALSE)
set(have_rust FALSE)
if(MORVANEC_GO AND EXISTS ${MORVANEC_GO})
  set(have_go TRUE)
endif()
if(MORVANEC_RUSTC AND EXISTS ${MORVANEC_RUSTC})
  set(have_rust TRUE)
endif()

sample_row(demo input x64 TRUE -- ${CMAKE_BINARY_DIR}/bin/morvanec_demo.exe)
# The arm64 zip's sample/demo.cpp as its guide builds it, with the ARM64 C runtime (tests/arm64-runtime/).
set(have_arm64_demo FALSE)
if(MORVANEC_ARM64_RUNTIME_HOSTS)
  set(have_arm64_demo TRUE)
endif()
sample_row(demo runtime arm64 ${have_arm64_demo} --
  ${MORVANEC_ARM64_RUNTIME_HOSTS}/sample-test/unpacked/${MORVANEC_PACKAGE_NAME}/sample/build/demo.exe)
sample_row(glfw_host frameworks x64 ${have_frameworks} -- ${frameworks}/glfw_host.exe)
sample_row(sdl2_host frameworks x64 ${have_frameworks} -- ${frameworks}/sdl2_host.exe)
# Under Wine 8 as Windows 8.1: SDL 3.2.10 faults on Wine 8's uxtheme otherwise (tests/frameworks/run.cmake).
sample_row(sdl_host frameworks x64 ${have_frameworks} --win81-under-wine8 -- ${frameworks}/sdl_host.exe)
# Wine maps the Unix root to drive Z:.
sample_row(lua_host languages x64 ${have_luajit} -- ${languages}/lua/luajit.exe Z:${languages}/lua/lua_host.lua)
sample_row(go_host languages x64 ${have_go} -- ${languages}/go/go_host.exe)
sample_row(rust_host languages x64 ${have_rust} -- ${languages}/rust/rust_host.exe)
sample_row(dotnet_console dotnet x64 ${have_dotnet} -- ${published}/ConsoleHost-win-x64/ConsoleHost.exe)
sample_row(dotnet_console dotnet arm64 ${have_dotnet} -- ${published}/ConsoleHost-win-arm64/ConsoleHost.exe)
sample_row(dotnet_winforms dotnet x64 ${have_dotnet} --win81-under-wine8 -- ${published}/WinFormsHost-win-x64/WinFormsHost.exe)
sample_row(dotnet_wpf dotnet x64 ${have_dotnet} -- ${published}/WpfHost-win-x64/WpfHost.exe)
# The tests' own: a game framework's host, and the zip's console host on the .NET Standard binding.
sample_row(dotnet_monogame dotnet x64 ${have_dotnet} --key-up-only -- ${published}/MonoGameHost-win-x64/MonoGameHost.exe)
sample_row(dotnet_netstandard_console dotnet x64 ${have_dotnet} -- ${published}/NetStandardHost-win-x64/NetStandardHost.exe)
