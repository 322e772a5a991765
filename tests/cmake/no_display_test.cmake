# A window test program run where there is no display, with a temporary
# folder of its own: it must stop at once, say how to run the window tests,
# and leave the folder empty. Then the same program past that check, as a
# case's own process runs: GLUT finds no display and ends the process through
# exit, and the scratch folder its fixture made must still go.
#   cmake -DPROGRAM=<window test program> -DSCRATCH=<new folder> -P this file
cmake_minimum_required(VERSION 3.21)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

function(run_without_display what)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY "TMPDIR=${SCRATCH}" ${ARGN}
                          "${PROGRAM}" --gtest_filter=ImageTextures.*
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  file(GLOB left RELATIVE "${SCRATCH}" "${SCRATCH}/*")
  if(status EQUAL 0 OR left)
    file(REMOVE_RECURSE "${SCRATCH}")
    message(FATAL_ERROR "${what}: status ${status}, left in TMPDIR: '${left}'\n${out}${err}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_without_display("the program's own run")
string(FIND "${err}" "Run them with tools/test.sh" hint)
string(FIND "${err}" "tools/with_display.sh ctest --preset default" command)
if(hint LESS 0 OR command LESS 0)
  file(REMOVE_RECURSE "${SCRATCH}")
  message(FATAL_ERROR "no word on how to run the window tests:\n${err}")
endif()

run_without_display("a case's own process" BUMPMAP_GL_TEST_CHILD=1)
file(REMOVE_RECURSE "${SCRATCH}")
