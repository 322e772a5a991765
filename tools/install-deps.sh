#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need
# (tools/packages.txt, or the list file named as the argument). Installs only
# what is missing; as another user than root it names what is missing and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < "${1:-tools/packages.txt}"
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${missing[@]}"
