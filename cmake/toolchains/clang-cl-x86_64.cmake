# Build for 64-bit Windows with the MSVC command line and ABI, on Linux: Debian's clang-16 as
# clang-cl, lld-link-16 and llvm-rc-16, with mingw-w64's headers and import libraries in place of
# the Windows SDK. CMake sees MSVC, so this exercises the project's MSVC branch.
#
# There is no C or C++ runtime for this ABI here, so only what needs none can be built: the
# library, and C programs that bring the little they need themselves.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MORVANEC_NO_RUNTIME ON)

set(MORVANEC_LLVM_REQUIRED ON)
include(${CMAKE_CURRENT_LIST_DIR}/llvm16.cmake)
set(llvm_bin ${MORVANEC_LLVM_BIN})
set(mingw_include /usr/share/mingw-w64/include)
set(mingw_lib /usr/x86_64-w64-mingw32/lib)

# Made once, in the top build folder; compiler checks in scratch projects get the same folder.
if(NOT MORVANEC_CLANG_CL_DIR)
  set(MORVANEC_CLANG_CL_DIR ${CMAKE_BINARY_DIR}/clang-cl)
  # clang takes the MSVC command line when it is run as clang-cl, and CMake recognises an
  # MSVC-like clang by that command line; Debian's clang-16 package installs no such name.
  file(MAKE_DIRECTORY ${MORVANEC_CLANG_CL_DIR}/lib)
  file(CREATE_LINK ${llvm_bin}/clang ${MORVANEC_CLANG_CL_DIR}/clang-cl SYMBOLIC)
  # lld-link looks for NAME.lib, as in the Windows SDK; mingw-w64 calls its import libraries
  # libNAME.a. The few this project links:
  foreach(name kernel32 user32 msvcrt)
    file(CREATE_LINK ${mingw_lib}/lib${name}.a ${MORVANEC_CLANG_CL_DIR}/lib/${name}.lib SYMBOLIC)
  endforeach()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVANEC_CLANG_CL_DIR)

set(CMAKE_C_COMPILER ${MORVANEC_CLANG_CL_DIR}/clang-cl)
set(CMAKE_CXX_COMPILER ${MORVANEC_CLANG_CL_DIR}/clang-cl)
set(CMAKE_LINKER ${llvm_bin}/lld-link)
set(CMAKE_AR ${llvm_bin}/llvm-lib)
set(CMAKE_MT ${llvm_bin}/llvm-mt)
set(CMAKE_RC_COMPILER ${llvm_bin}/llvm-rc)

# mingw-w64's winnt.h includes the compiler's intrinsics headers, which do not compile in MSVC
# mode under mingw-w64's _mingw.h (it defines __attribute__ away for a compiler that is not GNU).
# Their include guards, set beforehand, keep them out; nothing here uses intrinsics.
set(skip_intrinsics "-D__X86INTRIN_H -D__IMMINTRIN_H -D__EMMINTRIN_H -D__XMMINTRIN_H -D__MMINTRIN_H")
# The rest of its full windows.h (OLE, smart cards) declares functions with attributes placed
# after the declarator, the GNU way, which MSVC mode rejects: WIN32_LEAN_AND_MEAN leaves it out.
set(CMAKE_C_FLAGS_INIT "--target=x86_64-pc-windows-msvc -imsvc ${mingw_include} ${skip_intrinsics} -DWIN32_LEAN_AND_MEAN=")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
set(CMAKE_RC_STANDARD_INCLUDE_DIRECTORIES ${mingw_include})

# Only the Windows libraries a target names, looked up among the links above.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every C program")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "Libraries linked into every C++ program")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "/LIBPATH:\"${MORVANEC_CLANG_CL_DIR}/lib\"")
endforeach()
# A test program would need the C runtime's start-up code: compiler checks build a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
