# The zip's sample/frameworks.cmake (SCRIPT) stopped by a fetch that fails, each case into a
# prefix of its own under WORK: its error names the framework and the cause, and it makes no
# frameworks folder.
#   unreachable  a mirror no connection reaches (this port of this machine: nothing listens on
#                it, and in a test pass there is no network at all): "cannot reach MIRROR (why)"
#   differs      a mirror, of files, whose GLFW tarball is not the one pinned: "differs from the
#                pinned SHA-256", never a hash mismatch on a download that did not happen
file(REMOVE_RECURSE ${WORK})
set(mirror ${WORK}/mirror)
file(WRITE ${mirror}/pool/main/g/glfw3/glfw3_3.4.orig.tar.gz "not GLFW\n")
set(cases
  "unreachable|http://127.0.0.1:9/debian|glfw: cannot reach http://127.0.0.1:9/debian ("
  "differs|file://${mirror}|glfw: file://${mirror}/pool/main/g/glfw3/glfw3_3.4.orig.tar.gz differs from the pinned SHA-256 ")
set(failed)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 url)
  list(GET fields 2 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPREFIX=${WORK}/${name} -DMIRROR=${url} -P ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # CMake wraps its error messages: the text as one line.
  string(REGEX REPLACE "\n  " " " said "${out}")
  string(FIND "${said}" "${expected}" at)
  if(rc EQUAL 0 OR at LESS 0 OR EXISTS ${WORK}/${name})
    list(APPEND failed ${name})
    message("${name}: expected it to stop with\n  ${expected}...\nand make no ${WORK}/${name}; it printed (exit code ${rc}):\n${out}")
  else()
    message("${name}: ${expected}... as expected")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "frameworks.cmake's errors: ${failed}")
endif()
