# A zip that depends on its contents alone, with its checksum beside it: the release zips' packing.
#   include(cmake/release/zip.cmake) and morvanec_zip(STAGED ZIP EPOCH), or
#   cmake -DSTAGED=DIR -DZIP=FILE -DEPOCH=SECONDS -P cmake/release/zip.cmake
# packs the folder STAGED, as the zip's one top folder, into ZIP, and writes ZIP.sha256 beside it
# in the format `sha256sum -c` reads. Every entry carries the time EPOCH (seconds since 1970, at
# least 1980-01-01, as zip times start there; an odd second one less) and the permissions
# rw-r--r--; the entries come in byte order of their paths, with no folder entries and no extra
# fields (Info-ZIP's -X: no owner, no times beside the one of the entry itself). The staged files
# get that time and those permissions.

# Packs STAGED into ZIP with entry times of EPOCH, and writes ZIP.sha256.
function(morvanec_zip staged zip epoch)
  find_program(MORVANEC_ZIP_PROGRAM zip)
  if(NOT MORVANEC_ZIP_PROGRAM)
    message(FATAL_ERROR "zip is missing (Debian package zip)")
  endif()
  # A zip's times count in steps of two seconds, and Info-ZIP rounds an odd second up (at the end
  # of a day, into the next): an even one is kept exactly.
  math(EXPR epoch "${epoch} / 2 * 2")
  get_filename_component(parent "${staged}" DIRECTORY)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${parent}" "${staged}/*")
  list(SORT files)
  set(paths "")
  foreach(file IN LISTS files)
    file(CHMOD "${parent}/${file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND paths "${parent}/${file}")
  endforeach()
  execute_process(COMMAND touch -d "@${epoch}" -- ${paths} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not set the times of the files in ${staged}")
  endif()
  # The names one a line, in that order; zip takes them from its standard input.
  list(JOIN files "\n" names)
  file(WRITE "${zip}.names" "${names}\n")
  file(REMOVE "${zip}")
  # A zip entry's time is local time: UTC here, so that the time zone of the packer does not show.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${MORVANEC_ZIP_PROGRAM} -X -D -q "${zip}" -@
                  INPUT_FILE "${zip}.names" WORKING_DIRECTORY "${parent}" RESULT_VARIABLE rc)
  file(REMOVE "${zip}.names")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zip failed (${rc}) for ${zip}")
  endif()
  file(SHA256 "${zip}" hash)
  get_filename_component(name "${zip}" NAME)
  file(WRITE "${zip}.sha256" "${hash}  ${name}\n")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  morvanec_zip("${STAGED}" "${ZIP}" "${EPOCH}")
endif()
