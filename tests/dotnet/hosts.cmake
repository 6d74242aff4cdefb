# Builds the .NET sample hosts as a C# developer would from the release: unpacks the x64 zip (the
# release target made it, and the NuGet package beside it), puts the package in a folder feed of
# its own, which a NuGet.Config above the samples names beside NuGet's usual sources, and
# publishes each sample from the zip's sample/dotnet/ for each runtime it is run for, self-contained,
# into WORK_DIR/publish/HOST-RID; and so the hosts of the tests alone (TEST_HOSTS: folders beside
# this file, copied first, told the package's version as MorvanecVersion and where the zip's
# console host's Program.cs is as ConsoleHostSource). Each must get the zip's own DLL of that
# architecture beside it, and NetStandardHost the package's .NET Standard binding. Then it
# restores FrameworkHost (.NET Framework), which framework.cmake builds, and builds the binding's
# xUnit tests (Morvanec2DLL.Tests) into WORK_DIR/binding-tests: the tests run with no network.
#   cmake -DDOTNET=dotnet -DBINARY_DIR=DIR -DWORK_DIR=DIR -DPACKAGE_NAME=NAME -DARM64_PACKAGE_NAME=NAME
#         -DVERSION=V -DHOSTS=HOST:RID,... -DTEST_HOSTS=HOST:RID,... -P hosts.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../release/run.cmake)
set(ENV{DOTNET_CLI_TELEMETRY_OPTOUT} 1)
set(ENV{DOTNET_NOLOGO} 1)
set(ENV{DOTNET_SKIP_FIRST_TIME_EXPERIENCE} 1)
set(nupkg Morvanec2DLL.${VERSION}.nupkg)

file(REMOVE_RECURSE ${WORK_DIR}/unpacked ${WORK_DIR}/feed ${WORK_DIR}/publish ${WORK_DIR}/test-hosts ${WORK_DIR}/readme-hosts
     ${WORK_DIR}/nupkg ${WORK_DIR}/binding-tests)
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked ${WORK_DIR}/feed ${WORK_DIR}/nupkg)
foreach(zip ${PACKAGE_NAME} ${ARM64_PACKAGE_NAME})
  if(zip)
    run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unpacked ${CMAKE_COMMAND} -E tar xf ${BINARY_DIR}/${zip}.zip)
  endif()
endforeach()
file(COPY ${BINARY_DIR}/${nupkg} DESTINATION ${WORK_DIR}/feed)
run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/nupkg ${CMAKE_COMMAND} -E tar xf ${BINARY_DIR}/${nupkg})
file(WRITE ${WORK_DIR}/NuGet.Config [[<?xml version="1.0" encoding="utf-8"?>
<configuration>
  <packageSources>
    <add key="Morvanec2DLL" value="feed" />
  </packageSources>
</configuration>
]])

# NOTE: NuGet takes a package whose id and version it has in its global packages folder from there,
# never again from a feed: one packed again under the same version is not seen. HACK: that
# version's folder is removed first, under a lock, so that two builds do not race for it.
execute_process(COMMAND ${DOTNET} nuget locals global-packages --list OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "global-packages: ([^\n]+)")
  message(FATAL_ERROR "dotnet names no global packages folder:\n${out}")
endif()
string(STRIP "${CMAKE_MATCH_1}" packages)
set(cached ${packages}/morvanec2dll)
file(MAKE_DIRECTORY ${cached})
file(LOCK ${cached} DIRECTORY GUARD PROCESS TIMEOUT 1800)
file(REMOVE_RECURSE ${cached}/${VERSION})

