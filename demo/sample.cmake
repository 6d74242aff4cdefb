# Builds the sample host (demo.cpp) against the package it ships in, with the package's CMake
# config, which this folder's parent holds. With a cross toolchain, as on Linux:
#   cmake -S sample -B build -DCMAKE_TOOLCHAIN_FILE=your-mingw-w64-toolchain.cmake
#   cmake --build build        # build/demo.exe, the DLL beside it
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
