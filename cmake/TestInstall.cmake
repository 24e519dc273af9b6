# Installs the build into a scratch prefix, runs the installed tool there and after the whole
# installation is moved, with no library path set, then builds and runs a consumer against it
# through find_package and through pkg-config.
#   cmake -DSRC=<source dir> -DBUILD=<build dir> -DWORK=<scratch dir> -P TestInstall.cmake
cmake_minimum_required(VERSION 3.25)
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)

# Runs a command with no LD_LIBRARY_PATH and a home of its own; stops the test when it fails.
# The standard output lands in the variable named by OUT when given.
function(run what)
  cmake_parse_arguments(R "" "OUT" "COMMAND" ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
    IONWRIGHT_HOME=${WORK}/home IONWRIGHT_REGISTRY_DIR=${WORK}/home/registry
    IONWRIGHT_SHM_PREFIX=iwinstall_${what}
    ${R_COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  if(R_OUT)
    set(${R_OUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

# The installed tool: its version, and real commands that reach the library's files and its
# registry store.
function(check_tool root)
  run(version COMMAND ${root}/bin/ionwright --version OUT version)
  if(NOT version MATCHES "^ionwright [0-9]+\\.[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "unexpected --version output: ${version}")
  endif()
  run(paramfile COMMAND ${root}/bin/ionwright paramfile demo ${WORK}/demo.exp)
  run(paramfile COMMAND ${root}/bin/ionwright paramfile get ${WORK}/demo.exp "Experiment Name"
    OUT value)
  if(NOT value STREQUAL "Demonstration method\n")
    message(FATAL_ERROR "paramfile get gave '${value}'")
  endif()
  run(reg COMMAND ${root}/bin/ionwright reg set "HKCU\\Software\\Install" Check ${root})
  run(reg COMMAND ${root}/bin/ionwright reg get "HKCU\\Software\\Install" Check OUT value)
  if(NOT value STREQUAL "${root}\n")
    message(FATAL_ERROR "reg get gave '${value}'")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
check_tool(${prefix})
# Any prefix: the same installation, moved.
file(RENAME ${prefix} ${WORK}/moved)
check_tool(${WORK}/moved)
file(RENAME ${WORK}/moved ${prefix})

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SRC}/cmake/consumer -B ${WORK}/consumer
  -DCMAKE_PREFIX_PATH=${prefix} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "consumer configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/consumer RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "consumer build failed")
endif()
run(consumer COMMAND ${WORK}/consumer/consumer)
file(GLOB pcfiles ${prefix}/lib*/pkgconfig/ionwright.pc ${prefix}/lib/*/pkgconfig/ionwright.pc)
if(NOT pcfiles)
  message(FATAL_ERROR "pkg-config file not installed")
endif()
get_filename_component(pcdir "${pcfiles}" DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pcdir} pkg-config --cflags --libs ionwright
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "pkg-config does not know the installed library")
endif()
separate_arguments(flags)
execute_process(COMMAND c++ ${SRC}/cmake/consumer/main.cpp ${flags} -o ${WORK}/consumer-pc RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "pkg-config consumer build failed")
endif()
