# The source date of a release, which its zips and its NuGet package give every entry and
# SOURCE.txt names: SOURCE_DATE_EPOCH if the environment sets it, else the time of the commit that
# the library's build recorded (cmake/release/source_commit.cmake).
#   include(cmake/release/source_date.cmake) and morvanec_source_date(RECORD)
# reads RECORD (MORVANEC_COMMIT, MORVANEC_COMMIT_TIME) into the caller's scope, sets
# MORVANEC_SOURCE_EPOCH there, and SOURCE_DATE_EPOCH in the environment, which string(TIMESTAMP)
# then reads for the time it prints.

# Stops when RECORD is missing or the time is not one a zip can carry (1980 on).
macro(morvanec_source_date record)
  if(NOT EXISTS "${record}")
    message(FATAL_ERROR "no ${record}: build the library before packing it")
  endif()
  include("${record}")
  set(MORVANEC_SOURCE_EPOCH ${MORVANEC_COMMIT_TIME})
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(MORVANEC_SOURCE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  endif()
  if(NOT MORVANEC_SOURCE_EPOCH MATCHES "^[0-9]+$" OR MORVANEC_SOURCE_EPOCH LESS 315532800)
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is ${MORVANEC_SOURCE_EPOCH}: a zip needs a time from 1980 (315532800) on")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${MORVANEC_SOURCE_EPOCH})
endmacro()
