# Writes bin/Morvanec2DLLx64.dll.sha256 beside the DLL, in the format `sha256sum -c` reads: under
# MORVANEC_CHECKSUM_DIR if set (cmake/release/sign.cmake), else as an install script under the install prefix.
if(NOT MORVANEC_CHECKSUM_DIR)
  set(MORVANEC_CHECKSUM_DIR "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
endif()
file(SHA256 "${MORVANEC_CHECKSUM_DIR}/bin/Morvanec2DLLx64.dll" hash)
file(WRITE "${MORVANEC_CHECKSUM_DIR}/bin/Morvanec2DLLx64.dll.sha256" "${hash}  Morvanec2DLLx64.dll\n")
