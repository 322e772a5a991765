#!/usr/bin/env bash
# Runs the program for a few seconds under a private Xvfb and saves a
# picture of its window, found by its title. The title is the one the
# program was built with: that of the build folder BUMPMAP_BUILD_DIR, or of
# the source tree's cmake/facts.cmake when that is unset.
#
#   tools/screenshot.sh SHOT COMMAND [ARGUMENT...]
#   tools/screenshot.sh --title          prints the title it looks for
#
# COMMAND gets exactly the arguments that follow it, and no input. Once its
# window is there it runs BUMPMAP_SECONDS seconds more (4 by default); then
# the window is saved to SHOT (a PNG) and COMMAND is ended with SIGTERM, and
# waited for. Used by tools/run.sh and tools/windows.sh with no display.
#
# Environment: BUMPMAP_BUILD_DIR (the build folder COMMAND comes from, for
# its title), BUMPMAP_SECONDS (how long the window runs before it is saved,
# 4 by default), TMPDIR (where Xvfb keeps its files).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"

read_facts "${BUMPMAP_BUILD_DIR:-$bumpmap_root}"
title=$BUMPMAP_WINDOW_TITLE

usage() { echo "usage: tools/screenshot.sh SHOT COMMAND [ARGUMENT...] | --title" >&2; exit 2; }

# Under the X server: the program, its window, a pause, the picture.
under_x() {
    local shot=$1 seconds=$2 pid id status=0
    shift 2
    "$@" </dev/null &
    pid=$!
    # The pause counts from the window: start-up may take long (making a
    # Wine prefix takes about 20 seconds), so it is waited for, within reason.
    id=$(wait_for_window "$title" "$pid") || status=$?
    if [ $status -eq 1 ]; then
        echo "No window titled \"$title\" after $window_seconds seconds: no screenshot." >&2
        kill "$pid"
        wait "$pid" || true
        return 1
    fi
    running "$pid" || return 1
    sleep "$seconds"
    running "$pid" || return 1
    import -window "$id" "$shot" || status=$?
    kill "$pid"
    wait "$pid" || true  # gone before its X server goes
    return "$status"
}

# True while the program runs; once it has ended, says so with its status.
running() {
    local status=0
    kill -0 "$1" 2>/dev/null && return 0
    wait "$1" || status=$?
    echo; echo "The program stopped (status $status) before its window could be saved." >&2
    return 1
}

case "${1:-}" in
    --title) echo "$title"; exit 0 ;;
    "" | -*) usage ;;
esac
[ $# -ge 2 ] || usage
shot=$1
shift
seconds=${BUMPMAP_SECONDS:-4}
rm -f "$shot"
echo "No display: running under Xvfb, to save the window $seconds seconds after it opens."
status=0
start_xvfb
under_x "$shot" "$seconds" "$@" || status=$?
if [ "$status" -ne 0 ] || [ ! -s "$shot" ]; then
    echo "No screenshot was taken (status $status)." >&2
    exit 1
fi
echo "Screenshot of the window: $shot"
