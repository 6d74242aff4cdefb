# Builds the framework hosts as a host developer would from the release zip: packs the build with
# CPack into WORK_DIR and unpacks it; in its sample/, runs the host guide's commands: the
# sample's CMake project configured before the frameworks are there, the zip's frameworks.cmake
# fetching and building GLFW, SDL2 and SDL3 (from MIRROR, into FRAMEWORKS, a folder kept between
# runs, which it leaves as it is once made by the same recipe), and the sample's build, in the
# same folder, which must build glfw_host.exe, sdl2_host.exe and sdl_host.exe; then builds the
# scripted runs (scripted/) from the unpacked sources, in a build folder kept between runs.
include(${CMAKE_CURRENT_LIST_DIR}/../release/run.cmake)
file(REMOVE_RECURSE ${WORK_DIR}/unpacked)
run(${CPACK} --config ${BINARY_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unpacked ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/${PACKAGE_NAME}.zip)
set(package ${WORK_DIR}/unpacked/${PACKAGE_NAME})
set(sample ${package}/sample)

# A host developer who configures sample/ first (the guide's "Building the sample" comes before
# its frameworks) and fetches the frameworks after, building in the same folder: the configure
# says which hosts it leaves out, and the build finds the frameworks that came since. They come
# here into a folder of the cache, kept between runs: a link made after the fetch, in the folder
# the sample was told, stands in for their arrival there.
set(later ${WORK_DIR}/frameworks-later)
file(REMOVE ${later})
execute_process(COMMAND ${CMAKE_COMMAND} -B build -DCMAKE_TOOLCHAIN_FILE=mingw-w64-x86_64.cmake
                -DMORVANEC_FRAMEWORKS=${later} WORKING_DIRECTORY ${sample} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
foreach(host glfw_host sdl2_host sdl_host)
  string(FIND "${out}" "${host}.c left out: no " said)
  string(FIND "${out}" "(none in ${later}, " why)
  if(NOT rc EQUAL 0 OR said LESS 0 OR why LESS 0)
    message(FATAL_ERROR "the zip's sample project, configured before the frameworks came, did not say it left "
                        "${host}.c out, and why:\n${out}")
  endif()
endforeach()

# Its progress shown as it goes: the first run builds for minutes.
execute_process(COMMAND ${CMAKE_COMMAND} -DPREFIX=${FRAMEWORKS} -DMIRROR=${MIRROR} -P frameworks.cmake
                WORKING_DIRECTORY ${sample} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the zip's sample/frameworks.cmake failed")
endif()
file(CREATE_LINK ${FRAMEWORKS} ${later} SYMBOLIC)
run(${CMAKE_COMMAND} -E chdir ${sample} ${CMAKE_COMMAND} --build build)
foreach(file glfw_host.exe sdl2_host.exe sdl_host.exe Morvanec2DLLx64.dll)
  if(NOT EXISTS ${sample}/build/${file})
    message(FATAL_ERROR "the zip's sample project made no ${file}")
  endif()
endforeach()

# NOTE: the zip's entries carry the source's date, not the time they were unpacked, so a changed
# host would look older than its object in the kept build folder. HACK: touched.
file(TOUCH ${sample}/glfw_host.c ${sample}/sdl2_host.c ${sample}/sdl_host.c)
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/scripted -B ${WORK_DIR}/scripted -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DPACKAGE=${package} -DHOSTKIT=${SOURCE_DIR}/hostkit -Dglfw3_DIR=${FRAMEWORKS}/lib/cmake/glfw3
    -DSDL2_DIR=${FRAMEWORKS}/lib/cmake/SDL2 -DSDL3_DIR=${FRAMEWORKS}/lib/cmake/SDL3)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/scripted)
