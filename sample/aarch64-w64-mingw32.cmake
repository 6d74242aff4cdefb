# A CMake toolchain file for building the sample, or a host of your own, for Windows on Arm (ARM64)
# on Linux with a clang toolchain for aarch64-w64-mingw32 that has a C runtime: its programs go by
# the target's name (aarch64-w64-mingw32-clang, -clang++, -windres) on PATH, as llvm-mingw names
# them. From the sample folder:
#   cmake -B build -DCMAKE_TOOLCHAIN_FILE=aarch64-w64-mingw32.cmake
#   cmake --build build        # build/demo.exe, the DLL beside it
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(CMAKE_C_COMPILER aarch64-w64-mingw32-clang)
set(CMAKE_CXX_COMPILER aarch64-w64-mingw32-clang++)
set(CMAKE_RC_COMPILER aarch64-w64-mingw32-windres)
# Programs from the build machine; libraries and headers from the toolchain's own target root,
# which its compiler knows. The sample finds the package by its folder (Morvanec2DLL_DIR).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
