#!/usr/bin/env bash
# Runs a command with an X display: the one in DISPLAY if it answers,
# otherwise a private Xvfb that lives as long as the command.
#
#   tools/with_display.sh COMMAND [ARGUMENT...]
#   tools/with_display.sh ctest --preset default    the tests by hand
#
# Environment: DISPLAY (the display to use if it answers), TMPDIR (where the
# private Xvfb keeps its files).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
display_answers && exec "$@"
start_xvfb
"$@"
