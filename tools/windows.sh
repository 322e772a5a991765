#!/usr/bin/env bash
# The Windows program, cross-built on Debian 12 with MinGW-w64 and run under
# Wine.
#
#   tools/windows.sh build   installs what is missing (as root), builds freeglut
#                            once from Debian's source package, cross-builds
#                            build-windows/app/bumpmap.exe and its tests
#   tools/windows.sh         builds, then runs the program under Wine from the
#                            project's folder: on the display if there is one,
#                            else under Xvfb for a few seconds, saving
#                            screenshot-windows.png
#   tools/windows.sh test    builds, then runs the Windows tests under Wine
#   tools/windows.sh deps    installs what is missing and builds freeglut and
#                            GoogleTest for Windows, once (tools/package.sh)
#
# Environment: DISPLAY (used if it answers, otherwise Xvfb),
# BUMPMAP_WINEDEBUG (Wine's own messages, off otherwise; see tools/wine.sh),
# TMPDIR (the Wine prefix of each run).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
cd "$(dirname "$0")/.."
root=$PWD
build="$root/build-windows"
# freeglut and GoogleTest built for Windows: made once, kept with the build.
deps="$build/deps"

# What building and running it needs (tools/windows-packages.txt: fonts-wine
# among them, for the glyphs of the window frames' buttons; see tools/wine.sh),
# and freeglut's source, from Debian.
install_missing() { tools/install-deps.sh --source freeglut tools/windows-packages.txt; }

# Cross-builds one CMake project from SOURCE into $deps. Its output, warnings
# and all, goes to a log that is shown only if the build fails: it is not our
# code.
cross_build() {
    local name=$1 source=$2
    local log="$deps/build-$name.log"
    shift 2
    if ! { cmake -S "$source" -B "$deps/build-$name" -DCMAKE_BUILD_TYPE=Release \
               -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
               -DCMAKE_INSTALL_PREFIX="$deps" "$@" &&
           cmake --build "$deps/build-$name" -j"$(nproc)" &&
           cmake --install "$deps/build-$name"; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "Building $name for Windows failed; its log is above and in $log" >&2
        exit 1
    fi
}

build_deps() {
    mkdir -p "$deps"
    if [ ! -f "$deps/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake" ]; then
        echo "Building freeglut for Windows from Debian's source package"
        rm -rf "$deps/src" && mkdir -p "$deps/src"
        (cd "$deps/src" && apt-get source -q -o APT::Sandbox::User=root freeglut >/dev/null)
        local source
        source=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*' | head -n1)
        cross_build freeglut "$source" -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=OFF
    fi
    if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
        echo "Building GoogleTest for Windows from /usr/src/googletest"
        cross_build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
    fi
}

build_program() {
    install_missing
    build_deps
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$(nproc)"
}

# start_wine and stop_wine: a fresh Wine prefix for this run.
source "$root/tools/wine.sh"

display_answers() { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }

run_program() {
    if display_answers; then
        start_wine
        wine "$build/app/bumpmap.exe" "$@"
        return
    fi
    tools/screenshot.sh "$root/screenshot-windows.png" "$0" under-wine "$@"
}

# The program under a Wine started under the X server it finds (the one
# tools/screenshot.sh made). Ended from outside with SIGTERM, it takes
# Wine down with it: the wait returns at once, and the exit stops Wine.
run_under_wine() {
    start_wine
    trap 'exit 143' TERM
    wine "$build/app/bumpmap.exe" "$@" &
    wait $!
}

run_tests() {
    start_wine
    ctest --preset windows
}

case "${1:-}" in
    build) build_program ;;
    deps) install_missing && build_deps ;;
    test)
        # Wine's background processes keep the display they first meet: the
        # whole run goes under the X server the tests use.
        display_answers || exec tools/with-display.sh "$0" test
        build_program && run_tests ;;
    "") build_program && run_program ;;
    under-wine) shift; run_under_wine "$@" ;;  # run_program's own step, under Xvfb
    *) echo "usage: tools/windows.sh [build|test|deps]" >&2; exit 2 ;;
esac
