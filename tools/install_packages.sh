#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need: those
# of tools/packages/desktop.txt, or of the list file named (every list is in
# tools/packages/). Installs only what is missing; as another user than root
# it names what is missing and the command that root should run, and stops.
#
#   tools/install_packages.sh [LIST_FILE]
#
# Packages are installed with what they recommend, as apt does by default:
# some of what the tools use only at run time is merely recommended by the
# package that uses it (Wine's OpenGL and parts of its X11 support, for one),
# so without recommends a fresh machine could build everything and still
# fail in a test; and a user who types the apt-get line below by hand gets
# the same set as this script.
#
# Another apt or dpkg (unattended upgrades, on a freshly booted machine)
# may hold apt's locks: it then says so and waits for them, up to
# BUMPMAP_APT_LOCK_SECONDS (300 by default), and past that stops with what
# to do.
#
# Environment: BUMPMAP_APT_LOCK_SECONDS (above).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
cd "$bumpmap_root"

mapfile -t wanted < "${1:-tools/packages/desktop.txt}"

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# The command a user other than root hands to root. Not every system has
# sudo (a minimal Debian has not), so it is named only where it is there.
ask_root() {
    echo "Run this as root: $1" >&2
    echo "  from this account, for instance: su -c '$1'" >&2
    if command -v sudo >/dev/null 2>&1; then
        echo "  or, if you may use sudo: sudo sh -c '$1'" >&2
    fi
}

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    ask_root "apt-get update && apt-get install -y ${missing[*]}"
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# apt-get with its arguments, waiting while another apt or dpkg holds a lock.
# DPkg::Lock::Timeout makes apt itself wait for dpkg's lock; the lock of the
# package lists it does not wait for, so a refusal over a lock is tried
# again here until the time is up.
lock_seconds=${BUMPMAP_APT_LOCK_SECONDS:-300}
lock_deadline=$((SECONDS + lock_seconds))
apt_get() {
    local errors status said=0
    errors=$(mktemp "${TMPDIR:-/tmp}/bumpmap-apt.XXXXXX")
    while :; do
        status=0
        apt-get -o DPkg::Lock::Timeout=$((lock_deadline > SECONDS ? lock_deadline - SECONDS : 0)) \
            "$@" 2>"$errors" || status=$?
        if [ $status -eq 0 ] || ! grep -qE 'Could not get lock|Unable to (acquire|lock)' "$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return $status
        fi
        if [ $SECONDS -ge $lock_deadline ]; then
            cat "$errors" >&2
            rm -f "$errors"
            echo "apt's lock is still held after $lock_seconds seconds. Let the other apt or dpkg finish" \
                 "(ps -C apt,apt-get,dpkg,unattended-upgr shows it), then run this again;" \
                 "BUMPMAP_APT_LOCK_SECONDS=SECONDS waits longer." >&2
            return $status
        fi
        if [ $said -eq 0 ]; then
            echo "Another apt or dpkg holds apt's lock ($(grep -m1 -oE 'held by process [0-9]+( \([^)]*\))?' "$errors" ||
                  echo 'its holder unnamed')): waiting for it, up to $lock_seconds seconds" >&2
            said=1
        fi
        sleep 5
    done
}

echo "Installing: ${missing[*]}"
apt_get update
apt_get install -y "${missing[@]}"
