#!/usr/bin/env bash
# Installs what is missing (as root), builds the program and runs it from the
# folder that holds Data/, with exactly the arguments given to this script.
# With no display it runs under Xvfb for a few seconds instead and saves a
# screenshot of its window (tools/screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target bumpmap

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec build/app/bumpmap "$@"
fi
exec tools/screenshot.sh "$PWD/screenshot.png" build/app/bumpmap "$@"
