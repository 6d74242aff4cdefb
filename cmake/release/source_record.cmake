# SOURCE.txt, the record of the source a zip is built from, which scripts/verify-release.sh reads:
#   include(cmake/release/source_record.cmake) and morvanec_source_txt(FILE WHAT VERSION URL)
# after morvanec_source_date (cmake/release/source_date.cmake), whose commit and time it names.
# WHAT is what the zip holds ("release", "self-test"); URL, when not empty, where the source can
# be had.
function(morvanec_source_txt file what version url)
  string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)
  file(WRITE "${file}"
"The source this ${what} is built from. The source repository's scripts/verify-release.sh
rebuilds the ${what} from it and compares every file with this zip's.
version: ${version}
commit: ${MORVANEC_COMMIT}
source date: ${MORVANEC_SOURCE_EPOCH} (${date})
")
  if(url)
    file(APPEND "${file}" "source: ${url}\n")
  endif()
endfunction()
