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
# The sample's window ends with Esc. The README at the package's top, "Building the sample", says
# more.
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
