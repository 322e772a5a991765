#!/bin/sh
# Builds the fuzzers (CMake preset "fuzz": clang, into build-fuzz/) and
# either replays a target's kept inputs or fuzzes it for a while.
#
#   fuzz/run.sh [--target T] replay               every kept input, once
#   fuzz/run.sh [--target T] fuzz SECONDS [JOBS]  fuzz for SECONDS in JOBS parallel jobs (default 1)
#   fuzz/run.sh [--target T] merge                fold the small inputs that fuzzing found into
#                                                 the kept ones, keeping only those that add coverage
#
# T is "bmp" (the default: the BMP decoder, inputs kept in fuzz/corpus) or
# "height_map" (make_data's height-map readers, fuzz/height_map_corpus).
# The public BMP test suite seeds the BMP target when BUMPMAP_BMP_SUITE names
# its folder. Everything it finds goes under $BUMPMAP_FUZZ_DIR (default
# $TMPDIR/bumpmap-fuzz), in height_map/ for that target: new inputs to
# corpus/, crashes to crashes/, logs to logs/. Only "merge" writes into the
# repository.
#
# Environment: BUMPMAP_BMP_SUITE (the BMP suite's folder), BUMPMAP_FUZZ_DIR (where
# finds go), TMPDIR.
set -eu
. "$(dirname "$0")/../tools/lib.sh" && answer_help "$0" "$@"

here=$bumpmap_root/fuzz
root=$bumpmap_root
suite=""
if [ -n "${BUMPMAP_BMP_SUITE:-}" ]; then
    suite=$(cd "$BUMPMAP_BMP_SUITE" && pwd) || { echo "BUMPMAP_BMP_SUITE: no folder $BUMPMAP_BMP_SUITE" >&2; exit 2; }
fi
work=${BUMPMAP_FUZZ_DIR:-${TMPDIR:-/tmp}/bumpmap-fuzz}
target=bmp
if [ "${1:-}" = --target ]; then
    target=${2:?which target: bmp or height_map}
    shift 2
fi
case "$target" in
bmp) kept="$here/corpus" ;;
height_map)
    kept="$here/height_map_corpus"
    work="$work/height_map"
    suite=""  # BMP files only: the kept inputs seed every format
    ;;
*)
    echo "fuzz/run.sh: no target $target (bmp or height_map)" >&2
    exit 2
    ;;
esac
fuzzer="$root/build-fuzz/fuzz/${target}_fuzzer"

build() {
    mkdir -p "$work"
    (cd "$root" && configure_and_build fuzz)
}

seedDirs() {
    echo "$kept"
    if [ -n "$suite" ]; then
        for d in b g q x; do echo "$suite/$d"; done
    fi
}

largestSeed() {
    seedDirs | while read -r d; do find "$d" -type f -exec wc -c {} +; done |
        awk '$2 != "total" && $1 > most { most = $1 } END { print most + 0 }'
}

case "${1:-}" in
replay)
    build
    files=$(seedDirs | while read -r d; do find "$d" -type f; done | sort)
    # shellcheck disable=SC2086  # one argument per file; the paths hold no spaces
    "$fuzzer" -rss_limit_mb=2048 -timeout=10 $files
    echo "replayed $(echo "$files" | wc -l) files"
    ;;
fuzz)
    seconds=${2:?how many seconds}
    jobs=${3:-1}
    build
    mkdir -p "$work/corpus" "$work/crashes" "$work/logs"
    maxLen=$(largestSeed)
    cd "$work/logs"
    # shellcheck disable=SC2046  # one argument per seed folder
    "$fuzzer" "$work/corpus" $(seedDirs) \
        -max_len="$maxLen" -rss_limit_mb=2048 -timeout=10 -max_total_time="$seconds" \
        -jobs="$jobs" -workers="$jobs" -artifact_prefix="$work/crashes/" -print_final_stats=1
    ;;
merge)
    # Only small finds are kept: the suite's files already seed the large cases.
    build
    small="$work/small"
    rm -rf "$small"
    mkdir -p "$small"
    find "$work/corpus" -type f -size -4k -exec cp {} "$small/" \;
    "$fuzzer" -merge=1 -rss_limit_mb=2048 -timeout=10 "$kept" "$small"
    ;;
*)
    print_usage "$0" >&2
    exit 2
    ;;
esac
