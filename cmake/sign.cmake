# Run at install time, after the DLL is installed into bin/: when CPack packs the release
# (MORVANEC_PACKAGING, which CPack sets), signs the DLL with Authenticode if the environment names a
# certificate; then writes its SHA-256, in the format `sha256sum -c` reads, of the DLL as shipped.
#   MORVANEC_SIGN_PFX             a PKCS#12 file with the certificate and its private key
#   MORVANEC_SIGN_PASSWORD_FILE   a file holding that file's password
#   MORVANEC_SIGN_TIMESTAMP_URL   optional: an RFC 3161 time-stamping server
set(dll "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/Morvanec2DLLx64.dll")

if(MORVANEC_PACKAGING)
  if(DEFINED ENV{MORVANEC_SIGN_PFX} AND DEFINED ENV{MORVANEC_SIGN_PASSWORD_FILE})
    find_program(OSSLSIGNCODE osslsigncode)
    if(NOT OSSLSIGNCODE)
      message(FATAL_ERROR "MORVANEC_SIGN_PFX is set but osslsigncode is missing (Debian package osslsigncode)")
    endif()
    set(timestamp)
    if(DEFINED ENV{MORVANEC_SIGN_TIMESTAMP_URL})
      set(timestamp -ts "$ENV{MORVANEC_SIGN_TIMESTAMP_URL}")
    endif()
    # The password is read from its file by osslsigncode: never on a command line, never printed.
    execute_process(COMMAND ${OSSLSIGNCODE} sign -pkcs12 "$ENV{MORVANEC_SIGN_PFX}"
                            -readpass "$ENV{MORVANEC_SIGN_PASSWORD_FILE}" -h sha256 ${timestamp}
                            -n Morvanec2DLLx64 -in "${dll}" -out "${dll}.signed"
                    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "signing Morvanec2DLLx64.dll failed:\n${out}")
    endif()
    file(RENAME "${dll}.signed" "${dll}")
    message(STATUS "Morvanec2DLLx64.dll signed with $ENV{MORVANEC_SIGN_PFX}")
  else()
    message(STATUS "Morvanec2DLLx64.dll is NOT signed: set MORVANEC_SIGN_PFX and MORVANEC_SIGN_PASSWORD_FILE to sign it")
  endif()
endif()

file(SHA256 "${dll}" hash)
file(WRITE "${dll}.sha256" "${hash}  Morvanec2DLLx64.dll\n")
