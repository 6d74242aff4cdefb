# Builds the sample host (demo.cpp) for @MORVANEC_GUIDE_ARCH@ against the package it ships in, with the
# package's CMake config, which this folder's parent holds; the DLL goes beside demo.exe. From
# this folder:
#   Visual Studio with its @MORVANEC_GUIDE_ARCH@ build tools (build\Release\demo.exe):
#     cmake -B build -A @MORVANEC_GUIDE_ARCH@
#     cmake --build build --config Release
#   mingw-w64 on Windows, in an MSYS2 @MORVANEC_SAMPLE_MSYS2@ shell (build/demo.exe):
#     cmake -B build -G "MinGW Makefiles"
#     cmake --build build
#   on Linux with @MORVANEC_SAMPLE_CROSS@ and the toolchain file beside this one
#   (build/demo.exe):
#     cmake -B build -DCMAKE_TOOLCHAIN_FILE=@MORVANEC_SAMPLE_TOOLCHAIN@
#     cmake --build build
# The sample's window ends with Esc. The framework hosts (glfw_host.c on GLFW 3.4, sdl2_host.c on
# SDL 2.32, sdl_host.c on SDL 3.2) are built too when CMake finds the framework: in frameworks/
# here, where `cmake -P frameworks.cmake` builds all three, or in the folder given as
# -DMORVANEC_FRAMEWORKS=DIR, or by each package folder, for example
#   -Dglfw3_DIR=C:/GLFW/lib/cmake/glfw3 -DSDL2_DIR=C:/SDL2/cmake -DSDL3_DIR=C:/SDL3/cmake
# The README at the package's top, "Building the sample" and "Hosts on frameworks", says more.
cmake_minimum_required(VERSION 3.20)
project(MorvanecSample LANGUAGES C CXX)
# The package's own folder by name: found whatever CMAKE_FIND_ROOT_PATH_MODE_PACKAGE says.
set(Morvanec2DLL_DIR ${CMAKE_CURRENT_SOURCE_DIR}/../lib/cmake/Morvanec2DLL CACHE PATH "Morvanec2DLL's CMake package")
find_package(Morvanec2DLL 1 CONFIG REQUIRED)

# A host program of the given sources and libraries, with the DLL beside it, the one folder it is
# loaded from, and beside it too every other DLL it links (a framework built as a DLL).
function(morvanec_sample name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE Morvanec2DLL::Morvanec2DLL)
  if(MINGW)
    # No runtime DLLs to ship beside it.
    target_link_options(${name} PRIVATE -static)
  endif()
  set(dlls $<TARGET_FILE:Morvanec2DLL::Morvanec2DLL>)
  if(NOT CMAKE_VERSION VERSION_LESS 3.21)
    list(APPEND dlls $<TARGET_RUNTIME_DLLS:${name}>)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${dlls} $<TARGET_FILE_DIR:${name}> COMMAND_EXPAND_LISTS)
endfunction()

morvanec_sample(demo demo.cpp)
target_link_libraries(demo PRIVATE user32 gdi32)

# The frameworks where frameworks.cmake installs them, unless a package folder is given.
set(MORVANEC_FRAMEWORKS ${CMAKE_CURRENT_SOURCE_DIR}/frameworks CACHE PATH "Where frameworks.cmake installed GLFW, SDL2 and SDL3")
foreach(package "glfw3;lib/cmake/glfw3" "SDL2;lib/cmake/SDL2" "SDL3;lib/cmake/SDL3")
  list(GET package 0 name)
  list(GET package 1 folder)
  if(NOT ${name}_DIR AND EXISTS ${MORVANEC_FRAMEWORKS}/${folder})
    set(${name}_DIR ${MORVANEC_FRAMEWORKS}/${folder} CACHE PATH "${name}'s CMake package")
  endif()
endforeach()

# The versions the hosts are tested with, and later ones of the same major version, which the
# hosts are written for but the tests do not run.
find_package(glfw3 3.4 CONFIG QUIET)
if(glfw3_FOUND)
  morvanec_sample(glfw_host glfw_host.c)
  target_link_libraries(glfw_host PRIVATE glfw)
endif()
find_package(SDL2 2.32 CONFIG QUIET)
if(SDL2_FOUND)
  morvanec_sample(sdl2_host sdl2_host.c)
  target_link_libraries(sdl2_host PRIVATE SDL2::SDL2)
endif()
find_package(SDL3 3.2 CONFIG QUIET)
if(SDL3_FOUND)
  morvanec_sample(sdl_host sdl_host.c)
  target_link_libraries(sdl_host PRIVATE SDL3::SDL3)
endif()
