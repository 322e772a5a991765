#!/usr/bin/env bash
# Installs what is missing (as root), builds the program and runs it from the
# folder that holds Data/. With no display it runs under Xvfb for a few
# seconds instead and saves a screenshot of its window.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target bumpmap

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec build/app/bumpmap "$@"
fi

shot="$PWD/screenshot.png"
seconds="${BUMPMAP_SECONDS:-4}"
rm -f "$shot"
echo "No display: running under Xvfb for $seconds seconds."
status=0
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
    build/app/bumpmap "$@" </dev/null &
    pid=$!
    sleep "$0"
    if ! kill -0 $pid 2>/dev/null; then
        status=0; wait $pid || status=$?
        echo; echo "bumpmap stopped during start-up (status $status); no screenshot." >&2
        exit 1
    fi
    import -window "Velmo'"'"'s Per-Pixel Bumpmapping Tutorial" "$1" || status=$?
    kill $pid
    exit ${status:-0}
' "$seconds" "$shot" "$@" || status=$?
if [ "$status" -ne 0 ] || [ ! -s "$shot" ]; then
    echo "No screenshot was taken (status $status)." >&2
    exit 1
fi
echo "Screenshot of the window: $shot"
