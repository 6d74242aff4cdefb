# Reads the binary files a release is made of, PE images and zips, in CMake, which reads a file as
# a hex dump (two digits a byte) and writes no binary files. The build takes the PE header from
# here (cmake/release/pe_checksum.cmake), and the release checks all they read of a DLL or a zip.
#   morvanec_pe_read(PE FILE)      FILE's dump and headers, as variables PE_* in the caller
#   morvanec_pe_directory(RVA SIZE PE INDEX), morvanec_pe_offset(OUT PE RVA)
#   morvanec_pe_codeview(PE)       the PDB the image names: PE_pdb_guid, PE_pdb_age, PE_pdb_name
#   morvanec_pe_debug_entry(OUT PE TYPE)  where the image's debug data of a type is
#   morvanec_pe_cet_compatible(OUT PE)  1 when the image is marked CET shadow-stack compatible
#   morvanec_zip_read(ZIP FILE)    FILE's dump and entries, as variables ZIP_* in the caller
#   morvanec_le(OUT DUMP OFFSET COUNT), morvanec_le_fields(DUMP BASE [NAME OFFSET COUNT]...),
#   morvanec_text(OUT DUMP OFFSET COUNT),
#   morvanec_bytes_at(OUT DUMP OFFSET HEX_DIGITS)
# Functions are given the name of the variable that holds a dump, not the dump, which a call
# would copy. Offsets count bytes from the start of the file.
include_guard(GLOBAL)
cmake_policy(VERSION 3.20)

