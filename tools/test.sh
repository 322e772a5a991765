#!/usr/bin/env bash
# Builds the program and its tests and runs them: as they are, and built with
# AddressSanitizer and UndefinedBehaviorSanitizer (the CMake presets
# "default" and "sanitize"), and the window tests once more on Mesa's other
# software rasteriser. The tests that open windows share one X server for the
# whole run (Xvfb when there is no display). Exits non-zero on any failure or
# sanitizer report.
#
#   tools/test.sh                one line a step, how many tests passed, and
#                                where the full output is: build/test.log
#   tools/test.sh --verbose      the full output as well, as it comes
#   tools/test.sh PRESET...      the suite built and run with each CMake
#                                preset named instead: clang (built with
#                                clang) and release (optimised, as Debian's
#                                package is), for instance; with --verbose
#                                too; the output in build/test-PRESET....log
#
# A step that fails shows the end of its output (a test run, the tests that
# failed); every test run goes ahead even when one before it failed.
#
# Environment: BUMPMAP_BMP_SUITE (the public BMP test suite's folder: its
# cases run too; see docs/bmp-loader.md), DISPLAY (an X display that answers
# is used; otherwise a private Xvfb), TMPDIR (the tests' scratch files).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
# The test presets of CMakePresets.json (its last list), known before
# anything is run.
test_presets=$(sed -n '/"testPresets"/,$p' "$bumpmap_root/CMakePresets.json" | sed -n 's/.*"name": "\([^"]*\)".*/\1/p')
verbose=0 presets=()
for argument in "$@"; do
    case $argument in
        --verbose) verbose=1 ;;
        *)
            if [[ $argument == -* ]] || ! grep -qx -- "$argument" <<<"$test_presets"; then
                echo "$0: unknown argument $(quoted "$argument"): it takes --verbose and test presets ($(paste -sd' ' <<<"$test_presets")) (see --help)" >&2
                exit 2
            fi
            presets+=("$argument")
            ;;
    esac
done
cd "$bumpmap_root"
jobs=$(nproc)
mkdir -p build
# The presets' runs have a log of their own: the suite's stays.
log=$PWD/build/test.log
[ ${#presets[@]} -eq 0 ] || log=$PWD/build/test-$(IFS=-; echo "${presets[*]}").log
: >"$log"

# step NAME COMMAND...: runs COMMAND with its output in the log (shown as
# well with --verbose), then prints NAME with how it went and how long it
# took; the step's output is then in the file "$step_output".
step_output=$log.step
step() {
    local name=$1 start=$SECONDS status=0
    shift
    printf '== %s: %s\n' "$name" "$*" >>"$log"
    if [ $verbose -eq 1 ]; then
        echo "== $name: $*"
        "$@" 2>&1 | tee "$step_output" | tee -a "$log" || status=$?
    else
        printf '%-30s' "$name"
        "$@" >"$step_output" 2>&1 || status=$?
        cat "$step_output" >>"$log"
    fi
    step_seconds=$((SECONDS - start))
    [ $verbose -eq 0 ] || printf '== %s: ' "$name"
    return $status
}

# A step that must pass for the rest to make sense: on failure, the end of
# its output and the run stops.
must() {
    local status=0
    step "$@" || status=$?
    if [ $status -ne 0 ]; then
        echo "FAILED (status $status, $step_seconds s); the end of its output:"
        tail -n 25 "$step_output" | sed 's/^/    /'
        echo "The full output: $log"
        exit 1
    fi
    echo "passed in $step_seconds s"
}

# A test run: its count, and on failure the tests that failed. The totals
# add up over the runs.
passed=0 failed=0 skipped=0 runs_failed=0
test_run() {
    local status=0 total failures skips
    step "$@" || status=$?
    # ctest counts a skipped test among the passed ones. Its two counts are
    # read strictly: none, or anything but a number, is no count.
    skips=$(grep -c '(Skipped)$' "$step_output" || true)
    if ! total=$(read_number "ctest's count" "$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$step_output" | tail -n 1)" 2>/dev/null) ||
        ! failures=$(read_number "ctest's failures" "$(sed -n 's/.* \([0-9]*\) tests failed out of .*/\1/p' "$step_output" | tail -n 1)" 2>/dev/null); then
        echo "FAILED (status $status, $step_seconds s): ctest gave no count; the end of its output:"
        tail -n 25 "$step_output" | sed 's/^/    /'
        runs_failed=$((runs_failed + 1))
        return
    fi
    passed=$((passed + total - failures - skips)) failed=$((failed + failures)) skipped=$((skipped + skips))
    echo "$((total - failures - skips)) passed, $failures failed, $skips skipped in $step_seconds s"
    if [ $status -ne 0 ]; then
        sed -n '/^The following tests FAILED:/,$p' "$step_output" | grep -E '^[[:space:]]+[0-9]+ - ' | sed 's/^[[:space:]]*/    /'
        [ "$failures" -gt 0 ] || runs_failed=$((runs_failed + 1))
    fi
}

# The totals over the runs, last; the status is the run's.
finish() {
    rm -f "$step_output"
    echo "The full output: $log"
    echo "$passed passed, $failed failed, $skipped skipped"
    [ $failed -eq 0 ] && [ $runs_failed -eq 0 ]
}

[ $verbose -eq 1 ] || echo "tools/test.sh: each step's output goes to $log"
must "install what is missing" tools/install_packages.sh

# The presets named, each configured and built, then tested.
if [ ${#presets[@]} -gt 0 ]; then
    for preset in "${presets[@]}"; do
        must "configure ($preset)" cmake --preset "$preset"
        must "build ($preset)" build_preset "$preset"
    done
    use_display
    for preset in "${presets[@]}"; do
        test_run "tests ($preset)" ctest --preset "$preset" -j"$jobs"
    done
    finish
    exit
fi

must "configure (build/)" cmake --preset default
# What configure leaves out (the BMP suite's cases, without the suite) is
# worth a line here.
grep -- '^-- .*left out' "$step_output" | sed 's/^-- /    /' || true
must "configure (build-sanitize/)" cmake --preset sanitize
must "build (build/)" build_preset default
must "build (build-sanitize/)" build_preset sanitize

# LeakSanitizer checks the tests of pure code; the window tests leave leaks to
# valgrind (see tests/CMakeLists.txt). Any report fails the run.
#
# The window tests compare drawn frames with models within tolerances; run
# on softpipe as well as llvmpipe (Mesa's default), a tolerance that fits
# one rasteriser's rounding only shows up here rather than on another
# machine's driver.
use_display
test_run "tests" ctest --preset default -j"$jobs"
test_run "tests under ASan and UBSan" ctest --preset sanitize -j"$jobs"
GALLIUM_DRIVER=softpipe test_run "window tests on softpipe" ctest --preset default -L gl -j"$jobs"
finish
