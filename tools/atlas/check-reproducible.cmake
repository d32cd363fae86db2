# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DTOOL=<make-atlas> -DEXPECTED=<atlas.bmp> -DWORK_DIR=<dir> -P check-reproducible.cmake
# Draws the atlas afresh and fails unless it equals the committed one byte for byte.
foreach(var TOOL EXPECTED WORK_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(fresh "${WORK_DIR}/atlas-reproducible.bmp")
file(REMOVE "${fresh}")
execute_process(COMMAND "${TOOL}" "${fresh}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make-atlas failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${fresh}" "${EXPECTED}" RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "a fresh atlas differs from ${EXPECTED}: run tools/make-atlas and commit the result")
endif()
message(STATUS "atlas is reproducible")
