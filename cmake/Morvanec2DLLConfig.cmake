# find_package(Morvanec2DLL CONFIG) from an installed or unpacked Morvanec2DLLx64 package:
# defines the imported target Morvanec2DLL::Morvanec2DLL (header folder, import library, DLL).
get_filename_component(_morvanec_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET Morvanec2DLL::Morvanec2DLL)
  add_library(Morvanec2DLL::Morvanec2DLL SHARED IMPORTED)
  # The import library in the linker's own format where the package has it (MSVC's, which
  # clang-cl's lld-link also takes, or GNU's); either linker reads the other's if that is all.
  set(_morvanec_msvc_implib "${_morvanec_prefix}/lib/Morvanec2DLLx64.lib")
  set(_morvanec_gnu_implib "${_morvanec_prefix}/lib/libMorvanec2DLLx64.dll.a")
  if(MSVC OR NOT EXISTS "${_morvanec_gnu_implib}")
    set(_morvanec_implib "${_morvanec_msvc_implib}")
  else()
    set(_morvanec_implib "${_morvanec_gnu_implib}")
  endif()
  set_target_properties(Morvanec2DLL::Morvanec2DLL PROPERTIES
    IMPORTED_LOCATION "${_morvanec_prefix}/bin/Morvanec2DLLx64.dll"
    IMPORTED_IMPLIB "${_morvanec_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_morvanec_prefix}/include")
  unset(_morvanec_implib)
  unset(_morvanec_msvc_implib)
  unset(_morvanec_gnu_implib)
endif()
unset(_morvanec_prefix)
