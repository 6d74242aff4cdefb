# The release zip's sample host, built from the unpacked zip alone and run under Wine with real
# input: packs the build with CPack into WORK_DIR and unpacks it; builds sample/ by the commands
# the host guide gives, with the zip's own CMake project and toolchain file (which finds packages
# in the target root only, as usual cross toolchains do); builds it twice more with the demo's
# scripted run (sample_zip/: through find_package, and through the import library; the scripted
# run with the repository's hostkit/, which the zip does not hold) and runs both to a PASS
# (sample_run.cmake). SAMPLE_TOOLCHAIN names the toolchain file in sample/ (the x64 one by default).
# Without EMULATOR it only builds, and keeps WORK_DIR for a pass that runs the programs elsewhere
# (the ARM64 pass, tests/arm64-runtime/).
if(NOT SAMPLE_TOOLCHAIN)
  set(SAMPLE_TOOLCHAIN mingw-w64-x86_64.cmake)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
run(${CPACK} --config ${BINARY_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unpacked ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/${PACKAGE_NAME}.zip)
set(package ${WORK_DIR}/unpacked/${PACKAGE_NAME})

# The zip alone, by the host guide's commands for a cross build: from sample/, its CMakeLists.txt
# and the toolchain file beside it.
run(${CMAKE_COMMAND} -E chdir ${package}/sample ${CMAKE_COMMAND} -B build -DCMAKE_TOOLCHAIN_FILE=${SAMPLE_TOOLCHAIN})
run(${CMAKE_COMMAND} -E chdir ${package}/sample ${CMAKE_COMMAND} --build build)
foreach(file demo.exe Morvanec2DLLx64.dll)
  if(NOT EXISTS ${package}/sample/build/${file})
    message(FATAL_ERROR "the zip's sample project made no ${file}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/sample_zip -B ${WORK_DIR}/scripted -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY -DPACKAGE=${package} -DDEMO=${SOURCE_DIR}/demo
    -DHOSTKIT=${SOURCE_DIR}/hostkit)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/scripted)
if(NOT EMULATOR)
  return()
endif()
set(SCRIPTED ${WORK_DIR}/scripted)
include(${CMAKE_CURRENT_LIST_DIR}/sample_run.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
