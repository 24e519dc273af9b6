# Installs the build into a scratch prefix, builds the example tune host on its own from the
# installed copy of its sources against the installed library, and runs both the host and the
# installed tool's `tune` to pictures: the tool runs the host program installed in
# libexec/ionwright, or the one IONWRIGHT_TUNE_PROGRAM names.
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> -P TestStandalone.cmake
cmake_minimum_required(VERSION 3.25)
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)

function(run what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
    --unset=IONWRIGHT_TUNE_HOST_DIR --unset=IONWRIGHT_TUNE_PROGRAM --unset=DISPLAY
    IONWRIGHT_HOME=${WORK}/home IONWRIGHT_REGISTRY_DIR=${WORK}/home/registry
    IONWRIGHT_SHM_PREFIX=iwtunehost_${what}
    ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

run(install ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
set(sources ${prefix}/share/ionwright/tune-host)
if(NOT EXISTS ${sources}/CMakeLists.txt)
  message(FATAL_ERROR "the tune host's sources were not installed to ${sources}")
endif()
run(configure ${CMAKE_COMMAND} -S ${sources} -B ${WORK}/host -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_BUILD_TYPE=Release)
run(build ${CMAKE_COMMAND} --build ${WORK}/host -j 2)
run(host ${WORK}/host/tune-host --png ${WORK}/host-png --seconds 1)
run(tool ${prefix}/bin/ionwright tune --png ${WORK}/tool-png --seconds 1)

# Without the installed host program the tool says where it looked; IONWRIGHT_TUNE_PROGRAM
# names another.
set(installed ${prefix}/libexec/ionwright/tune-host)
if(NOT EXISTS ${installed})
  message(FATAL_ERROR "the tune host program was not installed to ${installed}")
endif()
file(RENAME ${installed} ${installed}.away)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=IONWRIGHT_TUNE_PROGRAM
  ${prefix}/bin/ionwright tune --png ${WORK}/none-png RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "tune host program is missing.*libexec/ionwright/tune-host")
  message(FATAL_ERROR "a missing tune host gave ${rc}: ${err}")
endif()
run(override ${CMAKE_COMMAND} -E env IONWRIGHT_TUNE_PROGRAM=${WORK}/host/tune-host
  ${prefix}/bin/ionwright tune --png ${WORK}/override-png --seconds 1)
file(RENAME ${installed}.away ${installed})
foreach(dir host-png tool-png override-png)
  foreach(png tab-1-source tab-4-vacuum dialog-acquire-start dialog-mcp-conditioning-running)
    if(NOT EXISTS ${WORK}/${dir}/${png}.png)
      message(FATAL_ERROR "${dir}/${png}.png was not written")
    endif()
  endforeach()
endforeach()
