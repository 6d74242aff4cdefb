# A .NET Framework program with the package (FrameworkHost, restored by hosts.cmake into
# WORK_DIR/test-hosts): built for AnyCPU (with no PlatformTarget, here and as the SDK builds it on
# Windows) and for x64 it gets the x64 zip's DLL beside it (the package's
# buildTransitive/Morvanec2DLL.targets); for ARM64, the ARM64 zip's, when the package has one;
# built for x86 (by PlatformTarget or by runtime), or AnyCPU preferring 32-bit, it stops with the
# targets' error, which names the property to set. Builds only: no .NET Framework runs under Wine.
#   cmake -DDOTNET=dotnet -DWORK_DIR=DIR -DVERSION=V -P framework.cmake
set(ENV{DOTNET_CLI_TELEMETRY_OPTOUT} 1)
set(ENV{DOTNET_NOLOGO} 1)
set(ENV{DOTNET_SKIP_FIRST_TIME_EXPERIENCE} 1)
set(project ${WORK_DIR}/test-hosts/FrameworkHost)
set(out ${WORK_DIR}/framework-test)
set(native ${WORK_DIR}/nupkg/runtimes)

# Builds the project with the given properties into out/NAME; its output in `output`, its exit
# status in `rc`.
macro(build name)
  execute_process(COMMAND ${DOTNET} build ${project} --nologo --no-restore -o ${out}/${name} -p:MorvanecVersion=${VERSION} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
endmacro()

file(REMOVE_RECURSE ${out} ${project}/obj/Debug)
set(failures)
# Each case: its name, the runtime folder whose DLL it must get ("error": it must stop), then its
# properties.
# NOTE: on Windows alone, the SDK gives a .NET Framework exe with no runtime the runtime win-x86
# and marks it as its default (Microsoft.NET.RuntimeIdentifierInference.targets), which makes
# PlatformTarget x86 until its targets put AnyCPU back. HACK: anycpu_as_on_windows sets the two
# properties as the SDK does there.
set(cases
  "anycpu win-x64"
  "anycpu_as_on_windows win-x64 -p:RuntimeIdentifier=win-x86 -p:_UsingDefaultRuntimeIdentifier=true"
  "x64 win-x64 -p:PlatformTarget=x64"
  "arm64 win-arm64 -p:PlatformTarget=ARM64"
  "x86 error -p:PlatformTarget=x86"
  "x86_runtime error -p:RuntimeIdentifier=win-x86"
  "anycpu32 error -p:PlatformTarget=AnyCPU -p:Prefer32Bit=true"
  "anycpu_no_symbols win-x64 -p:Morvanec2DLLNativeSymbols=false")
foreach(case IN LISTS cases)
  separate_arguments(fields UNIX_COMMAND "${case}")
  list(POP_FRONT fields name runtime)
  if(NOT runtime STREQUAL "error" AND NOT EXISTS ${native}/${runtime})
    message(STATUS "${name}: the package has no ${runtime} DLL")
    continue()
  endif()
  build(${name} ${fields})
  if(runtime STREQUAL "error")
    if(rc EQUAL 0 OR NOT output MATCHES "error : Morvanec2DLL: Morvanec2DLLx64.dll is built for x64 and ARM64 alone, and this .NET Framework program would run as a 32-bit process")
      list(APPEND failures "${name}: the build did not stop with the package's error (exit ${rc}):\n${output}")
    else()
      message(STATUS "${name}: stopped, as it must")
    endif()
    continue()
  endif()
  if(NOT rc EQUAL 0)
    list(APPEND failures "${name}: the build failed (${rc}):\n${output}")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${out}/${name}/Morvanec2DLLx64.dll ${native}/${runtime}/native/Morvanec2DLLx64.dll
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(APPEND failures "${name}: FrameworkHost.exe did not get the package's ${runtime} DLL beside it")
    continue()
  endif()
  # The DLL's PDB beside it when the package has one, unless Morvanec2DLLNativeSymbols is false.
  set(pdb_wanted FALSE)
  if(EXISTS ${native}/${runtime}/native/Morvanec2DLLx64.pdb AND NOT name MATCHES "_no_symbols$")
    set(pdb_wanted TRUE)
  endif()
  if(EXISTS ${out}/${name}/Morvanec2DLLx64.pdb AND NOT pdb_wanted)
    list(APPEND failures "${name}: FrameworkHost.exe got the DLL's PDB beside it")
  elseif(pdb_wanted AND NOT EXISTS ${out}/${name}/Morvanec2DLLx64.pdb)
    list(APPEND failures "${name}: FrameworkHost.exe did not get the DLL's PDB beside it")
  else()
    message(STATUS "${name}: FrameworkHost.exe with the ${runtime} DLL beside it (its PDB: ${pdb_wanted})")
  endif()
endforeach()
file(REMOVE_RECURSE ${out} ${project}/obj/Debug)
if(failures)
  string(JOIN "\n" failures ${failures})
  message(FATAL_ERROR "${failures}")
endif()
