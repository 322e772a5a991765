#!/usr/bin/env bash
# Runs a command with an X display: the one in DISPLAY if it answers,
# otherwise a private Xvfb that lives as long as the command.
#
#   tools/with-display.sh COMMAND [ARGUMENT...]
#   tools/with-display.sh ctest --preset default    the tests by hand
#
# Environment: DISPLAY (the display to use if it answers).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi
# -noreset: the server would otherwise reset whenever its last client leaves,
# refusing a test that connects at that moment.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
