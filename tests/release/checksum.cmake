# For the release checks: the .sha256 file beside a file of the release, as cmake/release/checksum.cmake
# and cmake/release/zip.cmake write it, must be that file's SHA-256 in the form `sha256sum -c` reads there.

# Fails unless FILE.sha256 holds FILE's SHA-256 and name; WHAT says which file it is.
function(expect_checksum_beside file what)
  file(SHA256 ${file} hash)
  get_filename_component(name ${file} NAME)
  file(READ ${file}.sha256 line)
  if(NOT line STREQUAL "${hash}  ${name}\n")
    message(FATAL_ERROR "the checksum file beside ${what} does not match it: ${line}")
  endif()
endfunction()
