#!/usr/bin/env bash
# Installs what is missing (as root), builds the program and runs it from the
# folder that holds Data/, with exactly the arguments given to this script.
# With no display it runs under Xvfb for a few seconds instead and saves a
# screenshot of its window (tools/screenshot.sh).
#
#   tools/run.sh [ARGUMENT...]   ARGUMENTs go to the program unchanged (GLUT's
#                                options, such as -display); only a first
#                                argument of exactly --help or -h is this text
#
# Environment: DISPLAY (the display to open the window on; none that answers:
# Xvfb and screenshot.png in the project's folder), BUMPMAP_SECONDS (how long
# the window runs before its screenshot, 4 by default).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
cd "$bumpmap_root"
tools/install_packages.sh
# Configured until CMake has written a build system (Make's or Ninja's):
# from then on the build runs CMake again by itself when a CMake file changes.
[ -f build/Makefile ] || [ -f build/build.ninja ] || cmake --preset default >/dev/null
build_preset default --target bumpmap

display_answers && exec build/app/bumpmap "$@"
BUMPMAP_BUILD_DIR=$PWD/build exec tools/screenshot.sh "$PWD/screenshot.png" build/app/bumpmap "$@"
