# Packs the install layout with CPack into WORK_DIR and checks what a host developer unpacks, and
# that the zip depends on its contents alone: entries in path order, each with the source's time
# (SOURCE_DATE_EPOCH, else the commit's time in RECORD), permissions rw-r--r-- and no extra fields;
# its checksum beside it; SOURCE.txt naming the version and commit that the build recorded, and
# where the source can be had when the build was told (SOURCE_URL), as the guide's page on the
# release says too; the changelog's entry for the version dated with the source's date; what
# osslsigncode verify says of the unsigned DLL, as that page quotes it.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/release/binary_read.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/pdb.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/guide.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
# Unsigned, whatever certificate the environment names: the DLL packed is the DLL built.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MORVANEC_SIGN_PFX --unset=MORVANEC_SIGN_PASSWORD_FILE
                        ${CPACK} --config ${BINARY_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()
if(NOT out MATCHES "Morvanec2DLLx64.dll is NOT signed")
  message(FATAL_ERROR "packaging without a certificate does not say the DLL is unsigned:\n${out}")
endif()
set(zip ${WORK_DIR}/${PACKAGE_NAME}.zip)
if(NOT EXISTS ${zip})
  message(FATAL_ERROR "no ${PACKAGE_NAME}.zip")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${WORK_DIR}/unpacked
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PACKAGE_NAME}.zip does not unpack")
endif()
file(GLOB_RECURSE files RELATIVE ${WORK_DIR}/unpacked/${PACKAGE_NAME} ${WORK_DIR}/unpacked/${PACKAGE_NAME}/*)
list(SORT files)
# GNU_IMPORT_LIBRARY: the GNU toolchain's build also ships the GNU import library. PDBUTIL: the
# packed DLL is the MSVC-ABI one, with its PDB beside it, which llvm-pdbutil reads.
set(want CHANGELOG.md LICENSE README.md SOURCE.txt bin/Morvanec2DLLx64.dll bin/Morvanec2DLLx64.dll.sha256
         bin/SIGNATURE.txt docs/desktops.md docs/dotnet.md docs/frameworks.md docs/languages.md docs/loading.md
         docs/recipes.md docs/release.md docs/tested.md docs/windows-on-arm.md include/Morvanec2DLL.h
         lib/Morvanec2DLLx64.def lib/Morvanec2DLLx64.lib lib/cmake/Morvanec2DLL/Morvanec2DLLConfig.cmake
         lib/cmake/Morvanec2DLL/Morvanec2DLLConfigVersion.cmake sample/CMakeLists.txt)
# The zip's sample/ is the source's sample/ file for file: its CMakeLists.txt made from the
# template, and the toolchain file of the zip's architecture alone.
set(source_sample ${CMAKE_CURRENT_LIST_DIR}/../../sample)
file(GLOB_RECURSE sample_files RELATIVE ${source_sample} ${source_sample}/*)
list(FILTER sample_files EXCLUDE REGEX "^CMakeLists\\.txt\\.in$|/(bin|obj)/")
if(PACKAGE_NAME MATCHES "-winarm64$")
  # And no Go host, which cannot call the exports on ARM64.
  list(REMOVE_ITEM sample_files mingw-w64-x86_64.cmake go_host.go)
else()
  list(REMOVE_ITEM sample_files aarch64-w64-mingw32.cmake)
endif()
list(TRANSFORM sample_files PREPEND sample/)
list(APPEND want ${sample_files})
if(GNU_IMPORT_LIBRARY)
  list(APPEND want lib/libMorvanec2DLLx64.dll.a)
endif()
if(PDBUTIL)
  list(APPEND want bin/Morvanec2DLLx64.pdb)
endif()
list(SORT want)
if(NOT files STREQUAL want)
  message(FATAL_ERROR "package holds:\n  ${files}\nexpected:\n  ${want}")
endif()
# The README in the zip is the host developer's guide, and the licence is the one in the DLL.
file(STRINGS ${WORK_DIR}/unpacked/${PACKAGE_NAME}/README.md title LIMIT_COUNT 1)
if(NOT title STREQUAL "# Morvanec2DLLx64.dll for host developers")
  message(FATAL_ERROR "the packed README is not the host guide: ${title}")
endif()
# It speaks of this zip and its DLL alone (guide.cmake).
expect_guide_of_package(${WORK_DIR}/unpacked/${PACKAGE_NAME} ${PACKAGE_NAME} "${files}")
file(STRINGS ${WORK_DIR}/unpacked/${PACKAGE_NAME}/LICENSE copyright LIMIT_COUNT 1)
if(NOT copyright STREQUAL "Copyright (C) 2026 The Morvanec2DLL developers")
  message(FATAL_ERROR "the packed LICENSE does not carry the DLL's copyright line: ${copyright}")
endif()
set(bin ${WORK_DIR}/unpacked/${PACKAGE_NAME}/bin)
expect_checksum_beside(${bin}/Morvanec2DLLx64.dll "the packed DLL")
file(SHA256 ${bin}/Morvanec2DLLx64.dll hash)
file(SHA256 ${BUILT} built)
if(NOT hash STREQUAL built)
  message(FATAL_ERROR "the packed DLL is not the one built")
endif()

# The zip's checksum beside it, as sha256sum -c reads it there.
expect_checksum_beside(${zip} "the zip")

# The record of the source: the version the zip is named for, the commit and time the build
# recorded, that time also as a date.
include(${RECORD})
set(epoch ${MORVANEC_COMMIT_TIME})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP day "%Y-%m-%d" UTC)
string(TIMESTAMP time "%H:%M:%S" UTC)
string(REGEX MATCH "-([0-9.]+)-[a-z0-9]+$" version "${PACKAGE_NAME}")
set(version ${CMAKE_MATCH_1})
file(STRINGS ${WORK_DIR}/unpacked/${PACKAGE_NAME}/SOURCE.txt record REGEX "^[a-z ]+: ")
set(want_record "version: ${version}" "commit: ${MORVANEC_COMMIT}" "source date: ${epoch} (${day} ${time} UTC)")
if(SOURCE_URL)
  list(APPEND want_record "source: ${SOURCE_URL}")
endif()
if(NOT record STREQUAL want_record)
  message(FATAL_ERROR "SOURCE.txt says:\n  ${record}\nexpected:\n  ${want_record}")
endif()

# The guide's page on the release says where the source can be had: at the address the release
# was given (SOURCE_URL), or, without one, from whoever gave its reader the zip; never both.
file(READ ${WORK_DIR}/unpacked/${PACKAGE_NAME}/docs/release.md guide)
string(REGEX REPLACE "[ \n]+" " " flat_guide "${guide}")
set(says "Its publisher gives the source at <${SOURCE_URL}>")
set(not_says "ask whoever gave you the zip for the source repository")
if(NOT SOURCE_URL)
  set(not_says "${says}")
  set(says "ask whoever gave you the zip for the source repository")
endif()
string(FIND "${flat_guide}" "${says}" found)
string(FIND "${flat_guide}" "${not_says}" wrong)
if(found LESS 0 OR NOT wrong LESS 0)
  message(FATAL_ERROR "the packed guide does not say \"${says}\", or says \"${not_says}\"")
endif()

# The changelog's entry for the version is dated with that day, and none says it is not released.
file(READ ${WORK_DIR}/unpacked/${PACKAGE_NAME}/CHANGELOG.md changelog)
string(REPLACE "." "\\." version_pattern "${version}")
string(REGEX MATCH "\n## ${version_pattern}[^\n]*" heading "${changelog}")
string(STRIP "${heading}" heading)
if(NOT heading STREQUAL "## ${version} (${day})")
  message(FATAL_ERROR "the packed CHANGELOG.md heads version ${version} \"${heading}\", not \"## ${version} (${day})\"")
endif()
if(changelog MATCHES "not yet released")
  message(FATAL_ERROR "the packed CHANGELOG.md still says \"not yet released\"")
endif()

# Each entry as the central directory of the zip gives it: no extra field there or in its local
# header; the DOS time of the epoch, in UTC; the Unix permissions rw-r--r-- of a plain file; the
# entries in the order of their paths.
foreach(field Y m d H M S)
  string(TIMESTAMP ${field} "%${field}" UTC)
  math(EXPR ${field} "${${field}}")  # without leading zeros
endforeach()
math(EXPR want_time "(${H} << 11) | (${M} << 5) | (${S} / 2)")
math(EXPR want_date "((${Y} - 1980) << 9) | (${m} << 5) | ${d}")
morvanec_zip_read(entries ${zip})
set(i 0)
foreach(name IN LISTS entries_names)
  list(GET entries_times ${i} time)
  list(GET entries_dates ${i} date)
  list(GET entries_modes ${i} mode)
  list(GET entries_extras ${i} extra)
  list(GET entries_local_extras ${i} local_extra)
  if(NOT extra EQUAL 0 OR NOT local_extra EQUAL 0 OR NOT time EQUAL want_time OR NOT date EQUAL want_date
     OR NOT mode EQUAL 33188)  # 0100644
    message(FATAL_ERROR "zip entry ${name}: extra fields ${extra} and ${local_extra} bytes long, time ${time} "
                        "date ${date} (expected ${want_time} ${want_date}), mode ${mode} (expected 33188)")
  endif()
  math(EXPR i "${i} + 1")
endforeach()
set(sorted ${entries_names})
list(SORT sorted)
if(NOT entries_names STREQUAL sorted)
  message(FATAL_ERROR "the zip's entries are not in the order of their paths")
endif()

# osslsigncode verify (OSSLSIGNCODE) says of the unsigned DLL what the guide quotes: no signature,
# exit status 1, and the checksum that the DLL's header carries.
execute_process(COMMAND ${OSSLSIGNCODE} verify -in ${bin}/Morvanec2DLLx64.dll
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
morvanec_pe_read(pe ${bin}/Morvanec2DLLx64.dll)
# As osslsigncode prints it: eight upper-case hex digits (the 1 above them gives the leading zeros).
morvanec_le(checksum pe_hex ${pe_checksum} 4)
math(EXPR checksum "0x100000000 + ${checksum}" OUTPUT_FORMAT HEXADECIMAL)
string(SUBSTRING "${checksum}" 3 8 checksum)
string(TOUPPER "${checksum}" checksum)
if(NOT rc EQUAL 1 OR NOT err STREQUAL "No signature found\nUnable to extract existing signature\n"
   OR NOT out STREQUAL "PE checksum   : ${checksum}\nFailed\n" OR checksum STREQUAL "00000000")
  message(FATAL_ERROR "osslsigncode verify on the unsigned DLL, whose header's checksum is ${checksum}: "
                      "exit status ${rc}\n${out}${err}")
endif()
# The guide quotes it with this DLL's checksum, or XXXXXXXX standing for it.
if(NOT guide MATCHES "\n```\nPE checksum   : (${checksum}|XXXXXXXX)\nNo signature found\nUnable to extract existing signature\nFailed\n```\n")
  message(FATAL_ERROR "the packed guide does not quote what osslsigncode verify says of an unsigned DLL, "
                      "whose header's checksum is ${checksum}")
endif()

# A debugger takes the PDB only if it is the one the DLL names.
if(PDBUTIL)
  expect_pdb_beside(${bin}/Morvanec2DLLx64.dll)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
