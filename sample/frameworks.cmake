# Fetches and builds the frameworks that the framework hosts (glfw_host.c, sdl2_host.c,
# sdl_host.c) are tested with: GLFW 3.4, SDL 2.32.4 and SDL 3.2.10 for Windows x64, static
# libraries with their CMake packages. The sources are the upstream ones as Debian 13 packages
# them, its .orig tarballs, each checked against the SHA-256 below. From this folder:
#   cmake -P frameworks.cmake
# installs them into frameworks/ beside this file, where CMakeLists.txt finds them. Options, each
# -DNAME=VALUE before -P:
#   PREFIX     the folder to install into (frameworks/ beside this file)
#   TOOLCHAIN  the CMake toolchain file they are built with (the one beside this file:
#              mingw-w64-x86_64.cmake, or aarch64-w64-mingw32.cmake in the ARM64 package, for
#              which they are not tested); empty: CMake's default compiler and generator, untested
#   MIRROR     a Debian mirror to fetch from (https://deb.debian.org/debian)
# It builds once: a PREFIX that this recipe made is left as it is, and one that an older recipe
# made is made again. Needs CMake 3.20 or later, and the network for the first run.
cmake_minimum_required(VERSION 3.20)

# Each framework: its name, its tarball's folder and file in Debian's pool, the tarball's SHA-256,
# and the options it is built with, | between them. SDL is built for video and events alone.
# NOTE: Debian's SDL3 tarball (+ds) leaves out the shaders of SDL's GPU and 2D renderers, without
# which they do not build; and SDL 3.2.10 links its virtual joystick driver, which needs HIDAPI,
# whatever its joystick subsystem is set to. HACK: GPU and render off, the joystick subsystem and
# HIDAPI left on, HIDAPI's controller drivers off.
set(frameworks
  "glfw|pool/main/g/glfw3/glfw3_3.4.orig.tar.gz|c038d34200234d071fae9345bc455e4a8f2f544ab60150765d7704e08f3dac01|\
-DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF"
  "sdl2|pool/main/libs/libsdl2/libsdl2_2.32.4+dfsg.orig.tar.gz|d364cded8bf41f3f503014d3fb6473f1a7077ff468da1638dae4a6bec6ef2277|\
-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_AUDIO=OFF -DSDL_RENDER=OFF \
-DSDL_HAPTIC=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI_JOYSTICK=OFF"
  "sdl3|pool/main/libs/libsdl3/libsdl3_3.2.10+ds.orig.tar.xz|dede2b1f08d2a7c6c5ec558258de75c846c5e3ea5e5687f8b2f9d896c8467335|\
-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF -DSDL_AUDIO=OFF \
-DSDL_GPU=OFF -DSDL_RENDER=OFF -DSDL_CAMERA=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI_JOYSTICK=OFF -DSDL_POWER=OFF \
-DSDL_SENSOR=OFF -DSDL_DIALOG=OFF -DSDL_TRAY=OFF")

if(NOT DEFINED PREFIX)
  set(PREFIX ${CMAKE_CURRENT_LIST_DIR}/frameworks)
endif()
foreach(file mingw-w64-x86_64.cmake aarch64-w64-mingw32.cmake)
  if(NOT DEFINED TOOLCHAIN AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/${file})
    set(TOOLCHAIN ${CMAKE_CURRENT_LIST_DIR}/${file})
  endif()
