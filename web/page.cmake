# The pages' HTML, from index.html.in, explorer.html, workshop.html and
# probe.html beside this file and the facts of cmake/facts.cmake:
# web/CMakeLists.txt writes each page's with it, and the facts test
# (tests/cmake/facts_test.cmake) the program's page's, run as a script:
#   cmake [-D<fact>=<value>...] -DPAGE_DIR=<folder> -P web/page.cmake
cmake_minimum_required(VERSION 3.21)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  include(${CMAKE_CURRENT_LIST_DIR}/../cmake/facts.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/../cmake/facts_files.cmake)
endif()

# TEXT with the characters that mean something in HTML written as entities,
# fit for an element's text or a quoted attribute.
function(bumpmap_html_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The explorer's controls (explorer.html) with the facts they show: a choice
# for each of the page's stages in their order, the first checked, each
# with the number the program's side knows it by and what it shows; the
# light's sliders, their reach and step, at the program's light; the pictures
# a reader may replace.
function(bumpmap_explorer_controls out)
  bumpmap_page_stages(stages)
  set(PAGE_STAGE_CHOICES "")
  set(number 0)
  foreach(word IN LISTS stages_words)
    list(GET stages_labels ${number} label)
    list(GET stages_texts ${number} text)
    bumpmap_html_text("${label}" label)
    bumpmap_html_text("${text}" text)
    set(checked "")
    if(number EQUAL 0)
      set(checked " checked")
    endif()
    string(APPEND PAGE_STAGE_CHOICES "  <label><input type=\"radio\" name=\"stage\" value=\"${word}\" "
           "data-number=\"${number}\" data-text=\"${text}\"${checked}> ${label}</label>\n")
    math(EXPR number "${number} + 1")
  endforeach()
  string(REGEX REPLACE "\n$" "" PAGE_STAGE_CHOICES "${PAGE_STAGE_CHOICES}")
  list(GET BUMPMAP_LIGHT_POSITION 0 PAGE_LIGHT_X)
  list(GET BUMPMAP_LIGHT_POSITION 1 PAGE_LIGHT_Y)
  file(READ "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/explorer.html" controls)
  string(CONFIGURE "${controls}" controls @ONLY)
  set(${out} "${controls}" PARENT_SCOPE)
endfunction()

# Writes FOLDER/index.html: the page that loads SCRIPT (the module's own
# script, and the WebAssembly of the same name beside it), names the
# PICTURES it reads at start, shows HEADING, and puts CONTROLS (HTML) beside
# the canvas and BELOW under its console and status line.
function(bumpmap_page_html folder)
  cmake_parse_arguments(PARSE_ARGV 1 PAGE "" "SCRIPT;HEADING;CONTROLS;BELOW" "PICTURES")
  list(JOIN PAGE_PICTURES " " PAGE_PICTURES)
  get_filename_component(PAGE_WASM "${PAGE_SCRIPT}" NAME_WE)
  string(APPEND PAGE_WASM .wasm)
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/index.html.in" "${folder}/index.html" @ONLY)
endfunction()

# The pictures the program's page reads at start, as the program names them.
set(BUMPMAP_PAGE_PICTURES Data/${BUMPMAP_COLOUR_PICTURE} Data/${BUMPMAP_NORMAL_MAP})

# The workshop's controls (workshop.html) with the name of the normal map it
# makes and where the program reads it.
function(bumpmap_workshop_controls out)
  file(READ "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/workshop.html" controls)
  string(CONFIGURE "${controls}" controls @ONLY)
  set(${out} "${controls}" PARENT_SCOPE)
endfunction()

# The program's page, with the explorer's controls and the workshop's beside
# its canvas, and the pixel probe's panel (probe.html) below it.
function(bumpmap_program_page_html folder)
  bumpmap_explorer_controls(controls)
  bumpmap_workshop_controls(workshop)
  file(READ "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/probe.html" probe)
  bumpmap_page_html("${folder}" SCRIPT bumpmap.js PICTURES ${BUMPMAP_PAGE_PICTURES}
                    HEADING "A cube lit per pixel by three texture units" CONTROLS "${controls}${workshop}"
                    BELOW "${probe}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT PAGE_DIR)
    message(FATAL_ERROR "usage: cmake -DPAGE_DIR=<folder> -P web/page.cmake")
  endif()
  bumpmap_program_page_html("${PAGE_DIR}")
endif()
