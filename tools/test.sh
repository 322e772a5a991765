#!/usr/bin/env bash
# Builds the program and its tests and runs them: as they are, and built with
# AddressSanitizer and UndefinedBehaviorSanitizer (the CMake presets
# "default" and "sanitize"), and the window tests once more on Mesa's other
# software rasteriser. The tests that open windows share one X server for the
# whole run (Xvfb when there is no display). Exits non-zero on any failure or
# sanitizer report.
#
#   tools/test.sh                the suite as above
#   tools/test.sh PRESET...      the suite built and run with each CMake
#                                preset named, and nothing else: clang (built
#                                with clang), release (the optimised build
#                                Debian's package is), for instance
#
# Environment: BUMPMAP_BMP_SUITE (the public BMP test suite's folder: its
# cases run too; see the README), DISPLAY (an X display that answers is
# used; otherwise a private Xvfb), TMPDIR (the tests' scratch files).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
cd "$bumpmap_root"
tools/install-deps.sh
jobs=$(nproc)

if [ $# -gt 0 ]; then
    for preset in "$@"; do
        cmake --preset "$preset" >/dev/null
        build_preset "$preset"
    done
    use_display
    for preset in "$@"; do
        ctest --preset "$preset" -j"$jobs"
    done
    exit 0
fi

cmake --preset default
# The same settings but for the sanitizers: what it would print again (the
# BMP suite's line, among others) is left out; its errors still show.
cmake --preset sanitize >/dev/null
for preset in default sanitize; do
    build_preset "$preset"
done

# LeakSanitizer checks the tests of pure code; the window tests leave leaks to
# valgrind (see tests/CMakeLists.txt). Any report fails the run.
#
# The window tests compare drawn frames with models within tolerances; run
# on softpipe as well as llvmpipe (Mesa's default), a tolerance that fits
# one rasteriser's rounding only shows up here rather than on another
# machine's driver.
use_display
ctest --preset default -j"$jobs"
ctest --preset sanitize -j"$jobs"
echo 'The window tests again, on softpipe:'
GALLIUM_DRIVER=softpipe ctest --preset default -L gl -j"$jobs"
