# A CMake toolchain file for building the sample, or a host of your own, for 64-bit Windows on
# Linux with mingw-w64 (Debian and Ubuntu: package g++-mingw-w64-x86-64). From the sample folder:
#   cmake -B build -DCMAKE_TOOLCHAIN_FILE=mingw-w64-x86_64.cmake
#   cmake --build build        # build/demo.exe, the DLL beside it
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Libraries, headers and packages from the target system's root alone, never the build machine's.
# The sample finds the package by its folder (Morvanec2DLL_DIR), which this does not stop.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
