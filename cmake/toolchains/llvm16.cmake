# The LLVM 16 tools that the MSVC-ABI build runs: clang (as clang-cl), lld-link, llvm-rc, llvm-lib
# and llvm-mt, from Debian's clang-16, lld-16 and llvm-16. LLVM 14's lld-link, Debian's default,
# numbers the exports from 0 with an empty slot, hence 16. The one place they are checked:
# included (top CMakeLists.txt, cmake/toolchains/clang-cl-x86_64.cmake), it sets MORVANEC_LLVM_BIN and
# MORVANEC_LLVM_MISSING (the tools not found), and fails if MORVANEC_LLVM_REQUIRED is set and a
# tool is missing; run as `cmake -P` (scripts/env.sh), it fails when any is missing.
set(MORVANEC_LLVM_BIN /usr/lib/llvm-16/bin)
set(MORVANEC_LLVM_MISSING "")
foreach(tool clang lld-link llvm-rc llvm-lib llvm-mt)
  if(NOT EXISTS ${MORVANEC_LLVM_BIN}/${tool})
    list(APPEND MORVANEC_LLVM_MISSING ${tool})
  endif()
endforeach()
if(MORVANEC_LLVM_MISSING AND (MORVANEC_LLVM_REQUIRED OR CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE))
  message(FATAL_ERROR "${MORVANEC_LLVM_BIN}: no ${MORVANEC_LLVM_MISSING}: install clang-16, lld-16 and llvm-16")
endif()
