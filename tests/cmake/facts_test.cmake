# Each fact is written once, in cmake/facts.cmake, and every reader follows
# it. A scratch build is configured with every fact changed (to values that
# need each reader's escaping: an apostrophe, quotes, a backslash, letters
# outside ASCII, a hex digit right after one) and the changed values are
# looked for in what it writes: the header, the shell file (read through
# tools/lib.sh as the scripts read it, by bash and by sh), the JSON file, the
# manual page, the install rules, the compiled program code, the pictures
# make_data writes, the page's HTML (web/page.cmake), and the title
# tools/screenshot.sh looks for. The source tree's own facts must be the
# program's as its users know them. Then: facts that cannot be written are
# refused, debian/changelog's last entry is the project's version, and no
# file but cmake/facts.cmake holds a fact's value.
#   cmake -DSOURCE_DIR=<sources> -DSCRATCH=<new folder> -DGENERATOR=<generator>
#         -DCXX=<C++ compiler> -P this file
cmake_minimum_required(VERSION 3.21)

set(faults 0)
function(fault text)
  message(SEND_ERROR "${text}")
  math(EXPR count "${faults} + 1")
  set(faults ${count} PARENT_SCOPE)
endfunction()

# The Latin-1 bytes of codes, for what the header and facts.sh must hold.
function(latin1 out)
  set(text "")
  foreach(code IN LISTS ARGN)
    string(ASCII ${code} char)
    string(APPEND text "${char}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(title "Tårn's \"Æb\" \\ demo")
latin1(title_bytes 84 229 114 110 39 115 32 34 198 98 34 32 92 32 100 101 109 111)
set(line "Prøve: æøå OK")
latin1(line_bytes 80 114 248 118 101 58 32 230 248 229 32 79 75)
# The page's stages renamed, reordered and one fewer, with labels and texts
# that HTML must escape.
set(stages "final|final|Whole & <all>|The \"whole\" frame.\nlamp|lightVectors|Lamp|To the lamp.\n"
           "bumps|normalMap|Bumps|The bumps' normals.\n")
string(CONCAT stages ${stages})
set(changed
  -DBUMPMAP_VERSION=7.8.9
  "-DBUMPMAP_WINDOW_TITLE=${title}"
  -DBUMPMAP_WINDOW_X=12 -DBUMPMAP_WINDOW_Y=34
  -DBUMPMAP_WINDOW_WIDTH=640 -DBUMPMAP_WINDOW_HEIGHT=480
  "-DBUMPMAP_CONFIRMATION_LINE=${line}"
  -DBUMPMAP_COLOUR_PICTURE=colour-1.bmp -DBUMPMAP_NORMAL_MAP=bumps_2.bmp
  -DBUMPMAP_LIGHT_REACH=7.5 -DBUMPMAP_LIGHT_STEP=0.25 -DBUMPMAP_ANGLE_WRAP=7200
  "-DBUMPMAP_PAGE_STAGES=${stages}")
set(light "-DBUMPMAP_LIGHT_POSITION=1.5;-3;-2.25")  # one argument, kept whole

file(REMOVE_RECURSE "${SCRATCH}")
set(build "${SCRATCH}/build")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Debug -DBUMPMAP_TESTS=OFF ${changed} "${light}"
          "-DBUMPMAP_ICON_SIZES=32;64"  # one argument, kept whole
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${SCRATCH}")
  message(FATAL_ERROR "configuring with changed facts failed:\n${output}")
endif()

# The header, through the compiler: the program's libraries that write the
# title and the line, open the pictures and place the light hold their
# bytes (the light's x, y, z and w as little-endian floats), and make_data
# writes the pictures by their names.
string(HEX "${line_bytes}" line_hex)
string(HEX "${title_bytes}" title_hex)
string(HEX "Data/colour-1.bmp" picture_hex)
set(light_hex 0000c03f000040c0000010c00000803f)  # 1.5, -3, -2.25, 1
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}"
                        --target bumpmap_caps bumpmap_app bumpmap_scene bumpmap_textures make_data
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  fault("building with changed facts failed:\n${output}")
else()
  file(GLOB_RECURSE make_data "${build}/tools/make_data/make_data")
  execute_process(COMMAND "${make_data}" "${SCRATCH}/made" RESULT_VARIABLE status ERROR_VARIABLE errors)
  file(GLOB made RELATIVE "${SCRATCH}/made" "${SCRATCH}/made/*")
  if(NOT status EQUAL 0 OR NOT made STREQUAL "bumps_2.bmp;colour-1.bmp")
    fault("make_data wrote \"${made}\" (status ${status}) ${errors}")
  endif()
  foreach(pair "bumpmap_caps;line" "bumpmap_app;title" "bumpmap_scene;light" "bumpmap_textures;picture")
    list(GET pair 0 library)
    list(GET pair 1 what)
    file(GLOB_RECURSE archive "${build}/*lib${library}.a")
    file(READ "${archive}" held HEX)
    string(FIND "${held}" "${${what}_hex}" at)
    if(at EQUAL -1)
      fault("${library} does not hold the changed ${what}")
    endif()
  endforeach()
