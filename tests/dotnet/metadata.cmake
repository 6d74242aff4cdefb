# The NuGet package's metadata, in the package unpacked by hosts.cmake into DIR: the licence as
# the SPDX expression Zlib; the release notes, the changelog's entry for VERSION; with a source
# address (SOURCE_URL), a repository element with that address and the commit its SOURCE.txt
# names, and without one, none.
#   cmake -DDIR=DIR -DVERSION=V [-DSOURCE_URL=URL] -P metadata.cmake
file(READ ${DIR}/Morvanec2DLL.nuspec nuspec)
file(STRINGS ${DIR}/SOURCE.txt commit REGEX "^commit: ")
string(REPLACE "commit: " "" commit "${commit}")
set(failures)
# expect(WHAT TEXT FOUND): notes WHAT as failed unless the nuspec holds TEXT (FOUND 1) or does not
# (FOUND 0).
function(expect what text found)
  string(FIND "${nuspec}" "${text}" at)
  if((at EQUAL -1) EQUAL found)
    set(failures ${failures} "${what}" PARENT_SCOPE)
  else()
    message(STATUS "ok   ${what}")
  endif()
endfunction()
expect("the licence expression Zlib" "<license type=\"expression\">Zlib</license>" 1)
expect("the changelog's entry for ${VERSION} as release notes" "<releaseNotes>## ${VERSION} (" 1)
if(SOURCE_URL)
  expect("the repository element with ${SOURCE_URL} at ${commit}"
    "<repository type=\"git\" url=\"${SOURCE_URL}\" commit=\"${commit}\" />" 1)
else()
  expect("no repository element, with no source address" "<repository" 0)
endif()
if(failures)
  string(JOIN ", " failures ${failures})
  message(FATAL_ERROR "the package's nuspec: not ${failures}\n${nuspec}")
endif()
