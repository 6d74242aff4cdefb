# Appended to the package's version file (src/CMakeLists.txt), after MORVANEC_PACKAGE_ARCH: the DLL
# runs in processes of one architecture only, x64 or arm64, so a host project of the other one is
# refused here, by name, instead of building a program that Windows will not let load the DLL
# (ERROR_BAD_EXE_FORMAT). An ARM64EC program loads x64 DLLs: it takes the x64 package.
if(NOT PACKAGE_VERSION_UNSUITABLE)
  # What the host is built for: the MSVC compiler says so (the generator's -A ARM64 builds for ARM64
  # on an x64 machine, whose CMAKE_SYSTEM_PROCESSOR stays AMD64); other toolchains set the processor.
  set(_morvanec_host "${CMAKE_C_COMPILER_ARCHITECTURE_ID}${CMAKE_CXX_COMPILER_ARCHITECTURE_ID}")
  if(NOT _morvanec_host)
    set(_morvanec_host "${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  string(TOLOWER "${_morvanec_host}" _morvanec_host)
  if(_morvanec_host MATCHES "^(x64|amd64|x86_64|arm64ec)")
    set(_morvanec_host x64)
  elseif(_morvanec_host MATCHES "^(arm64|aarch64)")
    set(_morvanec_host arm64)
  endif()
  if(NOT _morvanec_host STREQUAL MORVANEC_PACKAGE_ARCH)
    set(_morvanec_take "no Morvanec2DLLx64 zip serves it")
    if(_morvanec_host STREQUAL x64)
      set(_morvanec_take "use Morvanec2DLLx64-${PACKAGE_VERSION}-win64.zip")
    elseif(_morvanec_host STREQUAL arm64)
      set(_morvanec_take "use Morvanec2DLLx64-${PACKAGE_VERSION}-winarm64.zip")
    endif()
    set(PACKAGE_VERSION "${PACKAGE_VERSION} (for ${MORVANEC_PACKAGE_ARCH} hosts; this project builds for ${_morvanec_host}: ${_morvanec_take})")
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
    unset(_morvanec_take)
  endif()
  unset(_morvanec_host)
endif()
