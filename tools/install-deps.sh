#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need: those
# of tools/packages.txt, or of the list file named. Installs only what is
# missing; as another user than root it names what is missing and the
# command that root should run, and stops.
#
#   tools/install-deps.sh [--source PACKAGE] [LIST_FILE]
#
# --source PACKAGE: apt must also be able to fetch PACKAGE's source
# (apt-get source); without a deb-src entry, one is added for the archives
# that the binary packages come from.
#
# Packages are installed with what they recommend, as apt does by default:
# some of what the tools use only at run time is merely recommended by the
# package that uses it (Wine's OpenGL and parts of its X11 support, for one),
# so without recommends a fresh machine could build everything and still
# fail in a test; and a user who types the apt-get line below by hand gets
# the same set as this script.
set -euo pipefail
cd "$(dirname "$0")/.."
arguments=("$@")

source_package=
if [ "${1:-}" = --source ]; then
    source_package=$2
    shift 2
fi
mapfile -t wanted < "${1:-tools/packages.txt}"

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
need_sources=0
if [ -n "$source_package" ] &&
   ! apt-cache showsrc "$source_package" 2>/dev/null | grep -q "^Package: $source_package\$"; then
    need_sources=1
fi
[ ${#missing[@]} -eq 0 ] && [ $need_sources -eq 0 ] && exit 0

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
    [ ${#missing[@]} -eq 0 ] || echo "Missing Debian packages: ${missing[*]}" >&2
    if [ $need_sources -eq 1 ]; then
        echo "apt has no deb-src entry, which apt-get source $source_package needs" >&2
        ask_root "$PWD/tools/install-deps.sh ${arguments[*]}"
    else
        ask_root "apt-get update && apt-get install -y ${missing[*]}"
    fi
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ $need_sources -eq 1 ]; then
    # The same archives as the binary entries, for source packages.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            >/etc/apt/sources.list.d/bumpmap-deb-src.sources
    elif [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/bumpmap-deb-src.list
    fi
fi
echo "Installing: ${missing[*]:-nothing; updating the package lists}"
apt-get update
[ ${#missing[@]} -eq 0 ] || apt-get install -y "${missing[@]}"
