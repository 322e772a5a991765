#!/usr/bin/env bash
# tools/lib.sh: what the project's scripts share. Each sources it first
# thing, before it changes folder, installs or builds anything:
#
#   . "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
#   . "$(dirname "$0")/../tools/lib.sh" && answer_help "$0" "$@"   (bench/, fuzz/, ...)
#
# answer_help SCRIPT [ARGUMENT...]: when the first ARGUMENT is exactly --help
# or -h, prints SCRIPT's usage and exits 0; otherwise does nothing, so every
# argument still goes where the script sends it. The usage is the script's
# leading comment block, the one place it is written: what the script does,
# its commands and its environment variables. A script that takes no
# arguments follows it with takes_no_arguments "$0" "$@".
#
# Run rather than sourced (tools/lib.sh --help), it prints this text.
#
# The rest, each described where it is defined: the project's folder and
# version, building a CMake preset with every core (or BUMPMAP_BUILD_DIR,
# for the scripts that take a build folder), at_exit and the scratch
# folder that goes with the script, the tally of a script's checks, the X
# display (the one in DISPLAY if it answers, else a private Xvfb), waiting
# for the program's window, and reading a number that a tool prints.
#
# Written for sh as dash and bash run it, so that sh scripts source it as
# bash ones do. The project's folder is the one above this file's own under
# bash, which names the file it sources; under sh, which does not, it is the
# one above the script's own, so an sh script lives one folder below the
# project's.
#
# Environment: BUMPMAP_BUILD_DIR (the build folder of the scripts that take
# one), DISPLAY (whether it answers decides whether a private Xvfb is
# started), TMPDIR (where the scratch folders and Xvfb's files go).

# The comment lines at the top of SCRIPT, past the #! line, without their "#".
print_usage() {
    sed -n '1{/^#!/d;}; /^#/!q; s/^# \{0,1\}//; p' "$1"
}

answer_help() {
    case "${2:-}" in
        --help | -h) print_usage "$1"; exit 0 ;;
    esac
}

