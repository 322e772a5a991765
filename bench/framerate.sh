#!/usr/bin/env bash
# Frame rate of the program against an empty GLUT loop (the same window and
# display mode, a frame that only clears and swaps), run alternately for
# several rounds on the same X server, so that the ratio program/empty comes
# from one sitting. Also the time from process start to the first swapped
# frame, and the heap calls and OpenGL state reads per frame.
#
# The numbers come from bench/frame_counter.cpp, preloaded into both
# programs; the program itself carries no counter.
#
#   bench/framerate.sh [ROUNDS]      default 5 rounds
#   bench/framerate.sh --profile     callgrind over a few hundred frames
#
# Environment: BUMPMAP_BUILD_DIR (a build folder with the benchmarks on,
# relative to the repository or absolute; by default the "bench" preset's,
# build-bench/, configured and built here), BUMPMAP_RUN_SECONDS (measuring
# window per run, default 5), BUMPMAP_WARMUP_SECONDS (default 1),
# BUMPMAP_PROFILE_FRAMES (300).
# Runs under the current DISPLAY if it answers, or its own Xvfb otherwise.
set -euo pipefail
. "$(dirname "$0")/../tools/lib.sh" && answer_help "$0" "$@"

cd "$bumpmap_root"
tools/install_packages.sh  # as on a fresh machine: what is missing, as root
root=$PWD

# The yardstick and the counter are built with the benchmarks, in a folder
# of their own: the settings of any other build are left as they are.
build=$(build_folder build-bench)
if [ -n "${BUMPMAP_BUILD_DIR:-}" ] && ! grep -q '^BUMPMAP_BENCHMARKS:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "$build is not a build with the benchmarks on (-DBUMPMAP_BENCHMARKS=ON);" \
         "leave BUMPMAP_BUILD_DIR unset to use the bench preset's build-bench/" >&2
    exit 1
fi
build_targets bench bumpmap empty_loop frame_counter make_data

# Between two runs no client is connected: the server must not reset then
# (start_xvfb's -noreset).
use_display

read_facts "$build"  # the pictures' names
if [ ! -f "Data/$BUMPMAP_COLOUR_PICTURE" ] || [ ! -f "Data/$BUMPMAP_NORMAL_MAP" ]; then
    "$build/tools/make_data/make_data" Data
fi

program=$build/app/bumpmap
empty=$build/bench/empty_loop
shim=$build/bench/libframe_counter.so
out=$build/framerate
mkdir -p "$out"

# One run; prints the counter's lines. The program runs from the repo root,
# where it finds Data/.
measure() {
    local exe=$1 log=$2
    shift 2
    env FRAME_COUNTER_WARMUP="${BUMPMAP_WARMUP_SECONDS:-1}" FRAME_COUNTER_SECONDS="${BUMPMAP_RUN_SECONDS:-5}" \
        FRAME_COUNTER_T0="$(date +%s%N)" LD_PRELOAD="$shim" "$@" \
        timeout 120 "$exe" </dev/null >"$log.stdout" 2>"$log" || {
        echo "run of $exe failed (status $?); see $log" >&2
        cat "$log" >&2
        exit 1
    }
    grep '^frame_counter:' "$log"
}

# callgrind_annotate with every function shown; its blocks are separated by
# blank lines, and block_of prints those whose own line (*) matches.
annotate() { callgrind_annotate --threshold=100 "$@" 2>/dev/null || true; }
block_of() {
    pattern=$1 awk '/^$/ { if (hit) printf "%s", block; block = ""; hit = 0; next }
        { block = block $0 "\n" }
        $0 ~ (" \\* .*" ENVIRON["pattern"]) { hit = 1 }'
}

# figure NAME LINES: the number the counter gave as NAME=..., read strictly.
figure() { read_number "frame_counter's $1" "$(sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2" | head -n 1)"; }

