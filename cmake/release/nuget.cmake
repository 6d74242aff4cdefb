# The release's NuGet package, Morvanec2DLL.VERSION.nupkg, made from the release zips beside it
# (ZIPS: the x64 zip, then the ARM64 one when there is one) with the .NET binding
# (dotnet/Morvanec2DLL), and its checksum beside it in the format `sha256sum -c` reads:
#   cmake -DDOTNET=dotnet -DSOURCE_DIR=DIR -DWORK_DIR=DIR -DOUT_DIR=DIR -DVERSION=V -DZIPS=ZIP[,ZIP]
#         -DREADME=README.md -DRECORD=FILE [-DSOURCE_URL=URL] -P cmake/release/nuget.cmake
# into OUT_DIR, through WORK_DIR (emptied first).
# The package's DLLs (and PDBs) are those of the zips' bin/, byte for byte, under
# runtimes/win-x64/native/ and runtimes/win-arm64/native/; its SOURCE.txt, which
# scripts/verify-release.sh reads, is the x64 zip's. Its entries carry the time the zips' do
# (SOURCE_DATE_EPOCH if the environment sets it, else the commit's time in RECORD), so that
# packing it again, in any folder, gives the same bytes. Its release notes are the x64 zip's
# CHANGELOG.md entry for VERSION; with SOURCE_URL, its repository element names that address and
# the commit.
foreach(var DOTNET SOURCE_DIR WORK_DIR OUT_DIR VERSION ZIPS README RECORD)
  if(NOT ${var})
    message(FATAL_ERROR "nuget.cmake needs -D${var}=...")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
morvanec_source_date("${RECORD}")
string(TIMESTAMP stamp "%Y-%m-%dT%H:%M:%SZ" UTC)

# Each zip's bin/, by the architecture its name ends with.
file(REMOVE_RECURSE "${WORK_DIR}")
string(REPLACE "," ";" ZIPS "${ZIPS}")
set(natives)
foreach(zip IN LISTS ZIPS)
  get_filename_component(name "${zip}" NAME_WLE)
  if(name MATCHES "-winarm64$")
    set(property NativeArm64)
  elseif(name MATCHES "-win64$")
    set(property NativeX64)
  else()
    message(FATAL_ERROR "${zip}: neither the x64 nor the ARM64 zip")
  endif()
  file(ARCHIVE_EXTRACT INPUT "${zip}" DESTINATION "${WORK_DIR}/zips")
  list(APPEND natives "-p:${property}=${WORK_DIR}/zips/${name}/bin")
  if(property STREQUAL "NativeX64")
    file(READ "${WORK_DIR}/zips/${name}/SOURCE.txt" record)
    string(REPLACE "with this zip's" "with this package's" record "${record}")
    file(WRITE "${WORK_DIR}/record/SOURCE.txt" "${record}")
    # The entry from its heading to the next version's, heading included.
    file(READ "${WORK_DIR}/zips/${name}/CHANGELOG.md" changelog)
    string(REGEX MATCH "\n## ${VERSION} [^\n]*\n(\n|[^#]|#[^#]|##[^ ])*" notes "${changelog}")
    if(NOT notes)
      message(FATAL_ERROR "${zip}: its CHANGELOG.md has no entry for ${VERSION}")
    endif()
    string(STRIP "${notes}" notes)
    file(WRITE "${WORK_DIR}/record/RELEASE-NOTES.md" "${notes}\n")
  endif()
endforeach()
if(NOT EXISTS "${WORK_DIR}/record/SOURCE.txt")
  message(FATAL_ERROR "no x64 zip among ${ZIPS}")
endif()

set(source_url)
if(SOURCE_URL)
  set(source_url "-p:SourceUrl=${SOURCE_URL}")
endif()
# NOTE: dotnet writes its first-run notice and telemetry notice into the output, and its
# intermediate files beside the project unless told another folder: the source stays untouched.
set(ENV{DOTNET_CLI_TELEMETRY_OPTOUT} 1)
set(ENV{DOTNET_NOLOGO} 1)
set(ENV{DOTNET_SKIP_FIRST_TIME_EXPERIENCE} 1)
execute_process(
  COMMAND "${DOTNET}" pack "${SOURCE_DIR}/dotnet/Morvanec2DLL/Morvanec2DLL.csproj" --nologo -c Release
    --artifacts-path "${WORK_DIR}/artifacts" -o "${WORK_DIR}/out"
    -p:Version=${VERSION} -p:DeterministicTimestamp=${stamp} -p:SourceCommit=${MORVANEC_COMMIT} ${source_url}
    -p:LicenseFile=${SOURCE_DIR}/LICENSE -p:PackageReadmeSource=${README} -p:SourceRecord=${WORK_DIR}/record/SOURCE.txt
    -p:ReleaseNotesFile=${WORK_DIR}/record/RELEASE-NOTES.md
    ${natives}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dotnet pack failed (${rc})")
endif()
set(package "Morvanec2DLL.${VERSION}.nupkg")
file(COPY_FILE "${WORK_DIR}/out/${package}" "${OUT_DIR}/${package}")
file(SHA256 "${OUT_DIR}/${package}" hash)
file(WRITE "${OUT_DIR}/${package}.sha256" "${hash}  ${package}\n")
message(STATUS "${OUT_DIR}/${package}")
