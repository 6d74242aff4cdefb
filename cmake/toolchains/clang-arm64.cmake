# Build for Windows on Arm (ARM64) with Debian's clang-16 and LLVM 16's lld (its MinGW driver),
# with mingw-w64's headers. CMake sees a MinGW toolchain; MORVANEC_ARM64 sends the library to a
# branch of its own (src/CMakeLists.txt).
#
# Debian has no C or C++ runtime for Windows on ARM64 (no ARM64 mingw-w64 CRT, no libc++ for it)
# and no ARM64 import libraries: the toolchain makes KERNEL32's and USER32's with llvm-dlltool, and
# only what needs no runtime is built: the library, and the test hosts of tests/nocrt/.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(MORVANEC_ARM64 ON)
set(MORVANEC_NO_RUNTIME ON)

set(MORVANEC_LLVM_REQUIRED ON)
include(${CMAKE_CURRENT_LIST_DIR}/llvm16.cmake)
set(llvm_bin ${MORVANEC_LLVM_BIN})
set(target aarch64-w64-mingw32)
set(mingw_include /usr/share/mingw-w64/include)

set(CMAKE_C_COMPILER ${llvm_bin}/clang)
set(CMAKE_CXX_COMPILER ${llvm_bin}/clang++)
set(CMAKE_C_COMPILER_TARGET ${target})
set(CMAKE_CXX_COMPILER_TARGET ${target})
# llvm-windres writes an ARM64 resource object for this target, and takes the headers as windres does.
set(CMAKE_RC_COMPILER ${llvm_bin}/llvm-windres)
set(CMAKE_RC_FLAGS_INIT "--target=${target} -I${mingw_include}")
# Unwind data for every function: Windows on ARM64 walks stacks (exceptions, debuggers, crash
# reports, RtlCaptureStackBackTrace) by it alone.
# NOTE: clang 16 drops it by default for this target under -ffreestanding, which programs with no
# C runtime use. HACK: asked for here, which no later option turns off.
set(CMAKE_C_FLAGS_INIT "-isystem ${mingw_include} -fasynchronous-unwind-tables")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")

# Import libraries for ARM64, made once in the top build folder (compiler checks in scratch
# projects get the same folder). Their .def files list what mingw-w64's x64 import libraries
# export, so that any program of ours finds the Win32 calls it uses; an import library names
# functions only, so the DLLs linked against it import just what they call.
if(NOT MORVANEC_ARM64_LIB_DIR)
  set(MORVANEC_ARM64_LIB_DIR ${CMAKE_BINARY_DIR}/arm64-lib)
  file(MAKE_DIRECTORY ${MORVANEC_ARM64_LIB_DIR})
  foreach(name kernel32 user32)
    execute_process(COMMAND ${llvm_bin}/llvm-nm /usr/x86_64-w64-mingw32/lib/lib${name}.a
                    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+" imports "${symbols}")
    list(TRANSFORM imports REPLACE " I __imp_" "    ")
    list(REMOVE_DUPLICATES imports)
    list(SORT imports)
    string(TOUPPER ${name} upper)
    string(REPLACE ";" "\n" imports "${imports}")
    file(WRITE ${MORVANEC_ARM64_LIB_DIR}/${name}.def "LIBRARY ${upper}.dll\nEXPORTS\n${imports}\n")
    execute_process(COMMAND ${llvm_bin}/llvm-dlltool -m arm64 -d ${MORVANEC_ARM64_LIB_DIR}/${name}.def
                            -l ${MORVANEC_ARM64_LIB_DIR}/lib${name}.a COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVANEC_ARM64_LIB_DIR)
# For programs that link them by path; `kernel32` and `user32` by name find them as well.
set(MORVANEC_ARM64_KERNEL32_LIB ${MORVANEC_ARM64_LIB_DIR}/libkernel32.a)
set(MORVANEC_ARM64_USER32_LIB ${MORVANEC_ARM64_LIB_DIR}/libuser32.a)

# Linked by LLVM 16's lld (Debian's default ld.lld is LLVM 14's), with no runtime start-up files
# or default libraries: each program names the Windows libraries it links.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every C program")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every C++ program")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "--ld-path=${llvm_bin}/ld.lld -nostdlib -L${MORVANEC_ARM64_LIB_DIR}")
endforeach()
# A test program would need the C runtime's start-up code: compiler checks build a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_AR ${llvm_bin}/llvm-ar)
set(CMAKE_RANLIB ${llvm_bin}/llvm-ranlib)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The ARM64 pass runs CTest inside the Debian 13 arm64 root (scripts/env/debian13-arm64.sh), where this is
# Wine for arm64.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
