# CPack's post-build script (CPACK_POST_BUILD_SCRIPTS): makes each zip CPack made again from the
# staged files with cmake/release/zip.cmake, after writing into them SOURCE.txt, the record of the source
# the release is built from that scripts/verify-release.sh reads, and the date of the version's
# entry in CHANGELOG.md, and puts each zip's checksum beside the zip. NOTE: CPack's zip gives each
# entry the file's time and extra fields with the packer's user and group ids. HACK: its zip is
# replaced here.
#
# The source is the one the library's build recorded (CPACK_MORVANEC_SOURCE_RECORD, written by
# cmake/release/source_commit.cmake); the entries' time is SOURCE_DATE_EPOCH if the environment sets it,
# else the commit's time.
include(${CMAKE_CURRENT_LIST_DIR}/zip.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/source_record.cmake)
morvanec_source_date("${CPACK_MORVANEC_SOURCE_RECORD}")
set(epoch ${MORVANEC_SOURCE_EPOCH})
string(TIMESTAMP day "%Y-%m-%d" UTC)
# With where the source can be had, when the release names it (MORVANEC_SOURCE_URL).
morvanec_source_txt("${CPACK_TEMPORARY_DIRECTORY}/SOURCE.txt" release "${CPACK_PACKAGE_VERSION}" "${CPACK_MORVANEC_SOURCE_URL}")
# The version's entry in the changelog, "(not yet released)" in the source, gets the day of that
# time: a release is dated by its source, so that packing it again on another day gives the same
# bytes, and a source is never held back from release for want of a date written into it.
set(changelog "${CPACK_TEMPORARY_DIRECTORY}/CHANGELOG.md")
file(READ "${changelog}" text)
string(REPLACE "." "\\." version "${CPACK_PACKAGE_VERSION}")
if(NOT text MATCHES "\n## ${version}( \\([^)\n]*\\))?\n")
  message(FATAL_ERROR "CHANGELOG.md has no entry \"## ${CPACK_PACKAGE_VERSION}\": say what the version brings")
endif()
string(REPLACE "${CMAKE_MATCH_0}" "\n## ${CPACK_PACKAGE_VERSION} (${day})\n" text "${text}")
file(WRITE "${changelog}" "${text}")
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  morvanec_zip("${CPACK_TEMPORARY_DIRECTORY}" "${zip}" ${epoch})
  # CPack copies the zip where it was asked to put it; its checksum goes there too.
  file(COPY "${zip}.sha256" DESTINATION "${CPACK_PACKAGE_DIRECTORY}")
endforeach()
