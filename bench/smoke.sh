#!/usr/bin/env bash
# Builds the benchmarks and runs each of them briefly, plus one short round of
# the frame-rate measurement: a smoke test for CI, not a measurement. Uses the
# CMake preset "bench" (build-bench/).
#
#   bench/smoke.sh               takes no arguments
#
# Environment: DISPLAY (the frame-rate round needs an X display; see
# bench/framerate.sh).
set -euo pipefail
. "$(dirname "$0")/../tools/lib.sh" && answer_help "$0" "$@" && takes_no_arguments "$0" "$@"
cd "$bumpmap_root"
tools/install_packages.sh  # as on a fresh machine: what is missing, as root
configure_and_build bench
ctest --preset bench
