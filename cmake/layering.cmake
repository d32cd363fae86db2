# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file of a layer under src/ includes a header of a layer
# that it may not use. Each layer may use the layers listed for it below, the
# same that it links (CMakeLists.txt): sound and skin stand on core alone,
# widgets on skin, screens on all of those, app on everything.
#   cmake -DSOURCE_DIR=<top of the tree> "-DLAYERS=core;sound;..." -P layering.cmake
cmake_minimum_required(VERSION 3.24)

set(allowed_core core)
set(allowed_sound core sound)
set(allowed_skin core skin)
set(allowed_widgets core skin widgets)
set(allowed_screens core sound skin widgets screens)
set(allowed_app core sound skin widgets screens app)

set(faults "")
foreach(layer ${LAYERS})
    if(NOT DEFINED allowed_${layer})
        message(FATAL_ERROR "layering.cmake: the layer \"${layer}\" has no list of the layers it may use")
    endif()
    file(GLOB_RECURSE sources ${SOURCE_DIR}/src/${layer}/*.cpp ${SOURCE_DIR}/src/${layer}/*.h)
    foreach(source ${sources})
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" used "${line}")
            if(used IN_LIST LAYERS AND NOT used IN_LIST allowed_${layer})
                file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
                string(REPLACE ";" ", " uses "${allowed_${layer}}")
                list(APPEND faults "${name}: ${line} (the ${layer} layer may use ${uses})")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "Includes from layers above or beside their own:\n${text}")
endif()
