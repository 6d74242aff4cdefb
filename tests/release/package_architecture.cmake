# The CMake package takes host projects of its DLL's architecture alone: the consumer project
# (consumer/ beside this file) finds the ARM64 build's package under the ARM64 toolchain, and each toolchain is
# refused the other architecture's package with a message that names both and the zip to take.
# Only configured: nothing here links a program (the ARM64 toolchain has no C runtime for it).
file(REMOVE_RECURSE ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
run(${CMAKE_COMMAND} --install ${X64_BINARY_DIR} --prefix ${WORK_DIR}/x64)
run(${CMAKE_COMMAND} --install ${ARM64_BINARY_DIR} --prefix ${WORK_DIR}/arm64)

# Configures the consumer with TOOLCHAIN against the package installed in WORK_DIR/PACKAGE; an
# empty SAYS wants it found, else refused with a message matching SAYS.
function(consume package toolchain says)
  get_filename_component(name ${toolchain} NAME_WE)
  set(dir ${WORK_DIR}/${package}-${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/consumer -B ${dir}
                          -DCMAKE_TOOLCHAIN_FILE=${toolchain} -DCMAKE_PREFIX_PATH=${WORK_DIR}/${package}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT says AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${package} package under ${name}: not found\n${out}")
  endif()
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(says AND (rc EQUAL 0 OR NOT flat MATCHES "${says}"))
    message(FATAL_ERROR "the ${package} package under ${name}: not refused with \"${says}\"\n${out}")
  endif()
  message("the ${package} package under ${name}: ${flat}")
endfunction()

consume(arm64 ${ARM64_TOOLCHAIN} "")
consume(arm64 ${X64_TOOLCHAIN} "version: 1[.0-9]* \\(for arm64 hosts; this project builds for x64: use Morvanec2DLLx64-1[.0-9]*-win64\\.zip\\)")
consume(x64 ${ARM64_TOOLCHAIN} "version: 1[.0-9]* \\(for x64 hosts; this project builds for arm64: use Morvanec2DLLx64-1[.0-9]*-winarm64\\.zip\\)")
file(REMOVE_RECURSE ${WORK_DIR})
