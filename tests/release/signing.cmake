# Packs the release with a throwaway certificate made here, as a release is signed: the packed DLL
# carries a valid Authenticode signature, bin/SIGNATURE.txt names its signer, its checksum is of
# the signed file, the password shows nowhere in the output, taking the signature off gives back
# the DLL as built, byte for byte, scripts/verify-release.sh verifies the release (SOURCE_DIR, if
# given), and a host (HOST, if given) still loads the signed DLL and runs a hold with it under Wine.
# SIGNED_COPY, if given, is where the signed DLL is kept, for a host that runs elsewhere (the ARM64
# pass, tests/arm64-runtime/).
include(${CMAKE_CURRENT_LIST_DIR}/checksum.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Runs a command that must succeed; its output goes to OUT_VAR.
function(run out_var)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# A self-signed code-signing certificate, in a PKCS#12 file whose password sits in a file.
set(password "throwaway-7f3c9e")
file(WRITE ${WORK_DIR}/password.txt "${password}")
run(out ${OPENSSL} req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Morvanec2DLL test signer"
    -addext "extendedKeyUsage=codeSigning" -keyout ${WORK_DIR}/key.pem -out ${WORK_DIR}/cert.pem)
run(out ${OPENSSL} pkcs12 -export -inkey ${WORK_DIR}/key.pem -in ${WORK_DIR}/cert.pem
    -out ${WORK_DIR}/signer.pfx -passout file:${WORK_DIR}/password.txt)

run(out ${CMAKE_COMMAND} -E env MORVANEC_SIGN_PFX=${WORK_DIR}/signer.pfx
    MORVANEC_SIGN_PASSWORD_FILE=${WORK_DIR}/password.txt --unset=MORVANEC_SIGN_TIMESTAMP_URL
    ${CPACK} --config ${BINARY_DIR}/CPackConfig.cmake -B ${WORK_DIR}/out)
if(out MATCHES "${password}")
  message(FATAL_ERROR "the signing password appears in the packaging output")
endif()
if(NOT out MATCHES "Morvanec2DLLx64.dll signed with")
  message(FATAL_ERROR "packaging with a certificate did not say it signed:\n${out}")
endif()

file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
run(out ${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unpacked ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/out/${PACKAGE_NAME}.zip)
set(dll ${WORK_DIR}/unpacked/${PACKAGE_NAME}/bin/Morvanec2DLLx64.dll)

# The signature holds, with SHA-256, and chains to the certificate that made it.
run(out ${OSSLSIGNCODE} verify -CAfile ${WORK_DIR}/cert.pem -in ${dll})
if(NOT out MATCHES "Signature verification: ok" OR NOT out MATCHES "Message digest algorithm *: SHA256")
  message(FATAL_ERROR "osslsigncode verify:\n${out}")
endif()
expect_checksum_beside(${dll} "the signed DLL")
file(SHA256 ${dll} hash)
# The zip says so beside the DLL, and names the signer by the certificate's subject.
file(READ ${WORK_DIR}/unpacked/${PACKAGE_NAME}/bin/SIGNATURE.txt status)
if(NOT status MATCHES "^Morvanec2DLLx64.dll is signed: Authenticode, SHA-256.\nSigner \\(certificate subject\\): /CN=Morvanec2DLL test signer\n$")
  message(FATAL_ERROR "bin/SIGNATURE.txt does not name the signer:\n${status}")
endif()
file(SHA256 ${BUILT} built)
if(hash STREQUAL built)
  message(FATAL_ERROR "the packed DLL is the unsigned one built")
endif()
# The signature is all that signing added: the header's checksum was already the one signing tools
# write, so the DLL without its signature is the one built.
run(out ${OSSLSIGNCODE} remove-signature -in ${dll} -out ${WORK_DIR}/unsigned.dll)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/unsigned.dll ${BUILT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the signed DLL with its signature taken off is not the DLL built")
endif()

# scripts/verify-release.sh takes a signed release for what this source builds: the DLL without its
# signature, and the signer that bin/SIGNATURE.txt names, checked against the signature's.
if(SOURCE_DIR)
  run(out bash ${SOURCE_DIR}/scripts/verify-release.sh --source ${SOURCE_DIR} ${WORK_DIR}/out/${PACKAGE_NAME}.zip)
  if(NOT out MATCHES "\nsame     bin/SIGNATURE.txt \\(names the signature's signer: /CN=Morvanec2DLL test signer\\)\n"
     OR NOT out MATCHES "\nVERIFIED: ")
    message(FATAL_ERROR "verify-release.sh did not verify the signed release:\n${out}")
  endif()
endif()

# A host that links the DLL runs a hold with the signed one beside it (HOST, where this side can
# run one: not for the ARM64 release).
if(HOST)
  file(MAKE_DIRECTORY ${WORK_DIR}/host)
  file(COPY ${HOST} ${dll} DESTINATION ${WORK_DIR}/host)
  get_filename_component(host_name ${HOST} NAME)
  run(out ${EMULATOR} ${WORK_DIR}/host/${host_name})
  message(STATUS "signed DLL in a host: ${out}")
endif()
if(SIGNED_COPY)
  file(COPY_FILE ${dll} ${SIGNED_COPY})
endif()
file(REMOVE_RECURSE ${WORK_DIR})
