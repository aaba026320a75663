# The pattern library, as the imported target Oniguruma::onig: natively
# Debian's libonig-dev; for the Windows build the static library that
# scripts/onig-mingw.sh cross-builds from Debian's source package of the
# same version (`make windows-config` runs it; a bare configure runs it
# too when the library is missing).
if(WIN32)
  set(NOMVANE_ONIG_ROOT "${CMAKE_SOURCE_DIR}/build/deps/onig-mingw" CACHE PATH
      "Where scripts/onig-mingw.sh installed the cross-built Oniguruma")
  if(NOT EXISTS "${NOMVANE_ONIG_ROOT}/lib/libonig.a")
    execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/onig-mingw.sh" "${NOMVANE_ONIG_ROOT}"
                    RESULT_VARIABLE onig_result)
    if(NOT onig_result EQUAL 0)
      message(FATAL_ERROR "scripts/onig-mingw.sh could not build Oniguruma for the Windows build")
    endif()
  endif()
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
