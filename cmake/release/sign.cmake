# CPack's pre-build script (CPACK_PRE_BUILD_SCRIPTS), run on the staged release before it is
# zipped: signs the DLL with Authenticode (SHA-256) if the environment names a certificate, or
# says that the release is unsigned, then writes the checksum of the DLL as shipped. Either way
# bin/SIGNATURE.txt beside the DLL tells a host developer which, and by whom (the subject of the
# signing certificate).
#   MORVANEC_SIGN_PFX             a PKCS#12 file with the certificate and its private key
#   MORVANEC_SIGN_PASSWORD_FILE   a file holding that file's password
#   MORVANEC_SIGN_TIMESTAMP_URL   optional: an RFC 3161 time-stamping server
set(dll "${CPACK_TEMPORARY_DIRECTORY}/bin/Morvanec2DLLx64.dll")
if(DEFINED ENV{MORVANEC_SIGN_PFX} AND DEFINED ENV{MORVANEC_SIGN_PASSWORD_FILE})
  find_program(OSSLSIGNCODE osslsigncode)
  if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR "MORVANEC_SIGN_PFX is set but osslsigncode is missing (Debian package osslsigncode)")
  endif()
  set(timestamp)
  if(DEFINED ENV{MORVANEC_SIGN_TIMESTAMP_URL})
    set(timestamp -ts "$ENV{MORVANEC_SIGN_TIMESTAMP_URL}")
  endif()
  # osslsigncode reads the password from its file: never on a command line, never printed.
  execute_process(COMMAND ${OSSLSIGNCODE} sign -pkcs12 "$ENV{MORVANEC_SIGN_PFX}"
                          -readpass "$ENV{MORVANEC_SIGN_PASSWORD_FILE}" -h sha256 ${timestamp}
                          -n Morvanec2DLLx64 -in "${dll}" -out "${dll}.signed"
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "signing Morvanec2DLLx64.dll failed:\n${out}")
  endif()
  file(RENAME "${dll}.signed" "${dll}")
  # The signer as the signature names it. verify fails on a certificate that chains to no trusted
  # root, as a test's throwaway one does, but still prints it.
  execute_process(COMMAND ${OSSLSIGNCODE} verify -in "${dll}" OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT out MATCHES "Signer's certificate:[-\t\r\n ]*Signer #0:[\t\r\n ]*Subject: ([^\r\n]+)")
    message(FATAL_ERROR "osslsigncode verify names no signer of the signed Morvanec2DLLx64.dll:\n${out}")
  endif()
  set(status "Morvanec2DLLx64.dll is signed: Authenticode, SHA-256.\nSigner (certificate subject): ${CMAKE_MATCH_1}\n")
  message(STATUS "Morvanec2DLLx64.dll signed with $ENV{MORVANEC_SIGN_PFX}, by ${CMAKE_MATCH_1}")
else()
  set(status "Morvanec2DLLx64.dll is NOT signed: this release was built without a code-signing certificate.\n")
  message(WARNING "Morvanec2DLLx64.dll is NOT signed: set MORVANEC_SIGN_PFX and MORVANEC_SIGN_PASSWORD_FILE to sign it")
endif()
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/bin/SIGNATURE.txt" "${status}")

set(MORVANEC_CHECKSUM_DIR "${CPACK_TEMPORARY_DIRECTORY}")
include(${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)
