# The library is built layer by layer, bottom first. iw_layer(NAME FOLDER...) adds the next layer
# up: the object library iw_layer_NAME of the sources in its folders (below ionwright/; a folder
# holds its own files and those of its detail/ folder), compiled seeing the headers of its own
# folders and of the layers added before it, and nothing else. An include of a header from a
# layer above, or from a folder in no layer, does not build.
#
# Includes read <ionwright/FOLDER/File.h> from the repository's root, which would show every
# header, so each layer gets a tree of its own in the build folder instead:
# layers/NAME/ionwright/FOLDER/File.h, links to the sources, made again at each configure (a new
# header is picked up, a removed one is gone).
#
# Every header of a layer is also compiled in the layer's own view (iw_layer_NAME_headers, built
# but not linked), so a header that no source of its layer includes is held to the same rule.
#
# Before the first layer: IW_LAYER_SETTINGS names an interface target with what every object of
# the library is built with. After the last: iw_layers_complete() fails the configure when a
# source or header under ionwright/ is in no layer; IW_LAYERS lists the layers in order and
# IW_LAYER_OBJECTS their objects.

set(IW_LAYER_ROOT ${CMAKE_CURRENT_BINARY_DIR}/layers)
set(IW_LAYERS)
set(IW_LAYER_OBJECTS)
set(IW_LAYER_INCLUDES)
set(IW_LAYER_FILES)
set(IW_LAYER_FOLDERS)

function(iw_layer name)
  set(stage ${IW_LAYER_ROOT}/${name})
  file(REMOVE_RECURSE ${stage})
  set(sources)
  set(headers)
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/ionwright/${folder})
      message(FATAL_ERROR "layer ${name}: no folder ionwright/${folder}")
    endif()
    if("ionwright/${folder}" IN_LIST IW_LAYER_FOLDERS)
      message(FATAL_ERROR "layer ${name}: ionwright/${folder} is in an earlier layer already")
    endif()
    list(APPEND IW_LAYER_FOLDERS ionwright/${folder})
    file(GLOB s CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/ionwright/${folder}/*.cpp
      ${PROJECT_SOURCE_DIR}/ionwright/${folder}/detail/*.cpp)
    file(GLOB h CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/ionwright/${folder}/*.h
      ${PROJECT_SOURCE_DIR}/ionwright/${folder}/detail/*.h)
    list(APPEND sources ${s})
    list(APPEND headers ${h})
  endforeach()
  list(SORT sources)
  list(SORT headers)

  set(check "// Generated: every header of the layer ${name}, in the layer's own view.\n")
  foreach(h IN LISTS headers)
    get_filename_component(dir ${stage}/${h} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${h} ${stage}/${h} SYMBOLIC)
    string(APPEND check "#include <${h}>\n")
  endforeach()
  list(APPEND IW_LAYER_INCLUDES ${stage})

  if(sources)
    add_library(iw_layer_${name} OBJECT ${sources})
    target_include_directories(iw_layer_${name} PRIVATE ${IW_LAYER_INCLUDES})
    target_link_libraries(iw_layer_${name} PRIVATE ${IW_LAYER_SETTINGS})
    list(APPEND IW_LAYER_OBJECTS $<TARGET_OBJECTS:iw_layer_${name}>)
  endif()
  if(headers)
    set(check_source ${IW_LAYER_ROOT}/${name}-headers.cpp)
    file(CONFIGURE OUTPUT ${check_source} CONTENT "${check}")
    add_library(iw_layer_${name}_headers OBJECT ${check_source})
    target_include_directories(iw_layer_${name}_headers PRIVATE ${IW_LAYER_INCLUDES})
    target_link_libraries(iw_layer_${name}_headers PRIVATE ${IW_LAYER_SETTINGS})
  endif()

  list(APPEND IW_LAYERS ${name})
  list(APPEND IW_LAYER_FILES ${sources} ${headers})
  foreach(v IW_LAYERS IW_LAYER_OBJECTS IW_LAYER_INCLUDES IW_LAYER_FILES IW_LAYER_FOLDERS)
    set(${v} ${${v}} PARENT_SCOPE)
  endforeach()
endfunction()

function(iw_layers_complete)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/ionwright/*.cpp ${PROJECT_SOURCE_DIR}/ionwright/*.h)
  list(REMOVE_ITEM all ionwright/ionwright.h)
  list(REMOVE_ITEM all ${IW_LAYER_FILES})
  if(all)
    list(JOIN all "\n  " files)
    message(FATAL_ERROR "in no layer of the layer table (CMakeLists.txt):\n  ${files}")
  endif()
endfunction()
