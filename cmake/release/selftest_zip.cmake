# The self-test's zip (selftest/), beside each release zip:
#   cmake -DPROGRAM=EXE -DREADME=FILE -DNAME=NAME -DOUT_DIR=DIR -DVERSION=VERSION -DRECORD=FILE
#         [-DSOURCE_URL=ADDRESS] -P cmake/release/selftest_zip.cmake
# packs the program, its README and a SOURCE.txt (cmake/release/source_record.cmake) into the one
# folder NAME of DIR/NAME.zip, with DIR/NAME.zip.sha256 beside it, as the release zips are packed
# (cmake/release/zip.cmake): every entry at the source date of RECORD, the library build's record
# of its source (or SOURCE_DATE_EPOCH), so the same bytes from any folder.
include(${CMAKE_CURRENT_LIST_DIR}/zip.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/source_record.cmake)
morvanec_source_date("${RECORD}")
set(staging "${OUT_DIR}/${NAME}.staging")
file(REMOVE_RECURSE "${staging}")
file(MAKE_DIRECTORY "${staging}/${NAME}")
file(COPY "${PROGRAM}" "${README}" DESTINATION "${staging}/${NAME}")
morvanec_source_txt("${staging}/${NAME}/SOURCE.txt" self-test "${VERSION}" "${SOURCE_URL}")
morvanec_zip("${staging}/${NAME}" "${OUT_DIR}/${NAME}.zip" ${MORVANEC_SOURCE_EPOCH})
file(REMOVE_RECURSE "${staging}")
