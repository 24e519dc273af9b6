# Compiles one include in a layer's view of the headers (the include folders its objects are built
# with) and expects it to build, or to be refused because the header is not there.
#   cmake -DCXX=<compiler> -DINCLUDES=<dir|dir|...> -DHEADER=<ionwright/...h> -DEXPECT=build|refuse
#         -DWORK=<scratch dir> -P TestLayerView.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/probe.cpp "#include <${HEADER}>\n")
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags)
foreach(d IN LISTS dirs)
  list(APPEND flags -I${d})
endforeach()
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${WORK}/probe.cpp
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "build")
  if(rc)
    message(FATAL_ERROR "<${HEADER}> does not build in this layer's view:\n${out}")
  endif()
elseif(EXPECT STREQUAL "refuse")
  if(NOT rc)
    message(FATAL_ERROR "<${HEADER}> builds in this layer's view; it belongs to a layer above")
  endif()
  # Refused for the right reason: the header itself is not in view (GCC and clang word it so).
  string(REGEX MATCH "${HEADER}'?:? ?(No such file or directory|file not found)" why "${out}")
  if(NOT why)
    message(FATAL_ERROR "<${HEADER}> failed, but not for want of the header:\n${out}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is build or refuse, not '${EXPECT}'")
endif()
