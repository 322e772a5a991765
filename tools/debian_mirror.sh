#!/usr/bin/env bash
# Prints the Debian archive that this machine's apt sources name (the first
# URI of Debian's main suites in /etc/apt/sources.list.d/*.sources, else in
# sources.list), for the scripts that fetch from Debian outside apt.
#
#   tools/debian_mirror.sh             the archive, e.g. http://MIRROR/debian
#   tools/debian_mirror.sh --security  the security archive, if one is named
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
want=main
case "${1:-}" in
    --security) want=security ;;
    "") ;;
    *) echo "usage: tools/debian_mirror.sh [--security]" >&2; exit 2 ;;
esac

# The URIs of the entries, deb822 files first, in order; comments left out.
uris() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; break } }' "$f"
    done
    return 0
}
if [ "$want" = security ]; then
    uri=$(uris | grep -m1 -E '^https?://.*security' || true)
else
    uri=$(uris | grep -v security | grep -m1 -E '^https?://' || true)
fi
if [ -z "$uri" ]; then
    [ "$want" = security ] && exit 1
    echo "no Debian archive (http or https) named in /etc/apt/sources.list.d/*.sources or /etc/apt/sources.list" >&2
    exit 1
fi
echo "${uri%/}"
