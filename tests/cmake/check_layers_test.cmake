# The layering check against a small tree of its own: a tree that keeps the
# rules passes, and every include, import, sourced script or folder planted
# to break them is named, one exact line each, and nothing else.
#   cmake -DCHECK=cmake/check_layers.cmake -DSCRATCH=<new folder> -P this file
cmake_minimum_required(VERSION 3.21)

function(plant path text)
  file(WRITE "${SCRATCH}/${path}" "${text}")
endfunction()

# Runs the check over the scratch tree; the lines it printed before its
# closing error go to out_lines.
function(run_check out_status out_lines)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${SCRATCH} -P "${CHECK}"
                  RESULT_VARIABLE status ERROR_VARIABLE output)
  string(REGEX REPLACE "CMake Error.*" "" output "${output}")
  set(${out_status} "${status}" PARENT_SCOPE)
  set(${out_lines} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")

# A tree that keeps the rules: each folder using what its rule names, spelled
# from the root, beside the file or climbing with ../; the generated headers;
# system headers; JavaScript imports on one line and over several, and
# packages; scripts sourced beside, from the root, as a plain path and
# through a variable the check does not read; and what is not ours (a build
# tree, node_modules, a hidden folder) breaking every rule unseen.
plant(bmp/image.h "#pragma once\n#include \"bumpmap_facts.h\"\n#include <cstdint>\n")
plant(platform/system.h "#pragma once\n")
plant(platform/system.cpp [[
#include "system.h"
#include "platform/system.h"
#include "../bmp/image.h"
]])
plant(render/gl.h "#pragma once\n#include \"platform/system.h\"\n")
plant(render/gl.cpp [[
#include "gl.h"
#include "render/gl.h"
#include "../platform/system.h"
#include "web_shaders.h"
]])
plant(caps/caps.h "#include \"render/gl.h\"\n#include \"platform/system.h\"\n")
plant(textures/textures.h "#include \"bmp/image.h\"\n")
plant(scene/frame.h "#include \"../caps/caps.h\"\n#include \"textures/textures.h\"\n")
plant(app/app.h "#include \"scene/frame.h\"\n#include \"web_shaders.h\"\n")
plant(web/page.h "#pragma once\n")
plant(web/page.cpp "#include \"app/app.h\"\n#include \"page.h\"\n#include \"normal_maps/normals.h\"\n")
plant(normal_maps/normals.h "#pragma once\n#include <vector>\n")
plant(tools/make_data/maker.h "#include \"../../bmp/image.h\"\n#include \"normal_maps/normals.h\"\n")
plant(tools/stage_pictures/stills.h "#include \"app/app.h\"\n")
plant(bench/bench.cpp "#include \"tools/make_data/maker.h\"\n#include \"tests/support/s.h\"\n")
plant(fuzz/fuzzer.cpp "#include \"tools/make_data/maker.h\"\n")
plant(tests/support/s.h "#include \"app/app.h\"\n#include \"bumpmap_facts.h\"\n")
plant(tests/a/a_test.cpp [[
#include "a_helper.h"
#include "tests/support/s.h"
#include "tools/make_data/maker.h"
#include "tools/stage_pictures/stills.h"
#include "web/page.h"
]])
plant(tests/a/a_helper.h "#pragma once\n")
plant(tests/b/b.h "#pragma once\n")
plant(tests/tools/make_data/maker_test.cpp "#include \"../../../tools/make_data/maker.h\"\n")
plant(docs/notes.txt "#include \"nowhere.h\"\n")
plant(build-x/generated.cpp "#include \"../tests/b/b.h\"\n#include \"nowhere.h\"\n")
plant(out/CMakeCache.txt "")
plant(out/generated.cpp "#include \"nowhere.h\"\n")
plant(web/CMakeFiles/CompilerIdCXX/id.cpp "#include \"nowhere.h\"\n")
plant(tests/web/node_modules/pkg/binding.h "#include \"../../../b/b.h\"\n")
plant(.hidden/stray.cpp "#include \"nowhere.h\"\n")
plant(tools/serve.mjs "import { createServer } from 'node:http';\nexport const root = join(here, '../..');\n")
plant(tools/browser/driver.mjs "import puppeteer from 'puppeteer-core';\n")
plant(tools/picture.mjs "import { launch } from './browser/driver.mjs';\nimport { serve } from './serve.mjs';\n")
plant(tools/lib.sh "# . \"$(dirname \"$0\")/../tests/a/nowhere.sh\" in a comment\n")
plant(tools/run.sh ". \"$(dirname \"$0\")/lib.sh\" && answer_help \"$0\" \"$@\"\n. \"$1/facts.sh\"\n")
plant(bench/rate.mjs "import { launch } from '../tools/browser/driver.mjs';\nimport '../tools/serve.mjs';\n")
plant(bench/run.sh ". \"$(dirname \"$0\")/../tools/lib.sh\"\n")
plant(packaging/check.sh "source tools/run.sh\nsource \"$root/tools/lib.sh\"\n. run.sh\n")
plant(packaging/run.sh "")
plant(tests/web/page_test.mjs [[
import { test } from 'node:test';
import {
  launch,
} from '../../tools/browser/driver.mjs';
export { serve } from '../../tools/serve.mjs';
import { helper } from './support.mjs';
]])
plant(tests/web/support.mjs "export const helper = 1;\n")
plant(tests/web/node_modules/pkg/index.js "import '../../../../web/page.js';\n")
plant(web/page.js "// the page's script: no imports\n")

run_check(status lines)
if(NOT status EQUAL 0 OR NOT lines STREQUAL "")
  file(REMOVE_RECURSE "${SCRATCH}")
  message("${lines}")
  message(FATAL_ERROR "a tree that keeps the rules: status ${status}, printed the lines above")
endif()

# Planted faults: tools/ from web/, web/ and render/ (its generated header
# too) from platform/, a folder above from render/, GL in the pure
# generator, an include found
# nowhere, a generated header from a folder below the one it counts as,
# folders with C++ but no rule, one test folder using another, the product
# using the tests and the generator, a subfolder of tools/ using its
# neighbour, and the older spellings (spaces after #, ./../, a blank line
# or characters a CMake list treats as its own before). In JavaScript: the
# benchmarks using a test's helper, the driver using the tools, one import
# over several lines, a side-effect import of nothing; in the scripts: a
# tool sourcing a test's script, through the root's variable too, one that
# is nowhere, and folders of scripts or modules with no rule.
plant(web/stills.cpp "#include \"tools/stage_pictures/stills.h\"\n")
plant(platform/page_glue.cpp "#include \"system.h\"\n#include \"../web/page.h\"\n#include \"render/gl.h\"\n#include \"web_shaders.h\"\n")
plant(render/textured.cpp "#include \"gl.h\"\n#include \"textures/textures.h\"\n")
plant(normal_maps/drawn.cpp "#include \"normals.h\"\n#include \"render/gl.h\"\n")
plant(scene/lost.cpp "#include \"scene/frame.h\"\n#include \"missing/nowhere.h\"\n")
plant(bmp/shaded.cpp "#include \"web_shaders.h\"\n")
plant(extra/a.cpp "#pragma once\n")
plant(extra/b.h "#include \"app/app.h\"\n")
plant(stray.cpp "#pragma once\n")
plant(tests/loose.cpp "#pragma once\n")
plant(tests/a/reach.cpp "#include \"../b/b.h\"\n")
plant(app/reach.cpp "#include \"tools/make_data/maker.h\"\n#include \"tests/support/s.h\"\n")
plant(tools/make_data/reach.cpp "#include \"../stage_pictures/stills.h\"\n")
plant(caps/texture_units.cpp [[
#include "scene/frame.h"

#  include "../textures/textures.h"
]])
plant(platform/up.h [[
#define FIRST(table) \
    table[0];
// an open [ or a ; must not hide the lines after it
#include "./../app/app.h"
]])
plant(bench/page_rate.mjs "import { helper } from '../tests/web/support.mjs';\n")
plant(tools/browser/reach.mjs [[
import puppeteer from 'puppeteer-core';
import {
  serve,
} from '../serve.mjs';
]])
plant(web/stray.js "import './nowhere.js';\n")
plant(tests/a/helper.sh "")
plant(tools/reach.sh "#!/bin/sh\n. \"$(dirname \"$0\")/../tests/a/helper.sh\"\nsource \"$bumpmap_root/tests/a/helper.sh\"\n")
plant(packaging/gone.sh "  source tools/gone.sh\n")
plant(scripts/x.sh "")
plant(site/a.mjs "")

run_check(status lines)
file(REMOVE_RECURSE "${SCRATCH}")

set(expected [[
app/reach.cpp:1 includes tools/make_data/maker.h: app/ may use scene/, caps/, textures/, render/, platform/ and bmp/ only
app/reach.cpp:2 includes tests/support/s.h: app/ may use scene/, caps/, textures/, render/, platform/ and bmp/ only
bench/page_rate.mjs:1 imports tests/web/support.mjs: bench/ may use app/, scene/, caps/, textures/, platform/, bmp/, normal_maps/, picture_readers/, tools/make_data/, tests/support/, tools/ and tools/browser/ only
bmp/shaded.cpp:1 includes web_shaders.h: bmp/ may use no other folder
caps/texture_units.cpp:1 includes scene/frame.h: caps/ may use render/ and platform/ only
caps/texture_units.cpp:3 includes textures/textures.h: caps/ may use render/ and platform/ only
extra/a.cpp: extra/ holds C++ but has no rule in cmake/check_layers.cmake
normal_maps/drawn.cpp:2 includes render/gl.h: normal_maps/ may use no other folder
packaging/gone.sh:1 sources tools/gone.sh: found neither beside it nor from the source root
platform/page_glue.cpp:2 includes web/page.h: platform/ may use bmp/ only
platform/page_glue.cpp:3 includes render/gl.h: platform/ may use bmp/ only
platform/page_glue.cpp:4 includes web_shaders.h: platform/ may use bmp/ only
platform/up.h:4 includes app/app.h: platform/ may use bmp/ only
render/textured.cpp:2 includes textures/textures.h: render/ may use platform/ only
scene/lost.cpp:2 includes missing/nowhere.h: found neither beside it nor from the source root, and not a generated header of cmake/check_layers.cmake
scripts/x.sh: scripts/ holds shell scripts but has no rule in cmake/check_layers.cmake
site/a.mjs: site/ holds JavaScript but has no rule in cmake/check_layers.cmake
stray.cpp: ./ holds C++ but has no rule in cmake/check_layers.cmake
tests/a/reach.cpp:1 includes tests/b/b.h: tests/a/ may use web/, app/, scene/, caps/, textures/, render/, platform/, bmp/, normal_maps/, picture_readers/, tools/make_data/, tools/stage_pictures/, tests/support/, tools/, tools/browser/ and packaging/ only
tests/loose.cpp: tests/ holds C++ but has no rule in cmake/check_layers.cmake
tools/browser/reach.mjs:4 imports tools/serve.mjs: tools/browser/ may use no other folder
tools/make_data/reach.cpp:1 includes tools/stage_pictures/stills.h: tools/make_data/ may use bmp/, normal_maps/ and picture_readers/ only
tools/reach.sh:2 sources tests/a/helper.sh: tools/ may use tools/browser/ only
tools/reach.sh:3 sources tests/a/helper.sh: tools/ may use tools/browser/ only
web/stills.cpp:1 includes tools/stage_pictures/stills.h: web/ may use app/, scene/, caps/, textures/, render/, platform/, bmp/, normal_maps/ and picture_readers/ only
web/stray.js:1 imports ./nowhere.js: no such file beside it
]])
if(status EQUAL 0 OR NOT lines STREQUAL expected)
  message("expected:\n${expected}got:\n${lines}")
  message(FATAL_ERROR "planted faults: status ${status}, not the lines expected")
endif()