# Publishes the project in folder PROJECT for RID into WORK_DIR/publish/HOST-RID, with the
# arguments that follow, and checks the DLL beside it.
function(publish host rid project)
  set(zip ${PACKAGE_NAME})
  if(rid STREQUAL "win-arm64")
    set(zip ${ARM64_PACKAGE_NAME})
  endif()
  set(out ${WORK_DIR}/publish/${host}-${rid})
  message(STATUS "dotnet publish ${host} for ${rid}")
  execute_process(COMMAND ${DOTNET} publish ${project} --nologo -c Release -r ${rid} --self-contained -o ${out} ${ARGN}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dotnet publish of ${project} for ${rid} failed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${out}/Morvanec2DLLx64.dll
                  ${WORK_DIR}/unpacked/${zip}/bin/Morvanec2DLLx64.dll RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${host} for ${rid} did not get the DLL of ${zip}.zip beside it")
  endif()
endfunction()

# The samples from the zip, then the tests' own hosts from a copy.
foreach(kind IN ITEMS sample test)
  set(entries ${HOSTS})
  if(kind STREQUAL "test")
    set(entries ${TEST_HOSTS})
  endif()
  string(REPLACE "," ";" entries "${entries}")
  foreach(entry IN LISTS entries)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 host)
    list(GET entry 1 rid)
    if(kind STREQUAL "sample")
      publish(${host} ${rid} ${WORK_DIR}/unpacked/${PACKAGE_NAME}/sample/dotnet/${host})
    else()
      file(COPY ${CMAKE_CURRENT_LIST_DIR}/${host} DESTINATION ${WORK_DIR}/test-hosts)
      publish(${host} ${rid} ${WORK_DIR}/test-hosts/${host} -p:MorvanecVersion=${VERSION}
        -p:ConsoleHostSource=${WORK_DIR}/unpacked/${PACKAGE_NAME}/sample/dotnet/ConsoleHost/Program.cs)
    endif()
  endforeach()
endforeach()
# With Morvanec2DLLNativeSymbols false, the DLL's PDB stays out of the publish; without, it comes
# when the package has one.
publish(ConsoleHost-no-symbols win-x64 ${WORK_DIR}/unpacked/${PACKAGE_NAME}/sample/dotnet/ConsoleHost
        -p:Morvanec2DLLNativeSymbols=false)
if(EXISTS ${WORK_DIR}/publish/ConsoleHost-no-symbols-win-x64/Morvanec2DLLx64.pdb)
  message(FATAL_ERROR "ConsoleHost published with Morvanec2DLLNativeSymbols false got the DLL's PDB")
endif()
if(EXISTS ${WORK_DIR}/nupkg/runtimes/win-x64/native/Morvanec2DLLx64.pdb AND
   NOT EXISTS ${WORK_DIR}/publish/ConsoleHost-win-x64/Morvanec2DLLx64.pdb)
  message(FATAL_ERROR "ConsoleHost did not get the DLL's PDB beside it")
endif()
if(EXISTS ${WORK_DIR}/publish/NetStandardHost-win-x64)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/publish/NetStandardHost-win-x64/Morvanec2DLL.dll
                  ${WORK_DIR}/nupkg/lib/netstandard2.0/Morvanec2DLL.dll RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "NetStandardHost did not get the package's .NET Standard binding")
  endif()
endif()

# FrameworkHost is built at test time, when another build may be renewing this version in NuGet's
# global packages folder (above): it takes its packages from a folder of its own. Restored for
# win-x86 too, the runtime the SDK gives a .NET Framework exe on Windows (framework.cmake).
file(COPY ${CMAKE_CURRENT_LIST_DIR}/FrameworkHost DESTINATION ${WORK_DIR}/test-hosts)
run(${DOTNET} restore ${WORK_DIR}/test-hosts/FrameworkHost --packages ${WORK_DIR}/test-hosts/packages
    -p:MorvanecVersion=${VERSION} -p:RuntimeIdentifiers=win-x86)
# The README's whole hosts, restored into the same folder for the test that builds them.
run(${CMAKE_COMMAND} -DDOTNET=${DOTNET} -DREADME=${BINARY_DIR}/nuget-readme/README.md -DWORK_DIR=${WORK_DIR}
    -DMODE=restore -P ${CMAKE_CURRENT_LIST_DIR}/readme_hosts.cmake)
run(${DOTNET} build ${CMAKE_CURRENT_LIST_DIR}/Morvanec2DLL.Tests --nologo --artifacts-path ${WORK_DIR}/binding-tests)