endif()
file(READ "${build}/include/bumpmap_facts.h" header)
foreach(wanted "version[] = \"7.8.9\"" "windowX = 12, windowY = 34" "windowWidth = 640, windowHeight = 480"
        "iconSizes[] = {32, 64}" "colourPictureName[] = \"colour-1.bmp\"" "normalMap[] = \"Data/bumps_2.bmp\""
        "lightPosition[3] = {1.5f, -3.0f, -2.25f}" "angleWrap = 7200.0f"
        "pageStageWords[] = {\"final\", \"lamp\", \"bumps\"}"
        "BUMPMAP_PAGE_STAGE_FRAMES StageFrame::final, StageFrame::lightVectors, StageFrame::normalMap\n")
  string(FIND "${header}" "${wanted}" at)
  if(at EQUAL -1)
    fault("bumpmap_facts.h lacks ${wanted}:\n${header}")
  endif()
endforeach()

# The shell file as the scripts read it, in bash and in POSIX sh.
set(print [[. "$0/tools/lib.sh" && read_facts "$1" && printf '%s|' "$BUMPMAP_VERSION" "$BUMPMAP_WINDOW_TITLE" \
  "$BUMPMAP_WINDOW_X" "$BUMPMAP_WINDOW_Y" "$BUMPMAP_WINDOW_WIDTH" "$BUMPMAP_WINDOW_HEIGHT" \
  "$BUMPMAP_CONFIRMATION_LINE" "$BUMPMAP_ICON_SIZES" "$BUMPMAP_COLOUR_PICTURE" "$BUMPMAP_NORMAL_MAP"]])
set(expected "7.8.9|${title_bytes}|12|34|640|480|${line_bytes}|32 64|colour-1.bmp|bumps_2.bmp|")
foreach(shell bash sh)
  execute_process(COMMAND ${shell} -c "${print}" "${SOURCE_DIR}" "${build}"
                  OUTPUT_VARIABLE read ERROR_VARIABLE errors)
  if(NOT read STREQUAL expected)
    fault("${shell} read from facts.sh \"${read}\" ${errors}, not \"${expected}\"")
  endif()
endforeach()
# And the source tree's own, through cmake: the facts as they stand, which
# are the program's as its users know them. Every reader follows a slip made
# in cmake/facts.cmake alike, so only this spelled-out copy can catch one:
# the title, the place and size, the line in ISO 8859-1 (each "ø" the byte
# 0xF8) and the hicolor sizes the packages ship.
include("${SOURCE_DIR}/cmake/facts.cmake")
string(ASCII 248 o_slash)
set(shipped "${BUMPMAP_VERSION}|Velmo's Per-Pixel Bumpmapping Tutorial|100|100|800|600|"
            "Testing: Alle n${o_slash}dvendige extensions st${o_slash}ttet|48 256|white.bmp|normal3.bmp|")
string(CONCAT shipped ${shipped})
execute_process(COMMAND bash -c "${print}" "${SOURCE_DIR}" "${SOURCE_DIR}"
                OUTPUT_VARIABLE read ERROR_VARIABLE errors)
if(NOT read STREQUAL shipped)
  fault("read_facts of the source tree gave \"${read}\" ${errors}, not \"${shipped}\"")
endif()
# The light (whose place the program's frames and the stage pictures show),
# the page's sliders and the angle's bound, and the page's stage words,
# which its addresses use.
include("${SOURCE_DIR}/cmake/facts_files.cmake")
bumpmap_page_stages(source_stages)
list(JOIN BUMPMAP_LIGHT_POSITION " " held)
list(JOIN source_stages_words " " words)
list(JOIN source_stages_frames " " frames)
string(APPEND held "|${BUMPMAP_LIGHT_REACH}|${BUMPMAP_LIGHT_STEP}|${BUMPMAP_ANGLE_WRAP}|${words}|${frames}")
set(shipped "-2 0 -2|6|0.1|3600|final normal light dot3|final normalMap lightVectors dot3")
if(NOT held STREQUAL shipped)
  fault("cmake/facts.cmake holds \"${held}\", not \"${shipped}\"")
endif()

