#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need: those
# of tools/packages.txt, or of the list file named. Installs only what is
# missing; as another user than root it names what is missing and the
# command that root should run, and stops.
#
#   tools/install-deps.sh [LIST_FILE]
#
# Packages are installed with what they recommend, as apt does by default:
# some of what the tools use only at run time is merely recommended by the
# package that uses it (Wine's OpenGL and parts of its X11 support, for one),
# so without recommends a fresh machine could build everything and still
# fail in a test; and a user who types the apt-get line below by hand gets
# the same set as this script.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < "${1:-tools/packages.txt}"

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
echo "Installing: ${missing[*]}"
apt-get update
apt-get install -y "${missing[@]}"
