# The pattern library, as the imported target Oniguruma::onig: natively
# Debian's libonig-dev; for the Windows build the static library that
# scripts/onig-mingw.sh cross-builds from Debian's source package of the
# same version (`make windows-config` runs it; a bare configure runs it
# too when the library is missing).
include(${CMAKE_CURRENT_LIST_DIR}/CrossBuilt.cmake)
if(WIN32)
  nomvane_cross_built(NOMVANE_ONIG_ROOT onig-mingw lib/libonig.a)
  add_library(Oniguruma::onig STATIC IMPORTED)
  set_target_properties(Oniguruma::onig PROPERTIES
    IMPORTED_LOCATION "${NOMVANE_ONIG_ROOT}/lib/libonig.a"
    INTERFACE_INCLUDE_DIRECTORIES "${NOMVANE_ONIG_ROOT}/include"
    INTERFACE_COMPILE_DEFINITIONS ONIG_STATIC)
else()
  find_path(ONIGURUMA_INCLUDE_DIR oniguruma.h)
  find_library(ONIGURUMA_LIBRARY onig)
  if(NOT ONIGURUMA_INCLUDE_DIR OR NOT ONIGURUMA_LIBRARY)
    message(FATAL_ERROR "Oniguruma not found: install libonig-dev (scripts/bootstrap.sh does)")
  endif()
  add_library(Oniguruma::onig UNKNOWN IMPORTED)
  set_target_properties(Oniguruma::onig PROPERTIES
    IMPORTED_LOCATION "${ONIGURUMA_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${ONIGURUMA_INCLUDE_DIR}")
endif()
