#!/usr/bin/env bash
# Measures what the first run of each COMMAND costs a new user, one command
# after the other from the project's folder: what apt downloads for it, what
# it adds to the disk (the installed packages and the build, not apt's cache
# of what it downloaded) and how long it takes, of which how long apt spent
# downloading. Prints each command's own output as it runs, then a table in
# Markdown, one row a command. Meant for a freshly made Debian, where nothing
# is installed yet, as root: tools/debian_release.sh makes one, so the
# README's table of first runs comes from
#
#   tools/debian_release.sh bookworm tools/first_runs.sh tools/run.sh tools/test.sh tools/package.sh 'tools/web.sh build'
#
# and the same with trixie for Debian 13.
#
#   tools/first_runs.sh COMMAND...   each COMMAND one argument, run with bash -c
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
cd "$bumpmap_root"
if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND... (see --help)" >&2
    exit 2
fi

# Bytes in use on the root's file system, apt's cache of downloads aside.
disk_bytes() {
    du -sxB1 --exclude=/var/cache/apt/archives / 2>/dev/null | cut -f1
}
mb() {
    awk -v b="$1" 'BEGIN { printf "%d MB", b / 1e6 + 0.5 }'
}
# The bytes and seconds of apt's "Fetched 412 MB in 1min 5s (6,340 kB/s)"
# lines in the log FILE, added up: "BYTES SECONDS".
fetched() {
    awk '/^Fetched / {
            n = $2; gsub(/,/, "", n); u = $3
            bytes += n * (u == "kB" ? 1e3 : u == "MB" ? 1e6 : u == "GB" ? 1e9 : 1)
            t = $0; sub(/.* in /, "", t); sub(/ \(.*/, "", t)
            if (match(t, /[0-9]+h/)) seconds += 3600 * substr(t, RSTART, RLENGTH - 1)
            if (match(t, /[0-9]+min/)) seconds += 60 * substr(t, RSTART, RLENGTH - 3)
            if (match(t, /[0-9]+s/)) seconds += substr(t, RSTART, RLENGTH - 1)
         }
         END { printf "%d %d\n", bytes, seconds }' "$1"
}

make_scratch first-runs
echo "== $(. /etc/os-release && echo "$PRETTY_NAME"), $(nproc) cores; the clone's .git: $(du -sh .git | cut -f1)"
start_disk=$(disk_bytes)
rows=()
for command in "$@"; do
    echo "== $command"
    before=$(disk_bytes)
    start=$SECONDS
    status=0
    bash -c "$command" </dev/null 2>&1 | tee "$scratch/log" || status=$?
    seconds=$((SECONDS - start))
    read -r bytes apt_seconds < <(fetched "$scratch/log")
    added=$(($(disk_bytes) - before))
    [ "$status" -eq 0 ] || { echo "== $command failed ($status): its figures are not a first run's" >&2; exit 1; }
    rows+=("| \`$command\` | $(mb "$bytes") | +$(mb "$added") | $seconds s | $apt_seconds s |")
done

echo
echo "On $(. /etc/os-release && echo "$PRETTY_NAME") ($(cat /etc/debian_version)), $(date -u +%Y-%m-%d), $(nproc) cores;" \
     "$(mb "$start_disk") in use before:"
echo
echo "| first run of | download | disk | time | of which downloading |"
echo "|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