# takes_no_arguments SCRIPT [ARGUMENT...]: for a script that takes none,
# after answer_help: any ARGUMENT is refused in one line, with status 2.
takes_no_arguments() {
    [ $# -le 1 ] && return 0
    echo "$1: unknown argument $(quoted "$2"): it takes none (see --help)" >&2
    exit 2
}

# Run rather than sourced (bash tells the two apart), it answers for itself.
if [ -n "${BASH_VERSION:-}" ] && [ "${BASH_SOURCE[0]}" = "$0" ]; then
    answer_help "$0" "$@"
    print_usage "$0" >&2
    exit 2
fi

# The project's folder, absolute (see the top).
if [ -n "${BASH_VERSION:-}" ]; then
    bumpmap_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
else
    bumpmap_root=$(cd "$(dirname "$0")/.." && pwd)
fi

# build_preset PRESET [ARGUMENT...]: builds the CMake build preset with every
# core; ARGUMENTs go to cmake --build (--target NAME..., for one).
build_preset() {
    _bumpmap_preset=$1
    shift
    cmake --build --preset "$_bumpmap_preset" -j"$(nproc)" "$@"
}

# configure_and_build PRESET [ARGUMENT...]: configures the preset (its report
# left out; its errors still show), then builds it as build_preset does.
configure_and_build() {
    cmake --preset "$1" >/dev/null && build_preset "$@"
}

# build_folder FOLDER: the build folder of the scripts that take
# BUMPMAP_BUILD_DIR: that folder when it is set (absolute, or from the
# project's folder), else the project's FOLDER (the preset's own).
build_folder() {
    case ${BUMPMAP_BUILD_DIR:-} in
        "") echo "$bumpmap_root/$1" ;;
        /*) echo "$BUMPMAP_BUILD_DIR" ;;
        *) echo "$bumpmap_root/$BUMPMAP_BUILD_DIR" ;;
    esac
}

# build_targets PRESET TARGET...: builds the TARGETs with every core, in
# BUMPMAP_BUILD_DIR when it is set (a folder configured already), otherwise
# with the CMake preset PRESET, configured first. Its report is left out;
# its errors show.
build_targets() {
    _bumpmap_preset=$1
    shift
    if [ -n "${BUMPMAP_BUILD_DIR:-}" ]; then
        cmake --build "$(build_folder .)" -j"$(nproc)" --target "$@" >/dev/null
    else
        configure_and_build "$_bumpmap_preset" --target "$@" >/dev/null
    fi
}

# at_exit COMMAND: runs the shell command COMMAND when the script exits, pass
# or fail (bash also when a signal ends it), before the commands given
# earlier: what was set up last goes first, and one that fails does not
# stop the others. The scripts leave their EXIT trap to it, so that what
# each step sets up is undone. A subshell (of bash) starts a list of its
# own: it must not undo what the shell it came from set up.
_bumpmap_at_exit=""
at_exit() {
    if [ "${_bumpmap_at_exit_shell:-}" != "${BASHPID:-$$}" ]; then
        _bumpmap_at_exit_shell=${BASHPID:-$$}
        _bumpmap_at_exit=""
    fi
    _bumpmap_at_exit="{ $1; } || :${_bumpmap_at_exit:+; $_bumpmap_at_exit}"
    trap 'eval "$_bumpmap_at_exit"' EXIT
}

# quoted VALUE: VALUE in single quotes, as the shell reads it back.
quoted() {
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}

# make_scratch NAME: sets scratch to a new folder of its own under TMPDIR
# (bumpmap-NAME.XXXXXX), removed when the script exits.
make_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/bumpmap-$1.XXXXXX")
    at_exit "rm -rf $(quoted "$scratch")"
}

# The tally of a script that makes many checks and reports every one before
# it ends (the tests of the scripts and of the packages, CI's steps): pass
# TEXT and fail TEXT print the check's outcome ("ok: TEXT" on standard
# output, "FAIL: TEXT" on standard error) and count it; checks_passed prints
# the count and the failed checks, and is false when any failed, or when
# none was made (a run that checked nothing proves nothing). Counted in the
# script's own shell: a check made in a subshell, $(...) or a pipe's
# loop, would be printed but lost to the count.
_bumpmap_passed=0
_bumpmap_failed=0
_bumpmap_failures=""
pass() {
    _bumpmap_passed=$((_bumpmap_passed + 1))
    echo "ok: $*"
}
fail() {
    _bumpmap_failed=$((_bumpmap_failed + 1))
    _bumpmap_failures="$_bumpmap_failures  $*
"
    echo "FAIL: $*" >&2
}
checks_passed() {
    if [ "$_bumpmap_failed" -gt 0 ]; then
        printf '%s passed, %s failed:\n%s' "$_bumpmap_passed" "$_bumpmap_failed" "$_bumpmap_failures" >&2
        return 1
    fi
    if [ "$_bumpmap_passed" -eq 0 ]; then
        echo "no check was made" >&2
        return 1
    fi
    echo "all $_bumpmap_passed passed"
}

# True when DISPLAY names an X display that answers.
display_answers() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# start_xvfb: a private X server for the rest of the script, the one way the
# scripts start one: DISPLAY and XAUTHORITY are set to it once it accepts
# connections, and it is stopped when the script exits. -noreset: by default
# the server resets itself whenever its last client leaves, and a client
# that connects just then is refused ("failed to open display"); tests and
# window searches come and go all the time. Xvfb picks the display itself
# (-displayfd), the first one that no other server holds, by its files or by
# its abstract socket, which a server in another folder tree (a chroot) has
# without any file here to show it; and it writes the number only once it
# is ready. Only holders of its cookie (in XAUTHORITY) may connect.
start_xvfb() {
    _bumpmap_x=$(mktemp -d "${TMPDIR:-/tmp}/bumpmap-xvfb.XXXXXX")
    at_exit "rm -rf $(quoted "$_bumpmap_x")"
    # A cookie for any display number: the server's number is not known yet.
    printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 %s\n' \
        "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" | xauth -q -f "$_bumpmap_x/cookie" nmerge - 2>/dev/null
    Xvfb -displayfd 3 -auth "$_bumpmap_x/cookie" -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$_bumpmap_x/display" </dev/null >"$_bumpmap_x/log" 2>&1 &
    _bumpmap_xvfb_pid=$!
    at_exit "kill $_bumpmap_xvfb_pid 2>/dev/null && wait $_bumpmap_xvfb_pid 2>/dev/null"
    # The number comes as one line, once the server is ready.
    _bumpmap_deadline=$(($(date +%s) + 30))
    until [ "$(wc -l <"$_bumpmap_x/display")" -ge 1 ]; do
        if ! kill -0 "$_bumpmap_xvfb_pid" 2>/dev/null || [ "$(date +%s)" -ge "$_bumpmap_deadline" ]; then
            cat "$_bumpmap_x/log" >&2
            echo "Xvfb did not start; its log is above" >&2
            return 1
        fi
        sleep 0.05
    done
    DISPLAY=:$(head -n 1 "$_bumpmap_x/display")
    XAUTHORITY=$_bumpmap_x/cookie
    export DISPLAY XAUTHORITY
}

# use_display: the display in DISPLAY when it answers, otherwise a private
# Xvfb (start_xvfb) for the rest of the script.
use_display() {
    display_answers || start_xvfb
}

# How long a program's window may take to open, or to go once the program
# has ended. Making a fresh Wine prefix alone takes about 20 seconds, more
# on a loaded machine; a shorter limit only fails a slow machine, a longer
# one only makes a failure wait longer.
window_seconds=120

# window_id TITLE: the id of the first window titled TITLE on the display,
# if one is open.
window_id() {
    xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" 'index($0, t) { print $1; exit }'
}

# wait_for_window TITLE [PID]: waits for a window titled TITLE and prints its
# id. Fails with status 1 when none opens within window_seconds, and with
# status 2 as soon as process PID (the program, when given) has ended.
wait_for_window() {
    _bumpmap_deadline=$(($(date +%s) + window_seconds))
    while :; do
        _bumpmap_id=$(window_id "$1")
        [ -z "$_bumpmap_id" ] || { echo "$_bumpmap_id"; return 0; }
        [ -z "${2:-}" ] || kill -0 "$2" 2>/dev/null || return 2
        [ "$(date +%s)" -lt "$_bumpmap_deadline" ] || return 1
        sleep 0.1
    done
}

# wait_for_no_window TITLE: waits for the window titled TITLE to go, within
# window_seconds. The server closes a program's window once it notices the
# connection gone, a moment after the process ends; until then a search for
# the next run's window would find this one.
wait_for_no_window() {
    _bumpmap_deadline=$(($(date +%s) + window_seconds))
    while [ -n "$(window_id "$1")" ]; do
        [ "$(date +%s)" -lt "$_bumpmap_deadline" ] || return 1
        sleep 0.1
    done
}

# read_number WHAT TEXT: prints TEXT when the whole of it is one decimal
# number (12, -0.5, .25, 1e-05, as tools print them) and returns 0. Anything
# else, an empty text, a word or a line before or after the number, two
# numbers, is refused with status 1 and one line on standard error:
#   WHAT: expected one number, got "list\n0.0878"
# (line ends shown as \n). Every figure the scripts read from a tool's
# output goes through it, so that a tool whose output changes makes a check
# fail rather than compare text as if it were a number and pass: ImageMagick
# 7, for one, prints "list" and a line end before the figure of an -fx.
read_number() {
    case $2 in
        "" | *[!0-9.eE+-]*) ;;
        *)
            if printf '%s\n' "$2" | grep -Eqx -- '-?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?'; then
                printf '%s\n' "$2"
                return 0
            fi
            ;;
    esac
    _bumpmap_shown=$(printf '%s.' "$2" | awk 'NR > 1 { printf "%s", "\\n" } { printf "%s", $0 }')
    printf '%s: expected one number, got "%s"\n' "$1" "${_bumpmap_shown%.}" >&2
    return 1
}

# read_facts FOLDER: sets what cmake/facts.cmake writes once as shell
# variables: BUMPMAP_VERSION, BUMPMAP_WINDOW_TITLE, BUMPMAP_WINDOW_X and _Y,
# BUMPMAP_WINDOW_WIDTH and _HEIGHT, BUMPMAP_CONFIRMATION_LINE (ISO 8859-1
# bytes, no line end) and BUMPMAP_ICON_SIZES (separated by spaces). FOLDER is
# a configured build folder (the facts it was configured with, from its
# facts.sh) or the source tree (cmake/facts.cmake as it stands, read with
# cmake, for a script that has no build to ask).
read_facts() {
    if [ -f "$1/facts.sh" ]; then
        . "$1/facts.sh"
    elif [ -f "$1/cmake/facts_files.cmake" ]; then
        set -- "$(mktemp -d "${TMPDIR:-/tmp}/bumpmap-facts.XXXXXX")" "$1"
        cmake -DFACTS_DIR="$1" -P "$2/cmake/facts_files.cmake" >/dev/null && . "$1/facts.sh"
        set -- "$?" "$1"
        rm -rf "$2"
        return "$1"
    else
        echo "read_facts: $1 is neither a configured build folder nor the source tree" >&2
        return 1
    fi
}