# The little-endian number of COUNT bytes (at most 4) at OFFSET of the dump in the variable DUMP.
function(morvanec_le out dump offset count)
  math(EXPR at "${offset} * 2")
  math(EXPR digits "${count} * 2")
  string(LENGTH "${${dump}}" length)
  math(EXPR end "${at} + ${digits}")
  if(end GREATER length)
    message(FATAL_ERROR "${count} bytes at ${offset}: past the end of a ${length}-digit dump")
  endif()
  string(SUBSTRING "${${dump}}" ${at} ${digits} field)
  string(REGEX MATCHALL ".." bytes "${field}")
  list(REVERSE bytes)
  list(JOIN bytes "" field)
  math(EXPR value "0x${field}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# Little-endian numbers at BASE of the dump in DUMP: each NAME OFFSET COUNT that follows sets NAME
# in the caller to the number of COUNT bytes at BASE + OFFSET.
function(morvanec_le_fields dump base)
  set(fields ${ARGN})
  while(fields)
    list(POP_FRONT fields name offset count)
    math(EXPR at "${base} + ${offset}")
    morvanec_le(value ${dump} ${at} ${count})
    set(${name} ${value} PARENT_SCOPE)
  endwhile()
endfunction()

# The text of COUNT bytes at OFFSET of the dump in DUMP (names: printable ASCII).
function(morvanec_text out dump offset count)
  math(EXPR at "${offset} * 2")
  math(EXPR digits "${count} * 2")
  string(SUBSTRING "${${dump}}" ${at} ${digits} field)
  string(REGEX MATCHALL ".." bytes "${field}")
  set(text "")
  foreach(byte IN LISTS bytes)
    math(EXPR code "0x${byte}")
    string(ASCII ${code} char)
    string(APPEND text "${char}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Whether the dump in DUMP holds the bytes SIGNATURE (hex digits, lower case) at OFFSET.
function(morvanec_bytes_at out dump offset signature)
  math(EXPR at "${offset} * 2")
  string(LENGTH "${signature}" digits)
  string(LENGTH "${${dump}}" length)
  set(found OFF)
  if(at GREATER_EQUAL 0 AND NOT at GREATER length)
    string(SUBSTRING "${${dump}}" ${at} ${digits} field)
    if(field STREQUAL signature)
      set(found ON)
    endif()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Reads the PE image FILE: sets PE_hex to its dump, PE_size to its length, and from its headers
# PE_pe (the offset of "PE\0\0"), PE_machine (0x8664 x64, 0xAA64 ARM64), PE_section_count and
# PE_sections (the section table), PE_checksum (the optional header's CheckSum, 64 bytes in for
# PE32 and PE32+ alike), PE_dll_characteristics (its DllCharacteristics, 70 bytes in) and
# PE_directories (the data directories, which PE32+ puts 16 bytes further than PE32).
function(morvanec_pe_read pe file)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  morvanec_bytes_at(mz hex 0 4d5a)
  if(NOT mz OR size LESS 64)
    message(FATAL_ERROR "${file} is not a PE image: no MZ header")
  endif()
  morvanec_le(at hex 60 4)
  morvanec_bytes_at(signature hex ${at} 50450000)
  if(NOT signature)
    message(FATAL_ERROR "${file} is not a PE image: no PE signature where its MZ header points")
  endif()
  morvanec_le_fields(hex ${at} machine 4 2 section_count 6 2 optional_size 20 2)
  math(EXPR optional "${at} + 24")
  morvanec_le(magic hex ${optional} 2)
  if(magic EQUAL 523)  # 0x20b, PE32+
    math(EXPR directories "${optional} + 112")
  elseif(magic EQUAL 267)  # 0x10b, PE32
    math(EXPR directories "${optional} + 96")
  else()
    message(FATAL_ERROR "${file} is not a PE image: optional header magic ${magic}")
  endif()
  math(EXPR checksum "${optional} + 64")
  morvanec_le_fields(hex ${optional} dll_characteristics 70 2)
  math(EXPR sections "${optional} + ${optional_size}")
  foreach(name hex size machine section_count sections checksum dll_characteristics directories)
    set(${pe}_${name} "${${name}}" PARENT_SCOPE)
  endforeach()
  set(${pe}_pe ${at} PARENT_SCOPE)
endfunction()

# The RVA and size of data directory INDEX of the image read as PE (4: certificates, 6: debug).
function(morvanec_pe_directory rva size pe index)
  math(EXPR at "${${pe}_directories} + ${index} * 8")
  morvanec_le_fields(${pe}_hex ${at} address 0 4 length 4 4)
  set(${rva} ${address} PARENT_SCOPE)
  set(${size} ${length} PARENT_SCOPE)
endfunction()

# The file offset of RVA in the image read as PE, through the section that holds it.
function(morvanec_pe_offset out pe rva)
  math(EXPR last "${${pe}_section_count} - 1")
  foreach(i RANGE ${last})
    math(EXPR header "${${pe}_sections} + ${i} * 40")
    morvanec_le_fields(${pe}_hex ${header} virtual_size 8 4 address 12 4 raw 20 4)
    math(EXPR end "${address} + ${virtual_size}")
    if(NOT rva LESS address AND rva LESS end)
      math(EXPR offset "${rva} - ${address} + ${raw}")
      set(${out} ${offset} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "RVA ${rva} is in no section of the image")
endfunction()

# The PDB that the image read as PE names in its debug directory's CodeView record ("RSDS", a
# GUID, an age, the PDB's name): PE_pdb_guid as tools print it ({8-4-4-4-12} hex digits, upper
# case, the first three fields little-endian), PE_pdb_age and PE_pdb_name; all three empty when
# the image names no PDB.
function(morvanec_pe_codeview pe)
  foreach(what guid age name)
    set(${pe}_pdb_${what} "" PARENT_SCOPE)
  endforeach()
  morvanec_pe_debug_entry(record ${pe} 2)
  if(record STREQUAL "")
    return()
  endif()
  morvanec_bytes_at(rsds ${pe}_hex ${record} 52534453)
  if(NOT rsds)
    return()
  endif()
  math(EXPR at "(${record} + 4) * 2")
  string(SUBSTRING "${${pe}_hex}" ${at} 32 guid_digits)
  string(TOUPPER "${guid_digits}" guid_digits)
  string(REGEX MATCHALL ".." b "${guid_digits}")
  set(guid "{")
  foreach(i 3 2 1 0 - 5 4 - 7 6 - 8 9 - 10 11 12 13 14 15 })
    if(i MATCHES "[-}]")
      string(APPEND guid ${i})
    else()
      list(GET b ${i} byte)
      string(APPEND guid ${byte})
    endif()
  endforeach()
  morvanec_le_fields(${pe}_hex ${record} age 20 4)
  # The name ends at its zero byte.
  math(EXPR name_at "${record} + 24")
  math(EXPR at "${name_at} * 2")
  string(SUBSTRING "${${pe}_hex}" ${at} 520 tail)
  string(REGEX MATCHALL ".." tail "${tail}")
  list(FIND tail 00 length)
  if(length LESS 0)
    message(FATAL_ERROR "the image's CodeView record names its PDB without an end")
  endif()
  morvanec_text(name ${pe}_hex ${name_at} ${length})
  set(${pe}_pdb_guid "${guid}" PARENT_SCOPE)
  set(${pe}_pdb_age ${age} PARENT_SCOPE)
  set(${pe}_pdb_name "${name}" PARENT_SCOPE)
endfunction()

# Reads the zip FILE: sets ZIP_hex to its dump and, for its entries in the order of its central
# directory, the lists ZIP_names, ZIP_times and ZIP_dates (DOS time and date), ZIP_modes (the Unix
# mode the packer recorded), ZIP_extras and ZIP_local_extras (the lengths of each entry's extra
# fields in the central directory and in its local header).
function(morvanec_zip_read zip file)
  file(READ "${file}" hex HEX)
  # The end of the central directory record: the last "PK\5\6" that starts at a whole byte.
  set(before "${hex}")
  set(odd 1)
  while(odd)
    string(FIND "${before}" "504b0506" end REVERSE)
    if(end LESS 0)
      message(FATAL_ERROR "${file} is not a zip: no end of central directory")
    endif()
    math(EXPR odd "${end} % 2")
    math(EXPR keep "${end} + 7")
    string(SUBSTRING "${before}" 0 ${keep} before)
  endwhile()
  math(EXPR end "${end} / 2")
  morvanec_le_fields(hex ${end} count 10 2 at 16 4)
  foreach(list names times dates modes extras local_extras)
    set(${list} "")
  endforeach()
  foreach(i RANGE 1 ${count})
    morvanec_bytes_at(central hex ${at} 504b0102)
    if(NOT central)
      message(FATAL_ERROR "${file}: entry ${i} of its central directory has no header at ${at}")
    endif()
    morvanec_le_fields(hex ${at} time 12 2 date 14 2 name_length 28 2 extra 30 2 comment 32 2
                       attributes 38 4 local 42 4)
    math(EXPR field "${at} + 46")
    morvanec_text(name hex ${field} ${name_length})
    morvanec_bytes_at(local_header hex ${local} 504b0304)
    if(NOT local_header)
      message(FATAL_ERROR "${file}: ${name} has no local header at ${local}")
    endif()
    morvanec_le_fields(hex ${local} local_extra 28 2)
    math(EXPR mode "${attributes} >> 16")
    list(APPEND names "${name}")
    list(APPEND times ${time})
    list(APPEND dates ${date})
    list(APPEND modes ${mode})
    list(APPEND extras ${extra})
    list(APPEND local_extras ${local_extra})
    math(EXPR at "${at} + 46 + ${name_length} + ${extra} + ${comment}")
  endforeach()
  foreach(name hex names times dates modes extras local_extras)
    set(${zip}_${name} "${${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

# The file offset of the image's debug data of TYPE (2: CodeView, 20: extended DLL
# characteristics, whose first four bytes hold CET compatibility in bit 0), from its first entry
# of that type in the debug directory; empty when it has none.
function(morvanec_pe_debug_entry out pe type)
  set(${out} "" PARENT_SCOPE)
  morvanec_pe_directory(rva size ${pe} 6)
  if(size LESS 28)
    return()
  endif()
  morvanec_pe_offset(directory ${pe} ${rva})
  # Entries of 28 bytes: the type at 12, the data's file offset at 24.
  math(EXPR last "${size} / 28 - 1")
  foreach(i RANGE ${last})
    math(EXPR entry "${directory} + ${i} * 28")
    morvanec_le_fields(${pe}_hex ${entry} entry_type 12 4 at 24 4)
    if(entry_type EQUAL type)
      set(${out} ${at} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# 1 in OUT when the image's extended DLL characteristics (debug data of type 20) carry
# CET_COMPAT (bit 0 of their first four bytes), else 0.
function(morvanec_pe_cet_compatible out pe)
  set(cet 0)
  morvanec_pe_debug_entry(extended ${pe} 20)
  if(NOT extended STREQUAL "")
    morvanec_le(flags ${pe}_hex ${extended} 4)
    math(EXPR cet "${flags} & 1")
  endif()
  set(${out} ${cet} PARENT_SCOPE)
endfunction()
