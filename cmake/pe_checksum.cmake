# Writes the checksum field of a PE file's optional header (FILE), as lld-link /RELEASE and
# Authenticode tools compute it: the file's 16-bit little-endian words added with their carries
# folded back, the field itself counted as zero, plus the file's length.
# NOTE: GNU ld 2.40 leaves the field at zero, and osslsigncode writes the computed value when it
# signs or unsigns, so a signed DLL with its signature taken off would differ from the one built.
# HACK: a step after the link writes it (src/CMakeLists.txt), with printf and dd, as CMake writes
# no binary files.
file(READ "${FILE}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")

# The little-endian number of COUNT bytes at byte OFFSET.
function(read_le out offset count)
  set(value 0)
  math(EXPR last "${offset} + ${count} - 1")
  foreach(i RANGE ${last} ${offset} -1)
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR value "(${value} << 8) + 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The field: in the optional header, 64 bytes in for PE32 and PE32+ alike.
read_le(pe 60 4)
math(EXPR field "${pe} + 4 + 20 + 64")

# An odd length gets a zero byte; the field's four bytes count as zero.
if(size GREATER 0 AND NOT (size GREATER field))
  message(FATAL_ERROR "${FILE} is not a PE file")
endif()
math(EXPR odd "${size} % 2")
if(odd)
  string(APPEND hex "00")
endif()
math(EXPR field_at "${field} * 2")
string(SUBSTRING "${hex}" 0 ${field_at} before)
math(EXPR after_at "${field_at} + 8")
string(SUBSTRING "${hex}" ${after_at} -1 after)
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
math(EXPR sum "${sum} + ${size}")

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
                COMMAND dd "of=${FILE}" bs=1 seek=${field} conv=notrunc status=none
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write the checksum of ${FILE}")
endif()
