# The steps CI takes on every Debian release, one list run the same way on
# each: by .ci/run on Debian 12, the machine itself, and by .ci/fresh-debian
# on the fresh Debian 13 that .ci/run makes beside it. Sourced after
# tools/lib.sh, in the project's folder:
#
#   . .ci/steps.sh && run_steps [--rebuild] [AFTER_PACKAGES]
#
# Each step runs with no input, even when one before it failed, so that one
# run shows every failure; it says when it starts and how long it took, and
# counts in tools/lib.sh's tally (checks_passed at the end). With --rebuild
# the packages are also made a second time, in a clean clone, and compared
# (once is enough: .ci/run's release does it). AFTER_PACKAGES, when given,
# is a command run as soon as the packages' step is over, made or not, with
# the .deb's path (dist/bumpmap_*_amd64.deb as it stands when none was made):
# .ci/run hands the .deb to the other release with it. Sourcing makes the
# scratch folder $scratch (see tools/lib.sh), which the caller's own files
# share.

# Run rather than sourced, it answers --help with the text above.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    . "$(dirname "$0")/../tools/lib.sh" && answer_help "$0" "$@"
    print_usage "$0" >&2
    exit 2
fi

make_scratch ci

# Each step's time and name, as "SECONDS NAME", in the order they ended.
step_times=()

# step_outcome NAME STATUS SECONDS: a step's end, counted.
step_outcome() {
    step_times+=("$3 $1")
    if [ "$2" -eq 0 ]; then pass "$1, in $3 s"; else fail "$1 (status $2), in $3 s"; fi
}

# step NAME COMMAND...: one step.
step() {
    local name=$1 start=$SECONDS status=0
    shift
    echo "=== $name ($(date -u +%H:%M:%S))"
    "$@" </dev/null || status=$?
    step_outcome "$name" "$status" $((SECONDS - start))
}

# The steps by the time they took, the longest first.
print_step_times() {
    echo "=== the steps by time:"
    printf '%s\n' "${step_times[@]}" | sort -rn | awk '{ t = $1; $1 = ""; printf "%6d s %s\n", t, $0 }'
}

# tools/run.sh as a newcomer first meets it, on a machine with no display,
# 20 times in a row: a screenshot every time, none refused by its Xvfb. One
# second of the window each (not 4): the start is what can fail. The first
# run installs what is missing and builds, as the README's first command.
run_twenty_times() {
    local run start=$SECONDS first
    for run in $(seq 20); do
        rm -f screenshot.png
        if ! env -u DISPLAY BUMPMAP_SECONDS=1 tools/run.sh >"$scratch/run.log" 2>&1 || [ ! -s screenshot.png ]; then
            cat "$scratch/run.log" >&2
            echo "tools/run.sh failed on run $run of 20" >&2
            return 1
        fi
        [ "$run" -gt 1 ] || first=$((SECONDS - start))
    done
    rm -f screenshot.png
    echo "tools/run.sh with no display: 20 screenshots in 20 runs (the first, which builds, in $first s;" \
         "the other 19 in $((SECONDS - start - first)) s)"
}

# The list. A step is one line here; what only one release does is its
# script's own (.ci/run, .ci/fresh-debian).
run_steps() {
    local rebuild=
    [ "${1:-}" != --rebuild ] || { rebuild=1; shift; }
    local after_packages=${1:-}
    # The README's two set-up commands first.
    step "tools/run.sh, 20 times with no display" run_twenty_times
    # The suite, plain and under the sanitizers, and the window tests once
    # more on softpipe.
    step "tools/test.sh --verbose" tools/test.sh --verbose
    # The suite built with clang and as a release build as well, warnings
    # errors in both, so that neither breaks unseen.
    step "tools/test.sh --verbose clang release" tools/test.sh --verbose clang release
    # The stage pictures, drawn again, show what the committed ones show.
    step "tools/pictures.sh --check" tools/pictures.sh --check
    # The Windows program: cross-built with MinGW-w64, its tests run under Wine.
    step "tools/windows.sh test" tools/windows.sh test
    # The benchmarks build and run briefly: their figures are not judged.
    step bench/smoke.sh bench/smoke.sh
    # The real program under valgrind for thirty frames: no invalid access, no leak.
    step "tools/memcheck.sh 30" tools/memcheck.sh 30
    # The packages, made as tools/package.sh makes them and checked as their
    # users meet them: the .deb also installed with apt, started from its
    # desktop entry and purged, leaving the machine's packages as they were;
    # with --rebuild, both made once more in a clean clone, the same bytes.
    step tools/package.sh tools/package.sh
    [ -z "$after_packages" ] || "$after_packages" dist/bumpmap_*_amd64.deb
    step "tests/packaging/check.sh --install${rebuild:+ --rebuild}" \
        tests/packaging/check.sh --install ${rebuild:+--rebuild} dist/bumpmap_*_amd64.deb dist/bumpmap-*-win64.zip
    # The web page: built with emscripten, its tests run in headless Chromium and Firefox ESR.
    step "tools/web.sh test" tools/web.sh test
}

# apt_config_kept BEFORE: a check that apt's configuration is what
# .ci/apt-config printed as BEFORE: the project's scripts leave it as they
# found it.
apt_config_kept() {
    local after
    after=$(.ci/apt-config)
    if [ "$after" = "$1" ]; then
        pass "apt's configuration left as it was"
    else
        diff <(echo "$1") <(echo "$after") >&2
        fail "apt's configuration changed (above)"
    fi
}