# The title that tools/screenshot.sh looks for, that build's.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "BUMPMAP_BUILD_DIR=${build}"
                        bash "${SOURCE_DIR}/tools/screenshot.sh" --title
                OUTPUT_VARIABLE read ERROR_VARIABLE errors)
if(NOT read STREQUAL "${title_bytes}\n")
  fault("tools/screenshot.sh looks for \"${read}\" ${errors}")
endif()

# The JSON file, as the page's tests read it: the characters themselves.
file(READ "${build}/facts.json" json)
foreach(pair "version;7.8.9" "windowTitle;${title}" "windowX;12" "windowY;34" "windowWidth;640"
        "windowHeight;480" "confirmationLine;${line}" "iconSizes;[ 32, 64 ]")
  list(GET pair 0 key)
  list(GET pair 1 wanted)
  string(JSON value ERROR_VARIABLE error GET "${json}" ${key})
  string(REGEX REPLACE "[\n ]+" " " value "${value}")
  if(NOT value STREQUAL wanted)
    fault("facts.json's ${key} is \"${value}\" ${error}, not \"${wanted}\"")
  endif()
endforeach()

# The packages: the manual page names the window, the line and the
# pictures, the pictures and icons go where their names and sizes say.
file(READ "${build}/bumpmap.1" manual)
foreach(wanted "\"bumpmap 7.8.9\"" "640 \\(mu 480" ".I Data/colour-1.bmp\n" ".I Data/bumps_2.bmp\n"
        "\\(lqT\\[u00E5]rn's \"\\[u00C6]b\" \\e demo\\(rq"
        "\\(lqPr\\[u00F8]ve: \\[u00E6]\\[u00F8]\\[u00E5] OK\\(rq")
  string(FIND "${manual}" "${wanted}" at)
  if(at EQUAL -1)
    fault("the manual page lacks ${wanted}")
  endif()
endforeach()
file(READ "${build}/cmake_install.cmake" install)
foreach(size 32 64)
  if(NOT install MATCHES "icons/hicolor/${size}x${size}/apps\"[^\n]*bumpmap-${size}\\.png")
    fault("the install rules put no ${size}x${size} icon")
  endif()
endforeach()
if(install MATCHES "hicolor/48x48")
  fault("the install rules still put the 48x48 icon")
endif()
if(NOT install MATCHES "bumpmap/Data\" TYPE FILE FILES\n *\"[^\"]*/Data/colour-1[.]bmp\"\n *\"[^\"]*/Data/bumps_2[.]bmp\"")
  fault("the install rules do not put the pictures by their names")
endif()

