#!/usr/bin/env bash
# What tools/lib.sh does for every script: what a script set up goes when it
# ends, however it ends, in reverse order, a failing step not stopping the
# rest and a subshell undoing only its own; its private X server takes a
# display that no other server holds, also one whose files are out of sight
# as a server's in a chroot are, and lets in only holders of its cookie; the
# window waits tell an open window, an ended program and a passed limit
# apart; a number read from a tool's output is the whole text or refused;
# the tally of checks fails on a failed check and on none. Each case is a
# small script of the project's shape that sources the library, with the
# real Xvfb.
#
#   tests/tools/lib_test.sh SOURCE_DIR
set -uo pipefail
root=${1:?the source folder}
for tool in Xvfb xauth xdpyinfo xwininfo xev; do
    command -v "$tool" >/dev/null ||
        { echo "skipped: no $tool (tools/install_packages.sh installs it)"; exit 77; }
done
# The tally of checks is the library's own (tested first, below).
. "$root/tools/lib.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bumpmap-lib-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A script one folder below the project's, as every script is; it gets the
# folder for its notes as its first argument.
mkdir "$scratch/tools" "$scratch/notes"
script=$scratch/tools/case.sh
notes=$scratch/notes
write_case() {
    { printf '#!/usr/bin/env bash\nset -euo pipefail\n. %q\n' "$root/tools/lib.sh"; cat; } >"$script"
}

# The tally of checks: true only when some passed and none failed; a failed
# check is named again at the end. This test counts its own checks with it,
# so a wrong tally stops it at once.
while IFS='|' read -r checks expected line; do
    write_case <<<"$checks; checks_passed"
    status=0
    out=$(bash "$script" "$notes" 2>&1 </dev/null) || status=$?
    if [ "$status" -eq "$expected" ] && grep -qxF -- "$line" <<<"$out"; then
        pass "the tally of \"$checks\""
    else
        echo "FAIL: the tally of \"$checks\": status $status, not $expected; \"$line\" not in: $out" >&2
        exit 1
    fi
done <<'TALLIES'
pass one; pass two|0|all 2 passed
pass one; fail two words; pass three|1|  two words
:|1|no check was made
TALLIES

# How it ends -> its status, what ran on the way out, and nothing left behind.
write_case <<'CASE'
make_scratch case
echo "$scratch" >"$1/scratch"
at_exit 'echo first >>"$1/order"'
at_exit 'false'
at_exit 'echo last >>"$1/order"'
(at_exit 'echo subshell >>"$1/order"')
start_xvfb
echo "${DISPLAY#:}" >"$1/display"
case $2 in
    exit) exit 3 ;;
    signal) sleep 60 & echo $! >"$1/sleeper"; wait ;;
esac
CASE
for ending in "exit 3" "signal 143"; do
    read -r how expected <<<"$ending"
    rm -f "$notes"/*
    bash "$script" "$notes" "$how" &
    pid=$!
    if [ "$how" = signal ]; then
        for _ in $(seq 100); do [ -s "$notes/sleeper" ] && break; sleep 0.1; done
        kill -TERM "$pid"
    fi
    status=0
    wait "$pid" || status=$?
    [ ! -s "$notes/sleeper" ] || kill "$(cat "$notes/sleeper")" 2>/dev/null
    [ "$status" -eq "$expected" ] && pass "ended by $how: status $expected" ||
        fail "ended by $how: status $status, not $expected"
    order=$(paste -sd' ' "$notes/order" 2>/dev/null)
    [ "$order" = "subshell last first" ] && pass "ended by $how: the exit actions in order" ||
        fail "ended by $how: ran on the way out \"$order\", not \"subshell last first\""
    [ ! -e "$(cat "$notes/scratch")" ] && pass "ended by $how: its scratch folder gone" ||
        fail "ended by $how: its scratch folder is left"
    display=$(cat "$notes/display" 2>/dev/null)
    [ -n "$display" ] && [ ! -e "/tmp/.X$display-lock" ] && pass "ended by $how: its X server stopped" ||
        fail "ended by $how: its X server :$display still runs"
done

# A server that holds a display by its abstract socket alone, its files out
# of sight; and a client without the cookie.
write_case <<'CASE'
start_xvfb
first=${DISPLAY#:}
rm -f "/tmp/.X$first-lock" "/tmp/.X11-unix/X$first"
start_xvfb
[ "${DISPLAY#:}" != "$first" ] || { echo "took display :$first, which a server holds"; exit 1; }
xdpyinfo >/dev/null || { echo "its display :${DISPLAY#:} does not answer"; exit 1; }
! XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1 || { echo "a client without the cookie got in"; exit 1; }
CASE
out=$(bash "$script" "$notes" 2>&1) && pass "a second private server" || fail "a second private server: $out"

# The window waits, with a short limit.
write_case <<'CASE'
start_xvfb
window_seconds=2
status=0
wait_for_window "Event Tester" >/dev/null || status=$?
[ $status -eq 1 ] || { echo "no window within the limit: status $status, not 1"; exit 1; }
sh -c 'exit 0' &
ended=$!
wait "$ended"
status=0
wait_for_window "Event Tester" "$ended" >/dev/null || status=$?
[ $status -eq 2 ] || { echo "the program has ended: status $status, not 2"; exit 1; }
xev >/dev/null &
program=$!
id=$(wait_for_window "Event Tester" "$program") || { echo "an open window not found"; exit 1; }
[ "$id" = "$(xwininfo -name "Event Tester" | awk '/Window id:/ { print $4 }')" ] ||
    { echo "found window $id, not the program's"; exit 1; }
kill "$program"
wait "$program" || :
wait_for_no_window "Event Tester" || { echo "the ended program's window still open"; exit 1; }
CASE
out=$(bash "$script" "$notes" 2>&1) && pass "the window waits" || fail "the window waits: $out"

# A figure read from a tool: the whole text one number, as tools print
# them, or refused with one line that shows the text (line ends as \n).
write_case <<'CASE'
status=0
read_number "the figure" "$2" >"$1/out" 2>"$1/err" || status=$?
echo "$status" >"$1/status"
CASE
# text (printf %b) | what read_number prints, or the refusal
while IFS='|' read -r text expected; do
    text=$(printf '%b.' "$text") && text=${text%.}  # a line end at the end kept
    bash "$script" "$notes" "$text"
    if [ "$(cat "$notes/status")" -eq 0 ]; then
        got="$(cat "$notes/out")$(cat "$notes/err")"
    else
        got="refused: $(cat "$notes/out")$(cat "$notes/err")"
    fi
    [ "$got" = "$expected" ] && pass "read_number \"$text\"" ||
        fail "read_number \"$text\": \"$got\", not \"$expected\""
done <<'NUMBERS'
0|0
0.0878|0.0878
-12|-12
.25|.25
1e-05|1e-05
3.5E+2|3.5E+2
|refused: the figure: expected one number, got ""
list\n0.0878|refused: the figure: expected one number, got "list\n0.0878"
0.0878\n|refused: the figure: expected one number, got "0.0878\n"
0.1 0.2|refused: the figure: expected one number, got "0.1 0.2"
 7|refused: the figure: expected one number, got " 7"
1.2.3|refused: the figure: expected one number, got "1.2.3"
1e|refused: the figure: expected one number, got "1e"
-|refused: the figure: expected one number, got "-"
nan|refused: the figure: expected one number, got "nan"
0x10|refused: the figure: expected one number, got "0x10"
NUMBERS

checks_passed
