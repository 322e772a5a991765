# Writes the facts of cmake/facts.cmake out for their readers, each in its
# own language:
#   include/bumpmap_facts.h   C++: namespace facts (includes nothing)
#   facts.sh                  the scripts: BUMPMAP_...='...' lines for sh
#   facts.json                the page's tests
# Texts are written in ISO 8859-1, as the program writes them: in the header
# and facts.sh as those bytes, in facts.json as the characters they stand for.
# The page's stages, which only the page shows, are UTF-8 in facts.json.
#
# The top CMakeLists.txt writes them into the build folder at configure time
# (only what changed is rewritten). Run as a script, it writes them for the
# source tree as it stands, for a script that has no build folder to read
# (tools/lib.sh's read_facts):
#   cmake -DFACTS_DIR=<folder> -P cmake/facts_files.cmake
cmake_minimum_required(VERSION 3.21)

# The characters of TEXT (UTF-8) as ISO 8859-1 codes, a list of numbers.
# Anything ISO 8859-1 cannot write stops the configure.
function(bumpmap_latin1_codes name text out)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" length)
  set(codes "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR code "0x${byte}")
    math(EXPR at "${at} + 2")
    if(code GREATER_EQUAL 0x80)
      # Two-byte UTF-8 of U+0080 to U+00FF: 110000xx 10xxxxxx.
      string(SUBSTRING "${hex}" ${at} 2 next)
      if(NOT (code EQUAL 0xC2 OR code EQUAL 0xC3) OR next STREQUAL "")
        message(FATAL_ERROR "${name}: \"${text}\" holds a character that ISO 8859-1 has not")
      endif()
      math(EXPR code "((${code} & 3) << 6) | (0x${next} & 0x3F)")
      math(EXPR at "${at} + 2")
    endif()
    if(code LESS 0x20 OR code EQUAL 0x7F)
      message(FATAL_ERROR "${name}: \"${text}\" holds a control character")
    endif()
    list(APPEND codes ${code})
  endwhile()
  set(${out} "${codes}" PARENT_SCOPE)
endfunction()

function(bumpmap_hex code digits out)
  math(EXPR hex "${code}" OUTPUT_FORMAT HEXADECIMAL)  # 0x..
  string(SUBSTRING "${hex}" 2 -1 hex)
  string(TOUPPER "${hex}" hex)
  string(LENGTH "${hex}" length)
  while(length LESS digits)
    string(PREPEND hex 0)
    math(EXPR length "${length} + 1")
  endwhile()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# TEXT in each reader's form: OUT_cpp a C++ string literal, OUT_sh a shell
# single-quoted word, OUT_json a JSON string, OUT_groff the text for a manual
# page, OUT_ascii the text with each accented letter as its plain one.
function(bumpmap_text_forms name text out)
  bumpmap_latin1_codes(${name} "${text}" codes)
  # The plain letters of U+00C0 to U+00FF, in order.
  set(plain "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty")
  set(cpp "\"")
  set(sh "'")
  set(json "\"")
  set(groff "")
  set(ascii "")
  set(escaped FALSE)  # the last thing in cpp is a \x escape
  foreach(code IN LISTS codes)
    string(ASCII ${code} char)
    if(code GREATER_EQUAL 0x80)
      bumpmap_hex(${code} 2 hex2)
      bumpmap_hex(${code} 4 hex4)
      string(APPEND cpp "\\x${hex2}")
      set(escaped TRUE)
      string(APPEND sh "${char}")
      string(APPEND json "\\u${hex4}")
      string(APPEND groff "\\[u${hex4}]")
      if(code GREATER_EQUAL 0xC0)
        math(EXPR index "${code} - 0xC0")
        string(SUBSTRING "${plain}" ${index} 1 letter)
        string(APPEND ascii "${letter}")
      else()
        string(APPEND ascii "?")
      endif()
      continue()
    endif()
    # A hex digit right after a \x escape would join it: a new literal starts.
    if(escaped AND char MATCHES "[0-9A-Fa-f]")
      string(APPEND cpp "\" \"")
    endif()
    set(escaped FALSE)
    if(char STREQUAL "\"" OR char STREQUAL "\\")
      string(APPEND cpp "\\${char}")
      string(APPEND json "\\${char}")
    else()
      string(APPEND cpp "${char}")
      string(APPEND json "${char}")
    endif()
    if(char STREQUAL "'")
      string(APPEND sh "'\\''")
    else()
      string(APPEND sh "${char}")
    endif()
    if(char STREQUAL "\\")
      string(APPEND groff "\\e")
    else()
      string(APPEND groff "${char}")
    endif()
    string(APPEND ascii "${char}")
  endforeach()
  foreach(form cpp sh json)
    set(quote "\"")
    if(form STREQUAL "sh")
      set(quote "'")
    endif()
    set(${out}_${form} "${${form}}${quote}" PARENT_SCOPE)
  endforeach()
  set(${out}_groff "${groff}" PARENT_SCOPE)
  set(${out}_ascii "${ascii}" PARENT_SCOPE)
endfunction()

function(bumpmap_check_number name value)
  if(NOT "${value}" MATCHES "^(0|[1-9][0-9]*)$")
    message(FATAL_ERROR "${name} is \"${value}\": it must be a whole number")
  endif()
endfunction()

# A number as the facts write one: an optional minus, digits, and a point
# with digits after it if need be (what C++, JSON, sh and HTML all read).
function(bumpmap_check_decimal name value)
  if(NOT "${value}" MATCHES "^-?(0|[1-9][0-9]*)([.][0-9]+)?$")
    message(FATAL_ERROR "${name} is \"${value}\": it must be a number such as -2 or 0.1")
  endif()
endfunction()

# The page's stages (BUMPMAP_PAGE_STAGES, one line each) as lists: out_words,
# out_frames, out_labels and out_texts. Stops the configure, naming the line,
# where a line is not four fields or a word or a frame is not one.
function(bumpmap_page_stages out)
  string(REGEX MATCHALL "[^\n]+" lines "${BUMPMAP_PAGE_STAGES}")
  set(words "")
  set(frames "")
  set(labels "")
  set(texts "")
  foreach(line IN LISTS lines)
    string(REPLACE "|" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 4)
      message(FATAL_ERROR "BUMPMAP_PAGE_STAGES: \"${line}\" is not word|frame|label|text")
    endif()
    list(GET fields 0 word)
    list(GET fields 1 frame)
    list(GET fields 2 label)
    list(GET fields 3 text)
    if(NOT word MATCHES "^[a-z0-9]+$" OR word IN_LIST words)
      message(FATAL_ERROR "BUMPMAP_PAGE_STAGES: \"${word}\" is not a word of its own (a-z, 0-9)")
    endif()
    if(NOT frame MATCHES "^[a-zA-Z][a-zA-Z0-9]*$")
      message(FATAL_ERROR "BUMPMAP_PAGE_STAGES: \"${frame}\" is not the name of a frame")
    endif()
    if(label STREQUAL "" OR text STREQUAL "")
      message(FATAL_ERROR "BUMPMAP_PAGE_STAGES: the stage \"${word}\" has no label or no text")
    endif()
    list(APPEND words "${word}")
    list(APPEND frames "${frame}")
    list(APPEND labels "${label}")
    list(APPEND texts "${text}")
  endforeach()
  list(GET frames 0 first)
  if(NOT first STREQUAL "final")
    message(FATAL_ERROR "BUMPMAP_PAGE_STAGES: the first stage draws ${first}, not the program's own frame (final)")
  endif()
  foreach(list words frames labels texts)
    set(${out}_${list} "${${list}}" PARENT_SCOPE)
  endforeach()
endfunction()

# TEXT as a JSON string, characters as they are.
function(bumpmap_json_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Checks the facts and writes the three files into FOLDER.
function(bumpmap_write_facts folder)
  if(NOT BUMPMAP_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
    message(FATAL_ERROR "BUMPMAP_VERSION is \"${BUMPMAP_VERSION}\": it must be numbers joined by dots")
  endif()
  foreach(name BUMPMAP_WINDOW_X BUMPMAP_WINDOW_Y BUMPMAP_WINDOW_WIDTH BUMPMAP_WINDOW_HEIGHT)
    bumpmap_check_number(${name} "${${name}}")
  endforeach()
  if(NOT BUMPMAP_ICON_SIZES)
    message(FATAL_ERROR "BUMPMAP_ICON_SIZES is empty")
  endif()
  foreach(size IN LISTS BUMPMAP_ICON_SIZES)
    bumpmap_check_number(BUMPMAP_ICON_SIZES "${size}")
  endforeach()
  foreach(name BUMPMAP_COLOUR_PICTURE BUMPMAP_NORMAL_MAP)
    if(NOT "${${name}}" MATCHES "^[A-Za-z0-9][A-Za-z0-9._-]*$")
      message(FATAL_ERROR "${name} is \"${${name}}\": it must be a file name (letters, digits, . _ -)")
    endif()
  endforeach()
  if(BUMPMAP_COLOUR_PICTURE STREQUAL BUMPMAP_NORMAL_MAP)
    message(FATAL_ERROR "BUMPMAP_COLOUR_PICTURE and BUMPMAP_NORMAL_MAP are both \"${BUMPMAP_NORMAL_MAP}\"")
  endif()
  list(LENGTH BUMPMAP_LIGHT_POSITION count)
  if(NOT count EQUAL 3)
    message(FATAL_ERROR "BUMPMAP_LIGHT_POSITION is \"${BUMPMAP_LIGHT_POSITION}\": it must be x;y;z")
  endif()
  foreach(value IN LISTS BUMPMAP_LIGHT_POSITION)
    bumpmap_check_decimal(BUMPMAP_LIGHT_POSITION "${value}")
  endforeach()
  foreach(name BUMPMAP_LIGHT_REACH BUMPMAP_LIGHT_STEP)
    bumpmap_check_decimal(${name} "${${name}}")
    if("${${name}}" MATCHES "^-|^0([.]0+)?$")
      message(FATAL_ERROR "${name} is ${${name}}: it must be above 0")
    endif()
  endforeach()
  bumpmap_check_number(BUMPMAP_ANGLE_WRAP "${BUMPMAP_ANGLE_WRAP}")
  math(EXPR turns "${BUMPMAP_ANGLE_WRAP} % 360")
  if(BUMPMAP_ANGLE_WRAP EQUAL 0 OR NOT turns EQUAL 0)
    message(FATAL_ERROR "BUMPMAP_ANGLE_WRAP is ${BUMPMAP_ANGLE_WRAP}: it must be a whole number of turns (360 each)")
  endif()
  # The light in JSON as written; in C++ as a float literal, which needs a point.
  set(index 0)
  foreach(axis x y z)
    list(GET BUMPMAP_LIGHT_POSITION ${index} light_${axis})
    math(EXPR index "${index} + 1")
    set(light_${axis}_cpp "${light_${axis}}")
    if(NOT light_${axis} MATCHES "[.]")
      string(APPEND light_${axis}_cpp ".0")
    endif()
  endforeach()
  bumpmap_page_stages(stages)
  list(TRANSFORM stages_words PREPEND "\"" OUTPUT_VARIABLE quoted)
  list(TRANSFORM quoted APPEND "\"")
  list(JOIN quoted ", " stage_words_cpp)
  list(TRANSFORM stages_frames PREPEND "StageFrame::" OUTPUT_VARIABLE stage_frames_cpp)
  list(JOIN stage_frames_cpp ", " stage_frames_cpp)
  set(stage_rows_json "")
  list(LENGTH stages_words count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    set(row "")
    foreach(field word frame label text)
      list(GET stages_${field}s ${index} value)
      bumpmap_json_string("${value}" value)
      list(APPEND row "\"${field}\": ${value}")
    endforeach()
    list(JOIN row ", " row)
    list(APPEND stage_rows_json "\n    {${row}}")
  endforeach()
  list(JOIN stage_rows_json "," stage_rows_json)
  bumpmap_text_forms(BUMPMAP_WINDOW_TITLE "${BUMPMAP_WINDOW_TITLE}" title)
  bumpmap_text_forms(BUMPMAP_CONFIRMATION_LINE "${BUMPMAP_CONFIRMATION_LINE}" line)
  list(JOIN BUMPMAP_ICON_SIZES ", " icon_list)
  list(JOIN BUMPMAP_ICON_SIZES " " icon_words)

  file(CONFIGURE OUTPUT "${folder}/include/bumpmap_facts.h" @ONLY CONTENT [[
#pragma once
// Written by CMake from cmake/facts.cmake, where each of these is written
// once: change them there. Texts are ISO 8859-1 bytes.

namespace facts {

inline constexpr char version[] = "@BUMPMAP_VERSION@";
inline constexpr char windowTitle[] = @title_cpp@;
inline constexpr int windowX = @BUMPMAP_WINDOW_X@, windowY = @BUMPMAP_WINDOW_Y@;
inline constexpr int windowWidth = @BUMPMAP_WINDOW_WIDTH@, windowHeight = @BUMPMAP_WINDOW_HEIGHT@;
// Without its line end.
inline constexpr char confirmationLine[] = @line_cpp@;
inline constexpr int iconSizes[] = {@icon_list@};
// The pictures the program reads at start: their names in Data/, and their
// paths from the folder it is started in.
inline constexpr char colourPictureName[] = "@BUMPMAP_COLOUR_PICTURE@";
inline constexpr char normalMapName[] = "@BUMPMAP_NORMAL_MAP@";
inline constexpr char colourPicture[] = "Data/@BUMPMAP_COLOUR_PICTURE@";
inline constexpr char normalMap[] = "Data/@BUMPMAP_NORMAL_MAP@";
// The light's place in eye coordinates (x, y, z).
inline constexpr float lightPosition[3] = {@light_x_cpp@f, @light_y_cpp@f, @light_z_cpp@f};
// Past this many degrees the cube's angle goes back by whole turns.
inline constexpr float angleWrap = @BUMPMAP_ANGLE_WRAP@.0f;
// The page's stages, in the order its controls list them and number them: the
// word for each in its address, and (for a reader that knows StageFrame,
// scene/stage_frame.h) the frame each draws.
inline constexpr const char* pageStageWords[] = {@stage_words_cpp@};

}  // namespace facts

#define BUMPMAP_PAGE_STAGE_FRAMES @stage_frames_cpp@
]])
  file(CONFIGURE OUTPUT "${folder}/facts.sh" @ONLY CONTENT [[
# Written by CMake from cmake/facts.cmake, where each of these is written
# once: change them there. Texts are ISO 8859-1 bytes. Read it with
# tools/lib.sh's read_facts.
BUMPMAP_VERSION='@BUMPMAP_VERSION@'
BUMPMAP_WINDOW_TITLE=@title_sh@
BUMPMAP_WINDOW_X=@BUMPMAP_WINDOW_X@
BUMPMAP_WINDOW_Y=@BUMPMAP_WINDOW_Y@
BUMPMAP_WINDOW_WIDTH=@BUMPMAP_WINDOW_WIDTH@
BUMPMAP_WINDOW_HEIGHT=@BUMPMAP_WINDOW_HEIGHT@
BUMPMAP_CONFIRMATION_LINE=@line_sh@
BUMPMAP_ICON_SIZES='@icon_words@'
BUMPMAP_COLOUR_PICTURE='@BUMPMAP_COLOUR_PICTURE@'
BUMPMAP_NORMAL_MAP='@BUMPMAP_NORMAL_MAP@'
]])
  file(CONFIGURE OUTPUT "${folder}/facts.json" @ONLY CONTENT [[
{
  "version": "@BUMPMAP_VERSION@",
  "windowTitle": @title_json@,
  "windowX": @BUMPMAP_WINDOW_X@,
  "windowY": @BUMPMAP_WINDOW_Y@,
  "windowWidth": @BUMPMAP_WINDOW_WIDTH@,
  "windowHeight": @BUMPMAP_WINDOW_HEIGHT@,
  "confirmationLine": @line_json@,
  "iconSizes": [@icon_list@],
  "colourPicture": "@BUMPMAP_COLOUR_PICTURE@",
  "normalMap": "@BUMPMAP_NORMAL_MAP@",
  "lightPosition": [@light_x@, @light_y@, @light_z@],
  "lightReach": @BUMPMAP_LIGHT_REACH@,
  "lightStep": @BUMPMAP_LIGHT_STEP@,
  "angleWrap": @BUMPMAP_ANGLE_WRAP@,
  "pageStages": [@stage_rows_json@
  ]
}
]])
  # What the packages' texts need besides the plain values.
  set(BUMPMAP_WINDOW_TITLE_GROFF "${title_groff}" PARENT_SCOPE)
  set(BUMPMAP_CONFIRMATION_LINE_GROFF "${line_groff}" PARENT_SCOPE)
  set(BUMPMAP_CONFIRMATION_LINE_ASCII "${line_ascii}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT FACTS_DIR)
    message(FATAL_ERROR "usage: cmake -DFACTS_DIR=<folder> -P cmake/facts_files.cmake")
  endif()
  include(${CMAKE_CURRENT_LIST_DIR}/facts.cmake)
  bumpmap_write_facts("${FACTS_DIR}")
endif()