# The page's HTML: the pictures it downloads and lets the reader replace,
# the light's sliders, and a choice for each stage in their order, escaped.
execute_process(COMMAND "${CMAKE_COMMAND}" ${changed} "${light}" -DPAGE_DIR=${SCRATCH}/page
                        -P "${SOURCE_DIR}/web/page.cmake"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  fault("writing the page with changed facts failed:\n${output}")
else()
  file(READ "${SCRATCH}/page/index.html" page)
  set(choice "  <label><input type=\"radio\" name=\"stage\"")
  foreach(wanted "data-pictures=\"Data/colour-1.bmp Data/bumps_2.bmp\""
          "id=\"own-colour\" accept=\".bmp,image/bmp\" data-picture=\"Data/colour-1.bmp\""
          "id=\"own-normals\" accept=\".bmp,image/bmp\" data-picture=\"Data/bumps_2.bmp\""
          "id=\"light-x\" min=\"-7.5\" max=\"7.5\" step=\"0.25\" value=\"1.5\""
          "id=\"light-y\" min=\"-7.5\" max=\"7.5\" step=\"0.25\" value=\"-3\""
          "<legend>Stage</legend>\n${choice} value=\"final\" data-number=\"0\" data-text=\"The &quot;whole&quot; frame.\" checked> Whole &amp; &lt;all&gt;</label>\n${choice} value=\"lamp\" data-number=\"1\" data-text=\"To the lamp.\"> Lamp</label>\n${choice} value=\"bumps\" data-number=\"2\" data-text=\"The bumps' normals.\"> Bumps</label>\n  <p id=\"stage-text\"")
    string(FIND "${page}" "${wanted}" at)
    if(at EQUAL -1)
      fault("the page lacks ${wanted}:\n${page}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE "${SCRATCH}")

# The Windows README's plain-letter form of the line.
bumpmap_text_forms(line "${line}" forms)
if(NOT forms_ascii STREQUAL "Prove: aoa OK")
  fault("the plain-letter form of \"${line}\" is \"${forms_ascii}\"")
endif()

# Facts no reader could take: each stops the configure, naming the fact.
foreach(setting "BUMPMAP_CONFIRMATION_LINE=Price: 5 €" "BUMPMAP_WINDOW_TITLE=tab\there"
        "BUMPMAP_WINDOW_WIDTH=80x" "BUMPMAP_WINDOW_X=-1" "BUMPMAP_ICON_SIZES=48,256"
        "BUMPMAP_VERSION=1.0-beta" "BUMPMAP_COLOUR_PICTURE=Data/white.bmp"
        "BUMPMAP_NORMAL_MAP=white.bmp" "BUMPMAP_LIGHT_POSITION=-2,0,-2" "BUMPMAP_LIGHT_REACH=-6"
        "BUMPMAP_LIGHT_STEP=.1" "BUMPMAP_ANGLE_WRAP=1000"
        "BUMPMAP_PAGE_STAGES=dot3|dot3|N · L|Units 0 and 1." "BUMPMAP_PAGE_STAGES=final|final|Frame")
  string(REGEX REPLACE "=.*" "" name "${setting}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-D${setting}" -DFACTS_DIR=${SCRATCH}/refused
                          -P "${SOURCE_DIR}/cmake/facts_files.cmake"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0 OR NOT output MATCHES "${name}")
    fault("-D${setting} was not refused by name: ${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")

# Debian's tools read the version from debian/changelog: its last entry
# must be this version (tools/package.sh refuses to build otherwise too).
file(STRINGS "${SOURCE_DIR}/debian/changelog" first LIMIT_COUNT 1)
if(NOT first MATCHES "^bumpmap \\(${BUMPMAP_VERSION}\\) ")
  fault("debian/changelog's last entry, \"${first}\", is not version ${BUMPMAP_VERSION}")
endif()

# No copies: the value of each fact, in any of its spellings, is in
# cmake/facts.cmake alone. The prose (README, BENCHMARKS.md, docs/) tells it
# to people and is left out, and so are the pictures and binary inputs, and
# this file, which spells the values out to look for them.
string(REPEAT "[^0-9\n]?" 16 gap)
string(REPLACE "." "[.]" version "${BUMPMAP_VERSION}")
set(copies  # what, and its pattern
  "the window's title" "Per-Pixel Bumpmapping"
  "the confirmation line" "dvendige extensions"
  "the window's size" "800${gap}600"
  "the window's place" "100[, ]+100|[+]100[+]100"
  "the icon sizes" "48${gap}256"
  "the version" "VERSION ${version}|bumpmap[-_ (]+${version}"
  "the pictures' names" "white[.]bmp|normal3[.]bmp"
  "the light's place" "-2([.]0*)?f?, *0([.]0*)?f?, *-2|x: -2, y: 0"
  "the light sliders' range" "id=\"light-[xy]\"[^>]*(min|max|step)=\"-?[0-9]|Math[.]m(in|ax)[(]-?6,"
  "the angle's bound" "3600[.]|< *3600"
  "the page's stages"
  "final['\"][, ]+['\"]normal|StageFrame::final,[^}]*StageFrame::normalMap|value=\"(final|normal|light|dot3)\"")
file(GLOB tops RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*" "${SOURCE_DIR}/.ci")
list(REMOVE_DUPLICATES tops)
set(files "")
foreach(top IN LISTS tops)
  if(top MATCHES "^(build.*|dist|docs|Data|\\.git|screenshot.*)$|\\.md$")
    continue()
  endif()
  if(IS_DIRECTORY "${SOURCE_DIR}/${top}")
    file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${top}/*")
    list(FILTER found EXCLUDE REGEX "node_modules/|package-lock\\.json$|corpus/|\\.(png|bmp|gif|ppm)$")
    list(APPEND files ${found})
  else()
    list(APPEND files ${top})
  endif()
endforeach()
list(REMOVE_ITEM files cmake/facts.cmake tests/cmake/facts_test.cmake)
list(LENGTH files scanned)
if(scanned LESS 50)
  fault("only ${scanned} files found to look through in ${SOURCE_DIR}")
endif()
list(LENGTH copies count)
math(EXPR last "${count} - 2")
foreach(file IN LISTS files)
  file(READ "${SOURCE_DIR}/${file}" text)
  foreach(index RANGE 0 ${last} 2)
    list(GET copies ${index} what)
    math(EXPR next "${index} + 1")
    list(GET copies ${next} pattern)
    # debian/changelog keeps the version of its own, checked above.
    if(NOT (file STREQUAL "debian/changelog" AND what STREQUAL "the version") AND text MATCHES "${pattern}")
      fault("${file} holds a copy of ${what} (\"${CMAKE_MATCH_0}\"): read it from the facts instead")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} faults")
endif()
