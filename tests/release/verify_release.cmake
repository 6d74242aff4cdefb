# scripts/verify-release.sh on release zips packed from this build (unsigned, into WORK_DIR), each
# under a name it may come by: saved again by a browser, renamed by hand. The script must take the
# release for what its contents say it is, rebuilding it from this source's files: a good zip
# passes whatever it is called, the ARM64 one too (ARM64_BINARY_DIR, if given); one with a byte of
# its DLL changed fails, naming the DLL. Then a release made with MORVANEC_SOURCE_URL, from a build
# of the GNU DLL alone configured here (TOOLCHAIN), which takes seconds: the package check holds its
# SOURCE.txt and guide to the address, and the script prints it and verifies the release. The
# NuGet package of this build, if it made one (NUGET_PACKAGE), passes too; changed, it fails.
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
file(REMOVE_RECURSE ${WORK_DIR})

# Packs the release of the build in BINARY_DIR into WORK_DIR/DIR, unsigned.
function(pack binary_dir dir)
  run(${CMAKE_COMMAND} -E env --unset=MORVANEC_SIGN_PFX --unset=MORVANEC_SIGN_PASSWORD_FILE
      ${CPACK} --config ${binary_dir}/CPackConfig.cmake -B ${WORK_DIR}/${dir})
endfunction()

pack(${BINARY_DIR} fresh)
set(fresh ${WORK_DIR}/fresh/${PACKAGE_NAME}.zip)

# The same zip with one byte of the DLL changed, in the middle of its code, packed again as the
# release is (cmake/release/zip.cmake), with the same time.
file(MAKE_DIRECTORY ${WORK_DIR}/changed)
run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/changed ${CMAKE_COMMAND} -E tar xf ${fresh})
set(dll ${WORK_DIR}/changed/${PACKAGE_NAME}/bin/Morvanec2DLLx64.dll)
change_one_byte(${dll})
file(STRINGS ${WORK_DIR}/changed/${PACKAGE_NAME}/SOURCE.txt date REGEX "^source date: ")
string(REGEX MATCH "[0-9]+" epoch "${date}")
set(changed ${WORK_DIR}/changed/out/${PACKAGE_NAME}.zip)
run(${CMAKE_COMMAND} -DSTAGED=${WORK_DIR}/changed/${PACKAGE_NAME} -DZIP=${changed} -DEPOCH=${epoch}
    -P ${CMAKE_CURRENT_LIST_DIR}/../../cmake/release/zip.cmake)

# Runs the script on a copy of ZIP called NAME: it must exit with RC and print each of the texts
# that follow, as they are.
function(expect name zip want_rc)
  file(MAKE_DIRECTORY ${WORK_DIR}/given)
  file(COPY_FILE ${zip} "${WORK_DIR}/given/${name}")
  execute_process(COMMAND bash ${SOURCE_DIR}/scripts/verify-release.sh --source ${SOURCE_DIR} "${WORK_DIR}/given/${name}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  message("${out}")
  foreach(text IN LISTS ARGN)
    string(FIND "${out}" "${text}" at)
    if(at LESS 0)
      string(STRIP "${text}" text)
      message(FATAL_ERROR "verify-release.sh on ${name}: no \"${text}\" in what it printed")
    endif()
  endforeach()
  if(NOT rc EQUAL want_rc)
    message(FATAL_ERROR "verify-release.sh on ${name}: exit code ${rc}, expected ${want_rc}")
  endif()
endfunction()

expect(${PACKAGE_NAME}.zip ${fresh} 0 "\nVERIFIED: ${PACKAGE_NAME}.zip is what commit ")
expect("${PACKAGE_NAME} (1).zip" ${fresh} 0
  "\nVERIFIED: ${PACKAGE_NAME} (1).zip (${PACKAGE_NAME}.zip) is what commit ")
expect(changed.zip ${changed} 1 "\nDIFFERS  bin/Morvanec2DLLx64.dll\n"
  "\nFAILED: changed.zip (${PACKAGE_NAME}.zip) is not what commit " " builds: bin/Morvanec2DLLx64.dll\n")
if(ARM64_BINARY_DIR)
  pack(${ARM64_BINARY_DIR} arm64)
  expect(download.zip ${WORK_DIR}/arm64/${ARM64_PACKAGE_NAME}.zip 0
    "\nVERIFIED: download.zip (${ARM64_PACKAGE_NAME}.zip) is what commit ")
endif()

# The NuGet package of this build (NUGET_PACKAGE, when it made one), as it is and with a byte of its
# ARM64 DLL changed, packed again.
if(NUGET_PACKAGE)
  expect(${NUGET_PACKAGE} ${BINARY_DIR}/${NUGET_PACKAGE} 0 "\nVERIFIED: ${NUGET_PACKAGE} is what commit ")
  set(unpacked ${WORK_DIR}/nuget-changed)
  file(MAKE_DIRECTORY ${unpacked})
  run(${CMAKE_COMMAND} -E chdir ${unpacked} ${CMAKE_COMMAND} -E tar xf ${BINARY_DIR}/${NUGET_PACKAGE})
  set(dll ${unpacked}/runtimes/win-arm64/native/Morvanec2DLLx64.dll)
  change_one_byte(${dll})
  file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${unpacked} ${unpacked}/*)
  run(${CMAKE_COMMAND} -E chdir ${unpacked} ${CMAKE_COMMAND} -E tar cf ${WORK_DIR}/changed.nupkg --format=zip ${entries})
  expect(changed.nupkg ${WORK_DIR}/changed.nupkg 1 "\nDIFFERS  runtimes/win-arm64/native/Morvanec2DLLx64.dll\n"
    "\nFAILED: changed.nupkg (${NUGET_PACKAGE}) is not what commit ")
endif()

set(url https://example.org/morvanec2dll.git)
set(build ${WORK_DIR}/with-source)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DBUILD_TESTING=OFF
    -DMORVANEC_MSVC=OFF -DMORVANEC_BUILD_ARM64=OFF -DMORVANEC_SOURCE_URL=${url})
run(${CMAKE_COMMAND} -E env --unset=MORVANEC_SIGN_PFX --unset=MORVANEC_SIGN_PASSWORD_FILE
    ${CMAKE_COMMAND} --build ${build} --target release)
run(${CMAKE_COMMAND} -DCPACK=${CPACK} -DBINARY_DIR=${build} -DWORK_DIR=${WORK_DIR}/with-source-package
    -DPACKAGE_NAME=${PACKAGE_NAME} -DBUILT=${build}/bin/Morvanec2DLLx64.dll -DGNU_IMPORT_LIBRARY=ON
    -DRECORD=${build}/src/source_commit.cmake -DSOURCE_URL=${url} -DOSSLSIGNCODE=${OSSLSIGNCODE}
    -P ${CMAKE_CURRENT_LIST_DIR}/package.cmake)
expect(with-source.zip ${build}/${PACKAGE_NAME}.zip 0 "\nsource: ${url}\n"
  "\nVERIFIED: with-source.zip (${PACKAGE_NAME}.zip) is what commit ")
file(REMOVE_RECURSE ${WORK_DIR})
