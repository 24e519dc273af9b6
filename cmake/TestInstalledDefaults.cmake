# Installs the build into a scratch prefix and checks that the installed library finds the
# machine settings' defaults the installation ships: a new configuration written by the
# installed tool holds the shipped instrument password.
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc
  OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
file(GLOB shipped ${prefix}/share/ionwright/machine-defaults.reg)
if(NOT shipped)
  message(FATAL_ERROR "machine-defaults.reg not installed")
endif()
file(STRINGS ${shipped} line REGEX "^\"INSTRUMENT_PASSWORD\"=")
string(REGEX REPLACE "^\"INSTRUMENT_PASSWORD\"=\"([^\"]*)\".*" "\\1" password "${line}")
file(GLOB_RECURSE libs ${prefix}/lib*/libionwright.so*)
list(GET libs 0 lib)
get_filename_component(libdir ${lib} DIRECTORY)
# Writes a new configuration with the installed tool; gives the instrument password it holds.
function(written_password out)
  file(REMOVE_RECURSE ${WORK}/config ${WORK}/registry)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=IONWRIGHT_MACHINE_DEFAULTS
    LD_LIBRARY_PATH=${libdir} IONWRIGHT_HOME=${WORK}/home IONWRIGHT_REGISTRY_DIR=${WORK}/registry
    ${prefix}/bin/ionwright config write --dir ${WORK}/config RESULT_VARIABLE rc OUTPUT_QUIET)
  if(rc)
    message(FATAL_ERROR "the installed tool could not write a configuration")
  endif()
  file(STRINGS ${WORK}/config/config.dat line REGEX "^Instrument Password,")
  string(REPLACE "Instrument Password," "" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

written_password(got)
if(NOT got STREQUAL password)
  message(FATAL_ERROR "the installed library did not take the shipped defaults")
endif()
# Without the data file the installation has no default password: none is built in.
file(REMOVE ${shipped})
written_password(got)
if(NOT got STREQUAL "")
  message(FATAL_ERROR "a password came from somewhere other than the shipped defaults")
endif()
