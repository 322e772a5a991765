#!/usr/bin/env bash
# Builds the program and its tests and runs them twice: as they are, and
# built with AddressSanitizer and UndefinedBehaviorSanitizer (the CMake
# presets "default" and "sanitize"). The tests that open windows share one X
# server for the whole run (Xvfb when there is no display). Exits non-zero on
# any failure or sanitizer report.
#
# The public BMP test suite's cases run too when BUMPMAP_BMP_SUITE names its
# folder (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

for preset in default sanitize; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j"$jobs"
done

# LeakSanitizer checks the tests of pure code; the window tests leave leaks to
# valgrind (see tests/CMakeLists.txt). Any report fails the run.
tools/with-display.sh bash -c "
    ctest --preset default -j$jobs &&
    ctest --preset sanitize -j$jobs"
