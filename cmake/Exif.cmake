# The EXIF library, as the imported target Exif::exif: natively Debian's
# libexif-dev; for the Windows build the DLL that scripts/exif-mingw.sh
# cross-builds from Debian's source package of the same version (`make
# windows-config` runs it; a bare configure runs it too when it is missing).
# The DLL goes beside every program that loads it:
# nomvane_beside_exif_dll(target).
include(${CMAKE_CURRENT_LIST_DIR}/CrossBuilt.cmake)
if(WIN32)
  nomvane_cross_built(NOMVANE_EXIF_ROOT exif-mingw bin/libexif-12.dll)
  set(NOMVANE_EXIF_DLL "${NOMVANE_EXIF_ROOT}/bin/libexif-12.dll")
  add_library(Exif::exif SHARED IMPORTED GLOBAL)
  set_target_properties(Exif::exif PROPERTIES
    IMPORTED_LOCATION "${NOMVANE_EXIF_DLL}"
    IMPORTED_IMPLIB "${NOMVANE_EXIF_ROOT}/lib/libexif.dll.a"
    INTERFACE_INCLUDE_DIRECTORIES "${NOMVANE_EXIF_ROOT}/include")
  function(nomvane_beside_exif_dll target)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:Exif::exif>" "$<TARGET_FILE_DIR:${target}>"
      VERBATIM)
  endfunction()
else()
  find_path(EXIF_INCLUDE_DIR libexif/exif-data.h)
  find_library(EXIF_LIBRARY exif)
  if(NOT EXIF_INCLUDE_DIR OR NOT EXIF_LIBRARY)
    message(FATAL_ERROR "libexif not found: install libexif-dev (scripts/bootstrap.sh does)")
  endif()
  add_library(Exif::exif UNKNOWN IMPORTED GLOBAL)
  set_target_properties(Exif::exif PROPERTIES
    IMPORTED_LOCATION "${EXIF_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${EXIF_INCLUDE_DIR}")
  function(nomvane_beside_exif_dll target)
  endfunction()
endif()