if [ "${1:-}" = "--profile" ]; then
    frames=${BUMPMAP_PROFILE_FRAMES:-300}
    set +o pipefail  # the reports below stop reading early, on purpose
    for name in bumpmap empty_loop; do
        exe=$program
        [ $name = empty_loop ] && exe=$empty
        # One rasteriser thread: all of the frame's work lands on the thread
        # that calls the driver, where callgrind attributes it to its caller.
        env FRAME_COUNTER_FRAMES="$frames" FRAME_COUNTER_WARMUP=1 LD_PRELOAD="$shim" LP_NUM_THREADS=0 \
            valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/callgrind.$name" \
            "$exe" </dev/null >"$out/$name.valgrind.stdout" 2>"$out/$name.valgrind.log" || true
        grep '^frame_counter:' "$out/$name.valgrind.log" || { cat "$out/$name.valgrind.log" >&2; exit 1; }
        total=$(read_number "callgrind's total for $name" "$(sed -n 's/^totals: *//p' "$out/callgrind.$name")")
        echo "== $name: $frames frames, $total instructions, $((total / frames)) per frame"
        echo "-- self cost by object"
        annotate --inclusive=no "$out/callgrind.$name" |
            awk '/^ *[0-9,]+ .*\[.*\]$/ || /^ *[0-9,]+ +\?\?\?/ {
                     n = $1; gsub(",", "", n)
                     obj = "(no object: code made at run time)"
                     if (match($0, /\[[^]]*\]$/)) obj = substr($0, RSTART + 1, RLENGTH - 2)
                     sub(".*/", "", obj); cost[obj] += n; sum += n }
                 END { for (o in cost) printf "%14.0f %6.2f%%  %s\n", cost[o], 100 * cost[o] / sum, o }' |
            sort -rn | head -n 12
        echo "-- who calls the allocator during these frames (calls over all frames)"
        annotate --inclusive=yes --tree=caller "$out/callgrind.$name" |
            block_of ':(malloc|calloc|realloc|memalign) \[.*libframe_counter' |
            grep ' < ' | sed 's/^ *[0-9,]* *([^)]*) *< *//'
        echo "-- inclusive cost of the frame function's parts"
        annotate --inclusive=yes --tree=calling "$out/callgrind.$name" |
            block_of '(renderFrame\(\)|emptyFrame\(\)) \[' | cut -c1-160
    done
    exit 0
fi

rounds=${1:-5}
: >"$out/rounds.txt"
for round in $(seq 1 "$rounds"); do
    e=$(measure "$empty" "$out/empty.$round.log")
    [ "$round" = 1 ] && sed -n 's/^renderer: /renderer: /p' "$out/empty.1.log.stdout"
    p=$(measure "$program" "$out/program.$round.log")
    efps=$(figure fps "$e")
    pfps=$(figure fps "$p")
    pfirst=$(figure first_frame_ms "$p")
    efirst=$(figure first_frame_ms "$e")
    palloc=$(figure allocs_per_frame "$p")
    ealloc=$(figure allocs_per_frame "$e")
    pgetf=$(figure glGetFloatv "$p")
    pgeterr=$(figure glGetError "$p")
    printf 'round %d: empty %8.1f fps, program %8.1f fps, ratio %.3f; first frame %s ms (empty %s ms); allocs/frame %s (empty %s); glGetFloatv/frame %s, glGetError/frame %s\n' \
        "$round" "$efps" "$pfps" "$(echo "$pfps $efps" | awk '{print $1 / $2}')" \
        "$pfirst" "$efirst" "$palloc" "$ealloc" "$pgetf" "$pgeterr"
    echo "$efps $pfps $pfirst $efirst" >>"$out/rounds.txt"
done

# Median and range of each column over the rounds.
awk '
    function median(a, n,   i, j, t) {
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { n++; e[n] = $1; p[n] = $2; r[n] = $2 / $1; f[n] = $3; g[n] = $4 }
    END {
        printf "\nempty loop : median %.1f fps (%.1f to %.1f)\n", median(e, n), e[1], e[n]
        printf "program    : median %.1f fps (%.1f to %.1f)\n", median(p, n), p[1], p[n]
        printf "ratio      : median %.3f (%.3f to %.3f) over %d rounds\n", median(r, n), r[1], r[n], n
        printf "frame cost : program %.3f ms, empty %.3f ms\n", 1000 / median(p, n), 1000 / median(e, n)
        printf "first frame: program median %.1f ms (%.1f to %.1f), empty median %.1f ms\n",
               median(f, n), f[1], f[n], median(g, n)
    }' "$out/rounds.txt"
