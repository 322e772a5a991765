#!/usr/bin/env bash
# The Windows program, cross-built on Debian with MinGW-w64 and run under
# Wine.
#
#   tools/windows.sh build   installs what is missing (as root), builds freeglut
#                            once from Debian's source package (fetched from
#                            the archive this machine's apt uses), cross-builds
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
cd "$bumpmap_root"
root=$PWD
build="$root/build-windows"
# freeglut and GoogleTest built for Windows: made once, in a folder of their
# own that both Windows presets (windows, package-windows) find them in.
deps="$root/build-windows-deps"

# What building and running it needs (tools/packages/windows.txt: fonts-wine
# among them, for the glyphs of the window frames' buttons; see tools/wine.sh).
install_missing() { tools/install_packages.sh tools/packages/windows.txt; }

# freeglut's source: Debian 12's package, used on every release (Debian 13's
# is of the same upstream release, 3.4.0, and this archive may not serve
# its files), fetched from the pool of the archive that apt uses here and checked
# against these digests (those of Debian 12's signed Sources index). Fetched
# as plain files: no deb-src entry is needed in, or left behind in, the
# machine's apt sources.
freeglut_files=(
    "freeglut_3.4.0-1.dsc 74bbbf431dd96a8984603a6d9b1cac8ccfdfe9e2f57fee46924579f3e1a3ca78"
    "freeglut_3.4.0.orig.tar.gz 3c0bcb915d9b180a97edaebd011b7a1de54583a838644dcd42bb0ea0c6f3eaec"
    "freeglut_3.4.0-1.debian.tar.xz db5b2361e80992b155e8c4c9f57a8a152b9ce75b846dd02af64a64e1c2a2bbef"
)
fetch_freeglut_source() {
    local into=$1 archive entry file digest
    archive=$(tools/debian_mirror.sh)
    for entry in "${freeglut_files[@]}"; do
        read -r file digest <<<"$entry"
        # apt's own downloader (every Debian has it), which checks the digest.
        if ! /usr/lib/apt/apt-helper -o APT::Sandbox::User="$(id -un)" download-file \
                "$archive/pool/main/f/freeglut/$file" "$into/$file" "SHA256:$digest" >"$into/fetch.log" 2>&1; then
            cat "$into/fetch.log" >&2
            echo "could not fetch $file from $archive" >&2
            exit 1
        fi
    done
    # The digests were checked above; the .dsc's signature needs a keyring
    # that not every machine has.
    (cd "$into" && dpkg-source --no-check -x freeglut_3.4.0-1.dsc >/dev/null)
}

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
    # Made anew when the toolchain file has changed since: its settings
    # reach the DLL that the zip ships.
    local toolchain
    toolchain=$(sha256sum <"$root/cmake/mingw-w64-x86_64.cmake")
    if [ "$(cat "$deps/toolchain.sha256" 2>/dev/null)" != "$toolchain" ]; then
        rm -rf "$deps"
        mkdir -p "$deps"
        echo "$toolchain" >"$deps/toolchain.sha256"
    fi
    if [ ! -f "$deps/lib/cmake/FreeGLUT/FreeGLUTConfig.cmake" ]; then
        echo "Building freeglut for Windows from Debian's source package"
        rm -rf "$deps/src" && mkdir -p "$deps/src"
        fetch_freeglut_source "$deps/src"
        local source
        source=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*' | head -n1)
        cross_build freeglut "$source" -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=OFF
        # Its licence beside it, for the Windows zip (cmake/packaging.cmake).
        install -D -m 644 "$source/COPYING" "$deps/share/doc/freeglut/COPYING"
    fi
    if [ ! -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ]; then
        echo "Building GoogleTest for Windows from /usr/src/googletest"
        cross_build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
    fi
}

build_program() {
    install_missing
    build_deps
    configure_and_build windows
}

# start_wine and stop_wine: a fresh Wine prefix for this run.
source "$root/tools/wine.sh"

run_program() {
    if display_answers; then
        start_wine
        wine "$build/app/bumpmap.exe" "$@"
        return
    fi
    BUMPMAP_BUILD_DIR=$build tools/screenshot.sh "$root/screenshot-windows.png" "$0" under-wine "$@"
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
        use_display
        build_program && run_tests ;;
    "") build_program && run_program ;;
    under-wine) shift; run_under_wine "$@" ;;  # run_program's own step, under Xvfb
    *) echo "usage: tools/windows.sh [build|test|deps]" >&2; exit 2 ;;
esac
