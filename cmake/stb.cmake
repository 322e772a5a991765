# stb (Debian: libstb-dev), found here once for everything that needs it:
# stb_image_write writes the stage pictures' PNG files and the tests' height
# maps, stb_image is the decode benchmark's baseline. Where it is missing the
# library bumpmap_stb is not made, and every target that needs it (the stage
# pictures' tool and its test, the height-map test, the decode benchmark) is
# left out, as the one line below says. Never part of the program.
find_path(BUMPMAP_STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb
          DOC "Folder that holds stb_image.h and stb_image_write.h (Debian: libstb-dev)")
if(NOT BUMPMAP_STB_INCLUDE_DIR OR NOT EXISTS "${BUMPMAP_STB_INCLUDE_DIR}/stb_image_write.h")
  message(STATUS "stb_image.h and stb_image_write.h not found (libstb-dev): the stage pictures' "
                 "tool and test, the height-map test and the decode benchmark are left out")
  return()
endif()
# Not our code: compiled without our strict warnings, with the same compiler
# and optimisation as our decoder, so that the benchmark's race is fair.
add_library(bumpmap_stb STATIC ${PROJECT_SOURCE_DIR}/tools/make_data/stb.cpp)
target_include_directories(bumpmap_stb SYSTEM PUBLIC ${BUMPMAP_STB_INCLUDE_DIR})