endforeach()
if(NOT MIRROR)
  set(MIRROR https://deb.debian.org/debian)
endif()
get_filename_component(PREFIX ${PREFIX} ABSOLUTE)
if(TOOLCHAIN)
  get_filename_component(TOOLCHAIN ${TOOLCHAIN} ABSOLUTE)
  set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()

# What the recipe is: the table above and the toolchain file. A folder made by another is made
# again.
string(SHA256 recipe "${frameworks}")
if(TOOLCHAIN)
  file(SHA256 ${TOOLCHAIN} toolchain_hash)
  string(APPEND recipe " ${toolchain_hash}")
endif()
set(stamp ${PREFIX}/frameworks.stamp)

# Two builds into one folder at once wait for each other; the second finds it made.
file(LOCK ${PREFIX}.lock GUARD PROCESS TIMEOUT 3600 RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
  message(FATAL_ERROR "${PREFIX}.lock: ${locked}")
endif()
if(EXISTS ${stamp})
  file(READ ${stamp} made)
  if(made STREQUAL recipe)
    message(STATUS "GLFW, SDL2 and SDL3 already built in ${PREFIX}")
    return()
  endif()
  file(REMOVE_RECURSE ${PREFIX})
elseif(EXISTS ${PREFIX})
  message(FATAL_ERROR "${PREFIX} exists and was not made by this script: give another PREFIX, or delete it")
endif()

# Built beside the final folder and renamed into place once complete; the frameworks are configured
# for the final folder, which their pkg-config files name.
set(work ${PREFIX}.tmp)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)

# Runs a step of framework NAME, its output to its log; on failure shows the log's end and stops.
function(step name)
  execute_process(COMMAND ${ARGN} OUTPUT_FILE ${work}/${name}.step.log ERROR_FILE ${work}/${name}.step.log
                  RESULT_VARIABLE rc)
  file(READ ${work}/${name}.step.log out)
  file(APPEND ${work}/${name}.log "${out}")
  if(NOT rc EQUAL 0)
    string(LENGTH "${out}" length)
    if(length GREATER 3000)
      math(EXPR from "${length} - 3000")
      string(SUBSTRING "${out}" ${from} -1 out)
    endif()
    message(FATAL_ERROR "${out}\nbuilding ${name} failed; its whole log is ${work}/${name}.log")
  endif()
endfunction()

# Fetches PATH from the mirror into FILE for framework NAME, checked against its SHA256; stops,
# naming the cause, when the mirror cannot be reached or does not serve it, and when what came
# differs from the pinned hash. A failed fetch leaves nothing to compare: no hash is read from it.
function(fetch name path file sha256)
  file(DOWNLOAD ${MIRROR}/${path} ${file}.part STATUS status LOG log)
  list(GET status 0 code)
  if(NOT code EQUAL 0)
    file(REMOVE ${file}.part)
    list(GET status 1 reason)
    string(REPLACE "\"" "" reason "${reason}")
    # curl's "HTTP response code said error": the last answer's status line says which.
    string(REGEX MATCHALL "HTTP/[0-9.]+ [0-9][0-9][0-9][^\r\n]*" answers "${log}")
    if(code EQUAL 22 AND answers)
      list(GET answers -1 answer)
      string(REGEX REPLACE "^HTTP/[0-9.]+ " "" answer "${answer}")
      message(FATAL_ERROR "${name}: ${MIRROR} answered ${answer} for ${path}; another Debian mirror: -DMIRROR=URL")
    endif()
    message(FATAL_ERROR "${name}: cannot reach ${MIRROR} (${reason}) for ${path}")
  endif()
  file(SHA256 ${file}.part got)
  if(NOT got STREQUAL sha256)
    message(FATAL_ERROR "${name}: ${MIRROR}/${path} differs from the pinned SHA-256 ${sha256} (it has ${got}; "
                        "kept as ${file}.part)")
  endif()
  file(RENAME ${file}.part ${file})
endfunction()

foreach(framework IN LISTS frameworks)
  string(REPLACE "|" ";" fields "${framework}")
  list(GET fields 0 name)
  list(GET fields 1 path)
  list(GET fields 2 sha256)
  list(GET fields 3 options)
  separate_arguments(options UNIX_COMMAND "${options}")
  get_filename_component(tarball ${path} NAME)
  message(STATUS "${name}: fetching ${tarball}")
  fetch(${name} ${path} ${work}/${tarball} ${sha256})
  file(ARCHIVE_EXTRACT INPUT ${work}/${tarball} DESTINATION ${work}/src/${name})
  file(GLOB source LIST_DIRECTORIES true ${work}/src/${name}/*)
  message(STATUS "${name}: building (log: ${work}/${name}.log)")
  step(${name} ${CMAKE_COMMAND} -S ${source} -B ${work}/build/${name} ${toolchain} -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_INSTALL_PREFIX=${PREFIX} -DBUILD_SHARED_LIBS=OFF ${options})
  step(${name} ${CMAKE_COMMAND} --build ${work}/build/${name} --parallel ${jobs})
  step(${name} ${CMAKE_COMMAND} --install ${work}/build/${name} --prefix ${work}/prefix)
endforeach()

file(WRITE ${work}/prefix/frameworks.stamp "${recipe}")
file(RENAME ${work}/prefix ${PREFIX})
file(REMOVE_RECURSE ${work})
message(STATUS "GLFW, SDL2 and SDL3 built in ${PREFIX}")
