#!/usr/bin/env bash
# Runs the real program under valgrind's memcheck, and fails on any invalid
# read or write, use of an uninitialised value, or definite leak:
#   1. with the real Data/ for a number of frames (30 by default), ended the
#      way closing the window ends it, through exit(0);
#   2. with a cut-short normal map, so that start-up fails: the error path
#      must release what it took, too.
# Noise from the driver and the system libraries is suppressed by
# tools/memcheck.supp, each entry with its reason.
#
#   tools/memcheck.sh [FRAMES]
#
# Builds what it runs first: the program and the library that ends it after
# the frames (stop_after_frames, one of the tests' helpers), with the
# "default" preset in build/, or in BUMPMAP_BUILD_DIR (relative to the
# repository or absolute), which must then be a build with the tests on.
# Works from any folder; its scratch files go when it ends.
#
# Environment: BUMPMAP_BUILD_DIR (above), DISPLAY (used if it answers,
# otherwise a private Xvfb), TMPDIR (its scratch folder).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
cd "$bumpmap_root"
tools/install_packages.sh  # as on a fresh machine: what is missing, as root
root="$PWD"
frames="${1:-30}"
build=$(build_folder build)
build_targets default bumpmap stop_after_frames
shim="$build/tests/support/libstop_after_frames.so"

make_scratch memcheck
use_display

# memcheck LOG EXPECTED_STATUS [valgrind's program and arguments...]
memcheck() {
    local log=$1 expected=$2 status=0
    shift 2
    # One llvmpipe thread keeps the run short and the reports readable.
    LP_NUM_THREADS=0 valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --show-leak-kinds=definite --errors-for-leak-kinds=definite \
        --suppressions="$root/tools/memcheck.supp" --gen-suppressions=all \
        --trace-children=yes --keep-debuginfo=yes --num-callers=40 \
        "$@" </dev/null >"$log" 2>&1 || status=$?
    grep -E "ERROR SUMMARY|definitely lost" "$log" || true
    if [ "$status" -ne "$expected" ]; then
        cat "$log" >&2
        echo "memcheck failed (status $status, expected $expected); the log is above" >&2
        exit 1
    fi
}

log="$scratch/frames.log"
echo "== $frames frames with the real Data/"
STOP_AFTER_FRAMES="$frames" memcheck "$log" 0 env LD_PRELOAD="$shim" "$build/app/bumpmap"
grep -q "$frames frames drawn" "$log" || { cat "$log" >&2; echo "the program did not draw $frames frames" >&2; exit 1; }

work="$scratch/work"
mkdir "$work"
mkdir "$work/Data"
read_facts "$build"  # the pictures' names
cp "Data/$BUMPMAP_COLOUR_PICTURE" "$work/Data/"
head -c 1000 "Data/$BUMPMAP_NORMAL_MAP" >"$work/Data/$BUMPMAP_NORMAL_MAP"
log="$scratch/failure.log"
echo "== start-up with a cut-short normal map"
(cd "$work" && memcheck "$log" 1 "$build/app/bumpmap")
grep -q "Problem with texture loading" "$log" || { cat "$log" >&2; echo "no start-up failure seen" >&2; exit 1; }
echo "memcheck clean"
