# Checks that the program's folders depend one way:
#
#   bmp/ <- platform/ <- caps/, textures/ <- scene/ <- app/
#
# Every quoted #include in their sources is resolved the way the compiler
# resolves it (from the including file's folder, then from the source root)
# and refused when it lands in a folder its layer may not use. Each refusal is
# one line naming the file, the line, the header and the rule, for instance
#   caps/texture_units.cpp:1 includes scene/frame.h: caps/ may use platform/ only
#
#   cmake -DSOURCE_DIR=<root of the sources> -P cmake/check_layers.cmake
cmake_minimum_required(VERSION 3.21)
cmake_policy(SET CMP0007 NEW)  # keep empty lines, so that line numbers count true

if(NOT DEFINED SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# The folders each layer may use besides its own.
set(uses_bmp "")
set(uses_platform bmp)
set(uses_caps platform)
set(uses_textures platform bmp)
set(uses_scene caps textures platform bmp)
set(uses_app scene caps textures platform bmp)
set(layers bmp platform caps textures scene app)

function(describe_rule layer out)
  set(allowed ${uses_${layer}})
  list(LENGTH allowed count)
  if(count EQUAL 0)
    set(${out} "${layer}/ may use no other folder" PARENT_SCOPE)
    return()
  endif()
  list(TRANSFORM allowed APPEND "/")
  list(POP_BACK allowed last)
  if(allowed)
    list(JOIN allowed ", " first)
    set(${out} "${layer}/ may use ${first} and ${last} only" PARENT_SCOPE)
  else()
    set(${out} "${layer}/ may use ${last} only" PARENT_SCOPE)
  endif()
endfunction()

set(faults 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  list(SORT sources)
  describe_rule(${layer} rule)
  foreach(source IN LISTS sources)
    get_filename_component(folder "${source}" DIRECTORY)
    file(STRINGS "${SOURCE_DIR}/${source}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(name "${CMAKE_MATCH_1}")
      # As the compiler looks: beside the including file first, then from the
      # source root. A header found in neither is the compiler's to report.
      get_filename_component(beside "${SOURCE_DIR}/${folder}/${name}" ABSOLUTE)
      get_filename_component(fromRoot "${SOURCE_DIR}/${name}" ABSOLUTE)
      if(EXISTS "${beside}")
        set(target "${beside}")
      elseif(EXISTS "${fromRoot}")
        set(target "${fromRoot}")
      else()
        continue()
      endif()
      file(RELATIVE_PATH target "${SOURCE_DIR}" "${target}")
      string(REGEX MATCH "^[^/]+" targetFolder "${target}")
      if(targetFolder STREQUAL layer OR targetFolder IN_LIST uses_${layer})
        continue()
      endif()
      message("${source}:${number} includes ${target}: ${rule}")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) point up the layers or out of them")
endif()
