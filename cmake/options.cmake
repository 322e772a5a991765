# Every setting of the build, one line each on what it does; set them with
# cmake -DNAME=VALUE or through the presets (CMakePresets.json).
option(BUMPMAP_TESTS "Build the test suite (tests/)" ON)
option(BUMPMAP_WERROR "Fail the build on any compiler warning (on in the presets and CI; off in a plain configure, where a newer compiler's new warning only warns)" OFF)
option(BUMPMAP_BENCHMARKS "Build the benchmarks and frame-rate tools (bench/; needs libbenchmark-dev)" OFF)
option(BUMPMAP_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(BUMPMAP_FUZZER "Build the libFuzzer targets (fuzz/), their libraries instrumented; needs clang" OFF)
set(BUMPMAP_BMP_SUITE "$ENV{BUMPMAP_BMP_SUITE}" CACHE PATH
    "Folder of the public BMP test suite (with g/, q/, b/) for the decoder's tests; empty to leave its cases out")
set(BUMPMAP_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH
    "Folder the web page is written to (emscripten builds)")
set(BUMPMAP_FREEGLUT_LICENSE "" CACHE FILEPATH
    "freeglut's licence text for the Windows zip; empty for the one beside the freeglut that is linked")
