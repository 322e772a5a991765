#!/usr/bin/env bash
# Builds the program and its tests and runs them twice: as they are, and
# built with AddressSanitizer and UndefinedBehaviorSanitizer. The tests that
# open windows share one X server for the whole run (Xvfb when there is no
# display). Exits non-zero on any failure or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBUMPMAP_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"

# LeakSanitizer checks the tests of pure code; the window tests leave leaks to
# valgrind (see tests/CMakeLists.txt). Any report fails the run.
export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

tools/with-display.sh bash -c "
    ctest --test-dir build --output-on-failure -j$jobs &&
    ctest --test-dir build-sanitize --output-on-failure -j$jobs"
