#!/usr/bin/env bash
# Makes the packages people can run without building, in dist/:
#   bumpmap_VERSION_amd64.deb    built by debhelper (debian/), for the Debian
#                                it is made on and later (made on 12: 12 and 13)
#   bumpmap-VERSION-win64.zip    for Windows, cross-built with MinGW-w64
# both from the CMake install rules (cmake/packaging.cmake), VERSION being
# the one in cmake/facts.cmake. Installs what is missing (as root).
#
# Both are the same bytes from every build of the same commit: the .deb's
# files are dated from debian/changelog's last entry (debhelper's way), the
# zip's entries from SOURCE_DATE_EPOCH (by default the time of the commit),
# in the order of their names, with no owner and no time stamp of the build
# in them (tests/packaging/check.sh --rebuild compares two builds).
#
#   tools/package.sh             both
#   tools/package.sh deb|zip     one of them
#   tools/package.sh test        both, then checks them (tests/packaging/check.sh)
#
# Environment: BUMPMAP_JOBS (parallel build jobs, by default every core),
# SOURCE_DATE_EPOCH (the zip's date, in seconds since 1970; by default the
# commit's).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
cd "$bumpmap_root"
root=$PWD
jobs=${BUMPMAP_JOBS:-$(nproc)}

read_facts "$root"
version=$BUMPMAP_VERSION
deb="dist/bumpmap_${version}_amd64.deb"
zip="dist/bumpmap-${version}-win64.zip"

make_deb() {
    tools/install_packages.sh tools/packages/packaging.txt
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
    tools/windows.sh deps  # the MinGW-w64 compiler, Wine, zip, freeglut for Windows
    local epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}
    if ! [[ $epoch =~ ^[0-9]+$ ]]; then
        echo "no date for the zip's entries: set SOURCE_DATE_EPOCH (seconds since 1970) outside a git clone" >&2
        exit 1
    fi
    # Configured afresh: a folder configured before keeps the flags it was
    # first given, whatever the presets and the toolchain file say now.
    cmake --preset package-windows --fresh >/dev/null
    cmake --build --preset package-windows -j"$jobs" >/dev/null
    echo "Building $zip"
    local stage=$root/build-package-windows/zip folder=bumpmap-$version-win64
    rm -rf "$stage"
    # Not --strip: strip writes the time into the program's header again.
    # The preset has the linker leave the symbols out instead.
    cmake --install build-package-windows --prefix "$stage/$folder" >/dev/null
    # Every entry dated from the commit (zip keeps the local time: in UTC,
    # the same wherever it is made), in the order of their names, without
    # zip's extra fields (the owner's ids, the times again).
    (cd "$stage" && find "$folder" -type f | LC_ALL=C sort >files &&
        xargs -d '\n' touch -d "@$epoch" <files &&
        TZ=UTC zip -X -D -q "$stage/$folder.zip" -@ <files)
    mkdir -p dist
    rm -f dist/bumpmap-*-win64.zip
    cp "$stage/$folder.zip" dist/
}

case "${1:-}" in
    "") rm -rf dist && make_deb && make_zip ;;
    deb) make_deb ;;
    zip) make_zip ;;
    test) rm -rf dist && make_deb && make_zip && tests/packaging/check.sh "$deb" "$zip" ;;
    *) echo "usage: tools/package.sh [deb|zip|test]" >&2; exit 2 ;;
esac
ls -l dist
