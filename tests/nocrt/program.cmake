# A program of the behaviours of this folder that needs no C runtime, built with the sources of
# the checks and the host, and of each behaviour, and ENTRY as its entry point (no C runtime
# calls main). The test program (CMakeLists.txt here) and the self-test (selftest/) are two.
#   morvanec_nocrt_program(TARGET ENTRY SOURCE...)   SOURCE: the file that holds ENTRY, if not main.c
# Variables, set before: MORVANEC_ARM64_KERNEL32_LIB and MORVANEC_ARM64_USER32_LIB, import
# libraries to link by path (the ARM64 toolchain's); when unset, kernel32 and user32 are linked by
# name (mingw-w64's for x64).
set(MORVANEC_NOCRT_DIR ${CMAKE_CURRENT_LIST_DIR})
# The programs link KERNEL32 and USER32 alone (below), not the libraries CMake adds for Windows
# programs, which have no ARM64 builds here: for every program of the folder that includes this.
set(CMAKE_C_STANDARD_LIBRARIES "")
# NOTE: the ARM64 toolchain's linker flags name the folder of its import libraries with -L,
# unquoted (cmake/toolchains/clang-arm64.cmake): a build folder whose path has a space breaks the
# link. HACK: left out here, where those libraries are linked by path.
if(MORVANEC_ARM64_LIB_DIR)
  string(REPLACE "-L${MORVANEC_ARM64_LIB_DIR}" "" CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")
endif()
function(morvanec_nocrt_program target entry)
  set(sources main.c check.c host.c exports.c hook.c thread.c hold.c input.c binary.c)
  list(TRANSFORM sources PREPEND ${MORVANEC_NOCRT_DIR}/)
  add_executable(${target} ${sources} ${ARGN})
  set_target_properties(${target} PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
  target_include_directories(${target} PRIVATE ${MORVANEC_NOCRT_DIR} ${PROJECT_SOURCE_DIR}/include)
  # The version the DLL's version resource must carry.
  target_compile_definitions(${target} PRIVATE MORVANEC_VERSION="${MORVANEC_FILE_VERSION}")
  # NOTE: with no C runtime, nothing supplies memset, memcpy or a stack probe (__chkstk), yet a
  # compiler may call the first two for a struct copy or a zeroed array, or turn a byte loop into
  # them. HACK: check.c defines them with volatile accesses; -fno-builtin keeps the program's own
  # calls plain calls; no function has a frame large enough to need a probe (the link would fail).
  target_compile_options(${target} PRIVATE -Wall -Wextra -fno-builtin -fno-stack-protector)
  # Unwind data for the program's own functions: the stack walk behaviour starts in its window
  # procedure and must get through it to reach the library's frames.
  # NOTE: clang 16 writes none for aarch64-w64-mingw32 under -ffreestanding. HACK: not used (nothing
  # here needs it), and asked for outright.
  target_compile_options(${target} PRIVATE -fasynchronous-unwind-tables)
  target_link_options(${target} PRIVATE -nostdlib -Wl,--entry=${entry} -Wl,--subsystem,console)
  if(MORVANEC_ARM64_KERNEL32_LIB AND MORVANEC_ARM64_USER32_LIB)
    target_link_libraries(${target} PRIVATE ${MORVANEC_ARM64_KERNEL32_LIB} ${MORVANEC_ARM64_USER32_LIB})
  else()
    target_link_libraries(${target} PRIVATE kernel32 user32)
  endif()
endfunction()
