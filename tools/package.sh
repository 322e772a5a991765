#!/usr/bin/env bash
# Makes the packages people can run without building, in dist/:
#   bumpmap_VERSION_amd64.deb    built by debhelper (debian/), for the Debian
#                                it is made on and later (made on 12: 12 and 13)
#   bumpmap-VERSION-win64.zip    for Windows, cross-built with MinGW-w64 and
#                                packed by CPack
# both from the CMake install rules (cmake/packaging.cmake), VERSION being
# the one in cmake/facts.cmake. Installs what is missing (as root).
#
#   tools/package.sh             both
#   tools/package.sh deb|zip     one of them
#   tools/package.sh test        both, then checks them (packaging/check.sh)
#
# Environment: JOBS (parallel build jobs, by default every core).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
cd "$bumpmap_root"
root=$PWD
jobs=${JOBS:-$(nproc)}

read_facts "$root"
version=$BUMPMAP_VERSION
deb="dist/bumpmap_${version}_amd64.deb"
zip="dist/bumpmap-${version}-win64.zip"

make_deb() {
    tools/install-deps.sh tools/packages/packaging.txt
    local logged
    logged=$(dpkg-parsechangelog -l debian/changelog -S Version)
    if [ "$logged" != "$version" ]; then
        echo "debian/changelog's last entry is $logged, the project is $version: add an entry" >&2
        exit 1
    fi
    # dpkg-buildpackage writes its results beside the tree it builds, and
    # debhelper works inside it: both happen in a copy.
    local stage="$root/build-package-deb"
    rm -rf "$stage" && mkdir -p "$stage/bumpmap-$version"
    tar -c --exclude='./build*' --exclude=./dist --exclude=./.git --exclude='./screenshot*' . |
        tar -x -C "$stage/bumpmap-$version"
    echo "Building $deb (log: $stage/build.log)"
    if ! (cd "$stage/bumpmap-$version" &&
          DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -b -us -uc) >"$stage/build.log" 2>&1; then
        tail -n 30 "$stage/build.log" >&2
        exit 1
    fi
    mkdir -p dist
    rm -f dist/bumpmap_*_amd64.deb
    cp "$stage/bumpmap_${version}_amd64.deb" dist/
}

make_zip() {
    tools/windows.sh deps  # the MinGW-w64 compiler, Wine, freeglut for Windows
    cmake --preset package-windows >/dev/null
    cmake --build --preset package-windows -j"$jobs" >/dev/null
    echo "Building $zip"
    (cd build-package-windows && cpack -G ZIP >/dev/null)
    mkdir -p dist
    rm -f dist/bumpmap-*-win64.zip
    cp "build-package-windows/package/bumpmap-${version}-win64.zip" dist/
}

case "${1:-}" in
    "") rm -rf dist && make_deb && make_zip ;;
    deb) make_deb ;;
    zip) make_zip ;;
    test) rm -rf dist && make_deb && make_zip && packaging/check.sh "$deb" "$zip" ;;
    *) echo "usage: tools/package.sh [deb|zip|test]" >&2; exit 2 ;;
esac
ls -l dist
