#!/usr/bin/env bash
# Runs a command with an X display: the one in DISPLAY if it answers,
# otherwise a private Xvfb that lives as long as the command.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
