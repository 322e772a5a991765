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
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="$root/build-windows"
# freeglut and GoogleTest built for Windows: made once, kept with the build.
deps="$build/deps"

packages=(cmake make g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 dpkg-dev googletest
          xvfb xauth x11-utils imagemagick)

install_missing() {
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    local need_sources=0
    apt-cache showsrc freeglut 2>/dev/null | grep -q '^Package: freeglut' || need_sources=1
    [ ${#missing[@]} -eq 0 ] && [ $need_sources -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        [ ${#missing[@]} -gt 0 ] && echo "Missing Debian packages: ${missing[*]}" >&2
        [ $need_sources -eq 1 ] && echo "apt has no deb-src entry (needed by: apt-get source freeglut)" >&2
        echo "Run this script once as root to install them." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    if [ $need_sources -eq 1 ]; then
        # The same archives as the binary entries, for source packages.
        local list=/etc/apt/sources.list.d/bumpmap-deb-src.sources
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list"
        elif [ -f /etc/apt/sources.list ]; then
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/bumpmap-deb-src.list
        fi
    fi
    echo "Installing: ${missing[*]:-nothing; updating the package lists}"
    apt-get update
    [ ${#missing[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${missing[@]}"
}

# Cross-builds one CMake project from SOURCE into $deps.
cross_build() {
    local name=$1 source=$2
    shift 2
    cmake -S "$source" -B "$deps/build-$name" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$deps" "$@" >/dev/null
    cmake --build "$deps/build-$name" -j2 >/dev/null
    cmake --install "$deps/build-$name" >/dev/null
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
    cmake --build --preset windows -j2
}

# start_wine and stop_wine: a fresh Wine prefix for this run.
source "$root/tools/wine.sh"

display_answers() { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }

run_program() {
    if display_answers; then
        start_wine
        wine "$build/app/bumpmap.exe"
        return
    fi
    local shot="$root/screenshot-windows.png" seconds="${BUMPMAP_SECONDS:-4}"
    rm -f "$shot"
    echo "No display: running under Xvfb for $seconds seconds."
    local status=0
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" screenshot "$seconds" "$shot" || status=$?
    if [ "$status" -ne 0 ] || [ ! -s "$shot" ]; then
        echo "No screenshot was taken (status $status)." >&2
        exit 1
    fi
    echo "Screenshot of the window: $shot"
}

# Under the X server just made: runs the program for SECONDS, then saves its
# window to SHOT.
take_screenshot() {
    local seconds=$1 shot=$2 status=0
    start_wine
    wine "$build/app/bumpmap.exe" </dev/null &
    local pid=$!
    sleep "$seconds"
    if ! kill -0 $pid 2>/dev/null; then
        wait $pid || status=$?
        echo; echo "bumpmap.exe stopped during start-up (status $status); no screenshot." >&2
        return 1
    fi
    import -window "Velmo's Per-Pixel Bumpmapping Tutorial" "$shot" || status=$?
    kill $pid
    return $status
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
    screenshot) take_screenshot "$2" "$3" ;;  # run_program's own step
    *) echo "usage: tools/windows.sh [build|test|deps]" >&2; exit 2 ;;
esac
