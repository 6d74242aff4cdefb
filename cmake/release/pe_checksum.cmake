# Writes the checksum field of a PE file's optional header (FILE), as lld-link /RELEASE and
# Authenticode tools compute it: the file's 16-bit little-endian words added with their carries
# folded back, the field itself counted as zero, plus the file's length.
# NOTE: GNU ld 2.40 leaves the field at zero, and osslsigncode writes the computed value when it
# signs or unsigns, so a signed DLL with its signature taken off would differ from the one built.
# HACK: a step after the link writes it (src/CMakeLists.txt), with printf and dd, as CMake writes
# no binary files.
include(${CMAKE_CURRENT_LIST_DIR}/binary_read.cmake)
morvanec_pe_read(pe "${FILE}")

# An odd length gets a zero byte; the field's four bytes count as zero.
math(EXPR odd "${pe_size} % 2")
if(odd)
  string(APPEND pe_hex "00")
endif()
math(EXPR field_at "${pe_checksum} * 2")
string(SUBSTRING "${pe_hex}" 0 ${field_at} before)
math(EXPR after_at "${field_at} + 8")
string(SUBSTRING "${pe_hex}" ${after_at} -1 after)
string(REGEX MATCHALL "...." words "${before}00000000${after}")
set(sum 0)
foreach(word IN LISTS words)
  string(SUBSTRING "${word}" 0 2 low)
  string(SUBSTRING "${word}" 2 2 high)
  math(EXPR sum "${sum} + 0x${high}${low}")
endforeach()
while(sum GREATER 65535)
  math(EXPR sum "(${sum} & 0xffff) + (${sum} >> 16)")
endwhile()
math(EXPR sum "${sum} + ${pe_size}")

# Its four bytes, low first, as printf's octal escapes.
set(escapes "")
foreach(shift 0 8 16 24)
  math(EXPR byte "(${sum} >> ${shift}) & 0xff")
  math(EXPR d2 "${byte} / 64")
  math(EXPR d1 "${byte} / 8 % 8")
  math(EXPR d0 "${byte} % 8")
  string(APPEND escapes "\\${d2}${d1}${d0}")
endforeach()
execute_process(COMMAND printf "${escapes}"
                COMMAND dd "of=${FILE}" bs=1 seek=${pe_checksum} conv=notrunc status=none
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write the checksum of ${FILE}")
endif()
