# Builds the sample host (demo.cpp) against the package it ships in, with the package's CMake
# config, which this folder's parent holds; the DLL goes beside demo.exe. From this folder:
#   Visual Studio, in a Developer Command Prompt for x64 (build\Release\demo.exe):
#     cmake -B build -A x64
#     cmake --build build --config Release
#   mingw-w64 on Windows, in an MSYS2 UCRT64 or MINGW64 shell (build/demo.exe):
#     cmake -B build -G "MinGW Makefiles"
#     cmake --build build
#   mingw-w64 on Linux, with the toolchain file beside this one (build/demo.exe):
#     cmake -B build -DCMAKE_TOOLCHAIN_FILE=mingw-w64-x86_64.cmake
#     cmake --build build
# The README at the package's top, "Building the sample", says more.
cmake_minimum_required(VERSION 3.20)
project(MorvanecSample LANGUAGES CXX)
# The package's own folder by name: found whatever CMAKE_FIND_ROOT_PATH_MODE_PACKAGE says.
set(Morvanec2DLL_DIR ${CMAKE_CURRENT_SOURCE_DIR}/../lib/cmake/Morvanec2DLL CACHE PATH "Morvanec2DLL's CMake package")
find_package(Morvanec2DLL 1 CONFIG REQUIRED)
add_executable(demo demo.cpp)
target_link_libraries(demo PRIVATE Morvanec2DLL::Morvanec2DLL user32 gdi32)
if(MINGW)
  # No runtime DLLs to ship beside it.
  target_link_options(demo PRIVATE -static)
endif()
# The DLL goes beside the program, the one folder it is loaded from.
add_custom_command(TARGET demo POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
  $<TARGET_FILE:Morvanec2DLL::Morvanec2DLL> $<TARGET_FILE_DIR:demo>)
