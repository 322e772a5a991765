# Checks that every folder of the sources uses only the folders its rule
# names. The rules are the table below, the one place they are written
# (docs/layout.md points here):
cmake_minimum_required(VERSION 3.21)
cmake_policy(SET CMP0007 NEW)  # keep empty lines, so that line numbers count true

set(rules [[
# folder                  may use (besides itself)
bmp/                      nothing
normal_maps/              nothing
picture_readers/          bmp/
platform/                 bmp/
render/                   platform/
caps/                     render/ platform/
textures/                 render/ platform/ bmp/
scene/                    caps/ textures/ render/ platform/ bmp/
app/                      scene/ caps/ textures/ render/ platform/ bmp/
web/                      app/ scene/ caps/ textures/ render/ platform/ bmp/ normal_maps/ picture_readers/
tools/                    tools/browser/
tools/browser/            nothing
tools/make_data/          bmp/ normal_maps/ picture_readers/
tools/stb/                nothing
tools/stage_pictures/     app/ scene/ caps/ textures/ platform/ bmp/
bench/                    app/ scene/ caps/ textures/ platform/ bmp/ normal_maps/ picture_readers/ tools/make_data/ tests/support/ tools/ tools/browser/
fuzz/                     app/ scene/ caps/ textures/ platform/ bmp/ normal_maps/ picture_readers/ tools/make_data/ tools/
packaging/                tools/
tests/support/            app/ scene/ caps/ textures/ platform/ bmp/
tests/*/                  web/ app/ scene/ caps/ textures/ render/ platform/ bmp/ normal_maps/ picture_readers/ tools/make_data/ tools/stage_pictures/ tests/support/ tools/ tools/browser/ packaging/

# generated header        counts as
web_shaders.h             render/
bumpmap_facts.h           every folder
]])

# A file belongs to the longest folder of the table its path begins with, so
# tools/make_data/ is a room apart from tools/; "tests/*/" makes every folder
# below tests/ a room of its own. A folder holding sources that no line
# covers is a failure too, so a new folder cannot slip past without a rule.
#
# What a source uses is read from its lines, in three languages:
#   C++ (.h, .cpp, ...)  every quoted #include, resolved the way the compiler
#                        resolves it: from the including file's folder, then
#                        from the source root; failing both, a generated
#                        header of the table, which the build makes in its
#                        own tree. Headers in <> are the system's.
#   JavaScript (.mjs, .js)  every import or export ... from a relative path
#                        ('./...', '../...'), from the file's folder, as node
#                        resolves it (the closing line of one that spans
#                        lines); packages ('node:fs', 'puppeteer-core') are not ours.
#   shell (.sh)          every line that sources a script (". FILE" or
#                        "source FILE"): "$(dirname "$0")/..." from the
#                        script's folder, "$root/..." and "$bumpmap_root/..."
#                        from the source root, a plain path beside the script
#                        or else from the root (where the scripts work); a
#                        path through any other variable is not read.
# Each is refused when it lands in a folder its rule does not name, or
# nowhere at all, in one line naming the file, the line, what it uses and the
# rule, for instance
#   caps/texture_units.cpp:1 includes scene/frame.h: caps/ may use render/ and platform/ only
#   bench/page_rate.mjs:3 imports tests/web/page_support.mjs: bench/ may use ...
# Build trees (a folder with a CMakeCache.txt, or named build*, and
# CMakeFiles), hidden folders and node_modules are not sources.
#
#   cmake -DSOURCE_DIR=<root of the sources> -P cmake/check_layers.cmake

if(NOT DEFINED SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# Reads the table: rooms (ending in /) with the rooms each may use, and
# generated headers with the room each counts as ("*" for every folder).
set(rooms "")
set(generated "")
string(REPLACE "\n" ";" table "${rules}")
foreach(line IN LISTS table)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(POP_FRONT words key)
  string(MAKE_C_IDENTIFIER "${key}" id)
  if(key MATCHES "/$")
    if(words STREQUAL "nothing")
      set(words "")
    endif()
    list(APPEND rooms "${key}")
    set(uses_${id} ${words})
  else()
    if(words STREQUAL "every;folder")
      set(words "*")
    endif()
    list(APPEND generated "${key}")
    set(counts_${id} "${words}")
  endif()
endforeach()

# The room a path (relative to the root) belongs to, and the table line that
# says so; both empty when no line covers it.
function(room_of path out_room out_key)
  set(best "")
  set(bestKey "")
  set(bestLength -1)
  get_filename_component(folder "${path}" DIRECTORY)
  foreach(key IN LISTS rooms)
    if(key MATCHES "^(.*)\\*/$")
      set(prefix "${CMAKE_MATCH_1}")
      set(room "${folder}/")
    else()
      set(prefix "${key}")
      set(room "${key}")
    endif()
    string(LENGTH "${prefix}" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(NOT head STREQUAL prefix OR NOT length GREATER bestLength)
      continue()
    endif()
    # A wildcard covers the folders below its prefix, not the files in it.
    if(NOT key STREQUAL prefix AND "${folder}/" STREQUAL prefix)
      continue()
    endif()
    set(best "${room}")
    set(bestKey "${key}")
    set(bestLength ${length})
  endforeach()
  set(${out_room} "${best}" PARENT_SCOPE)
  set(${out_key} "${bestKey}" PARENT_SCOPE)
endfunction()

function(describe_rule room key out)
  string(MAKE_C_IDENTIFIER "${key}" id)
  set(allowed ${uses_${id}})
  list(LENGTH allowed count)
  if(count EQUAL 0)
    set(${out} "${room} may use no other folder" PARENT_SCOPE)
    return()
  endif()
  list(POP_BACK allowed last)
  if(allowed)
    list(JOIN allowed ", " first)
    set(${out} "${room} may use ${first} and ${last} only" PARENT_SCOPE)
  else()
    set(${out} "${room} may use ${last} only" PARENT_SCOPE)
  endif()
endfunction()

# The sources: every file of the three languages in the tree.
set(cxx_kinds h hh hpp hxx inl c cc cpp cxx)
set(js_kinds mjs js)
set(sh_kinds sh)
set(kinds ${cxx_kinds} ${js_kinds} ${sh_kinds})
set(globs "")
foreach(kind IN LISTS kinds)
  list(APPEND globs "*.${kind}")
endforeach()
file(GLOB entries RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES true "${SOURCE_DIR}/*")
set(sources "")
foreach(entry IN LISTS entries)
  if(entry MATCHES "^\\.|^build" OR EXISTS "${SOURCE_DIR}/${entry}/CMakeCache.txt")
    continue()
  endif()
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}")
    list(TRANSFORM globs PREPEND "${SOURCE_DIR}/${entry}/" OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" ${patterns})
    list(FILTER found EXCLUDE REGEX "(^|/)(\\.[^/]*|node_modules|CMakeFiles)/")
    list(APPEND sources ${found})
  elseif(entry MATCHES "\\.([a-z]+)$" AND CMAKE_MATCH_1 IN_LIST kinds)
    list(APPEND sources "${entry}")
  endif()
endforeach()
list(SORT sources)

# What LINE of a file in LANGUAGE uses: out_name the path as written (empty
# when the line uses nothing of ours), out_from where it is looked for
# (beside, root, beside-or-root, or include for the compiler's order).
function(used_by_line language line out_name out_from)
  set(name "")
  set(from "")
  if(language STREQUAL "cxx")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      set(from include)
    endif()
  elseif(language STREQUAL "js")
    set(quoted "['\"]([.][.]?/[^'\"]*)['\"]")
    foreach(pattern "^[ \t]*import[ \t{*][^'\"]*[ \t}]from[ \t]*${quoted}"
                    "^[ \t]*export[ \t{*][^'\"]*[ \t}]from[ \t]*${quoted}"
                    "^[ \t]*}[ \t]*from[ \t]*${quoted}" "^[ \t]*import[ \t]*${quoted}")
      if(line MATCHES "${pattern}")
        set(name "${CMAKE_MATCH_1}")
        set(from beside)
        break()
      endif()
    endforeach()
  elseif(line MATCHES "^[ \t]*(\\.|source)[ \t]+(.*)$")
    set(word "${CMAKE_MATCH_2}")
    if(word MATCHES "^\"?[$][(]dirname \"[$]0\"[)]/([^\" \t&|]+)")
      set(name "${CMAKE_MATCH_1}")
      set(from beside)
    elseif(word MATCHES "^\"?[$][{]?(root|bumpmap_root)[}]?/([^\" \t&|]+)")
      set(name "${CMAKE_MATCH_2}")
      set(from root)
    elseif(word MATCHES "^\"?([^\"$ \t&|]+)\"?([ \t&|]|$)")
      set(name "${CMAKE_MATCH_1}")
      set(from beside-or-root)
    endif()
  endif()
  set(${out_name} "${name}" PARENT_SCOPE)
  set(${out_from} "${from}" PARENT_SCOPE)
endfunction()

set(faults 0)
set(unruled "")
foreach(source IN LISTS sources)
  get_filename_component(folder "${source}" DIRECTORY)
  get_filename_component(kind "${source}" LAST_EXT)
  string(SUBSTRING "${kind}" 1 -1 kind)
  if(kind IN_LIST cxx_kinds)
    set(language cxx)
    set(holds "C++")
    set(verb includes)
  elseif(kind IN_LIST js_kinds)
    set(language js)
    set(holds "JavaScript")
    set(verb imports)
  else()
    set(language sh)
    set(holds "shell scripts")
    set(verb sources)
  endif()
  room_of("${source}" room key)
  if(room STREQUAL "")
    # One line for each such folder, naming its first file.
    if(folder STREQUAL "")
      set(folder ".")
    endif()
    if(NOT "${folder}/" IN_LIST unruled)
      list(APPEND unruled "${folder}/")
      message("${source}: ${folder}/ holds ${holds} but has no rule in cmake/check_layers.cmake")
      math(EXPR faults "${faults} + 1")
    endif()
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${key}" id)
  describe_rule("${room}" "${key}" rule)
  # One list item per line: the characters a CMake list treats as its own
  # (; \ [ ]) are masked first, or a line with one would hide the lines after.
  file(READ "${SOURCE_DIR}/${source}" text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    used_by_line(${language} "${line}" name from)
    if(name STREQUAL "")
      continue()
    endif()
    # As the compiler, node or the shell looks: beside the file, from the
    # source root, or (C++ alone) in the build's own folder of generated
    # headers.
    get_filename_component(beside "${SOURCE_DIR}/${folder}/${name}" ABSOLUTE)
    get_filename_component(fromRoot "${SOURCE_DIR}/${name}" ABSOLUTE)
    set(found "")
    if(NOT from STREQUAL "root" AND EXISTS "${beside}" AND NOT IS_DIRECTORY "${beside}")
      set(found "${beside}")
    elseif(NOT from STREQUAL "beside" AND EXISTS "${fromRoot}" AND NOT IS_DIRECTORY "${fromRoot}")
      set(found "${fromRoot}")
    endif()
    if(NOT found STREQUAL "")
      file(RELATIVE_PATH target "${SOURCE_DIR}" "${found}")
      room_of("${target}" targetRoom targetKey)
    elseif(from STREQUAL "include" AND name IN_LIST generated)
      set(target "${name}")
      string(MAKE_C_IDENTIFIER "${name}" generatedId)
      set(targetRoom "${counts_${generatedId}}")
    else()
      if(from STREQUAL "include")
        set(where "found neither beside it nor from the source root, and not a generated header of cmake/check_layers.cmake")
      elseif(from STREQUAL "beside")
        set(where "no such file beside it")
      elseif(from STREQUAL "root")
        set(where "no such file from the source root")
      else()
        set(where "found neither beside it nor from the source root")
      endif()
      message("${source}:${number} ${verb} ${name}: ${where}")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    if(targetRoom STREQUAL room OR targetRoom STREQUAL "*" OR
       (NOT targetRoom STREQUAL "" AND targetRoom IN_LIST uses_${id}))
      continue()
    endif()
    message("${source}:${number} ${verb} ${target}: ${rule}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} use(s) or folder(s) break the rules of the layers")
endif()
