# nomvane_cross_built(ROOT_VARIABLE NAME PRODUCT): for the Windows build,
# the folder into which scripts/NAME.sh cross-builds one of Debian's
# libraries, as the cache entry ROOT_VARIABLE (default build/deps/NAME);
# the script runs when ROOT/PRODUCT is missing (`make windows-config` runs
# it first; a bare configure runs it here).
function(nomvane_cross_built root_variable name product)
  set(${root_variable} "${CMAKE_SOURCE_DIR}/build/deps/${name}" CACHE PATH
      "Where scripts/${name}.sh installed its cross-built library")
  set(root "${${root_variable}}")
  if(NOT EXISTS "${root}/${product}")
    execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/${name}.sh" "${root}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "scripts/${name}.sh could not build ${product} for the Windows build")
    endif()
  endif()
endfunction()
