# The layering check against a small tree of its own: it must name every
# include that points up the layers, however it is spelled, and nothing else.
#   cmake -DCHECK=cmake/check_layers.cmake -DSCRATCH=<new folder> -P this file
cmake_minimum_required(VERSION 3.21)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
foreach(folder platform caps textures scene app)
  file(WRITE "${SCRATCH}/${folder}/${folder}.h" "#pragma once\n")
endforeach()
# Allowed: its own folder (both spellings), a folder below, a system header,
# a header that exists nowhere (the compiler's to report).
file(WRITE "${SCRATCH}/scene/good.cpp" [[
#include "scene/scene.h"
#include "scene.h"
#include "../caps/caps.h"
#include "platform/platform.h"
#include <GL/gl.h>
#include "missing/nowhere.h"
]])
# Refused: a folder above, a sibling, a climb out with ../, the tests.
file(WRITE "${SCRATCH}/caps/bad.cpp" [[
#include "caps/caps.h"

#include "scene/scene.h"
#  include "../textures/textures.h"
]])
file(WRITE "${SCRATCH}/platform/bad.h" "#include \"./../app/app.h\"\n")
file(WRITE "${SCRATCH}/tests/support.h" "#pragma once\n")
file(WRITE "${SCRATCH}/textures/deep/bad.cpp" "#include \"../../tests/support.h\"\n")

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${SCRATCH} -P "${CHECK}"
                RESULT_VARIABLE status ERROR_VARIABLE output)
file(REMOVE_RECURSE "${SCRATCH}")

set(expected [[
platform/bad.h:1 includes app/app.h: platform/ may use bmp/ only
caps/bad.cpp:3 includes scene/scene.h: caps/ may use platform/ only
caps/bad.cpp:4 includes textures/textures.h: caps/ may use platform/ only
textures/deep/bad.cpp:1 includes tests/support.h: textures/ may use platform/ and bmp/ only
]])
string(FIND "${output}" "${expected}" at)
if(status EQUAL 0 OR NOT at EQUAL 0)
  message(FATAL_ERROR "status ${status}; expected the output to begin with\n${expected}\ngot\n${output}")
endif()
