#!/usr/bin/env bash
# Runs the real program with the real Data/ under valgrind's memcheck for a
# number of frames (30 by default) and fails on any invalid read or write, use
# of an uninitialised value, or definite leak. Noise from the driver and the X
# libraries is suppressed by tools/memcheck.supp, each entry with its reason.
# Expects the build of tools/test.sh in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-30}"
build="${BUMPMAP_BUILD_DIR:-build}"
shim="$PWD/$build/tests/libstop_after_frames.so"
[ -x "$build/app/bumpmap" ] && [ -f "$shim" ] || { echo "build first: tools/test.sh" >&2; exit 1; }
log="$(mktemp /tmp/bumpmap-memcheck.XXXXXX)"

# One llvmpipe thread keeps the run short and the reports readable.
status=0
LP_NUM_THREADS=0 STOP_AFTER_FRAMES="$frames" tools/with-display.sh \
    valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=definite --errors-for-leak-kinds=definite \
        --suppressions=tools/memcheck.supp --gen-suppressions=all \
        --trace-children=yes --keep-debuginfo=yes --num-callers=40 \
        env LD_PRELOAD="$shim" "$build/app/bumpmap" </dev/null >"$log" 2>&1 || status=$?
grep -E "ERROR SUMMARY|definitely lost|frames drawn" "$log" || true
if [ "$status" -ne 0 ] || ! grep -q "frames drawn" "$log"; then
    echo "memcheck failed (status $status); full log: $log" >&2
    exit 1
fi
echo "memcheck clean: $log"
