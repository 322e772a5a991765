#!/usr/bin/env bash
# Tells whether two builds of a package are the same bytes, and when they
# are not, which of its files differs and how:
#
#   packaging/compare.sh FIRST SECOND
#
# FIRST and SECOND are two .deb files or two .zip files. Exits 0 when they
# are the same bytes. Otherwise exits 1 and prints one line for each file of
# the package that differs, its content or its entry (mode, owner, size,
# date): "differs: PATH (content)", "differs: PATH (entry: ... against
# ...)", "only in FIRST: PATH"; a .deb's layers and control files count as
# files too. When every file agrees it names what else does: the order of
# the entries, or the archive's own bytes (compression, extra fields), from
# the first byte that differs. Exits 2 when it cannot compare them.
set -euo pipefail
. "$(dirname "$0")/../tools/lib.sh" && answer_help "$0" "$@"
if [ $# -ne 2 ]; then
    echo "usage: packaging/compare.sh FIRST SECOND (two .deb or two .zip files)" >&2
    exit 2
fi
first=$1 second=$2
for file in "$first" "$second"; do
    [ -f "$file" ] || { echo "packaging/compare.sh: $file is not a file" >&2; exit 2; }
done
cmp -s "$first" "$second" && exit 0
make_scratch compare

case $first in
    *.deb) kind=deb ;;
    *.zip) kind=zip ;;
    *) echo "packaging/compare.sh: $first is neither a .deb nor a .zip" >&2; exit 2 ;;
esac
[[ $second == *."$kind" ]] || { echo "packaging/compare.sh: $first and $second are not of one kind" >&2; exit 2; }

# as_entries COLUMN [PREFIX]: a listing's lines as entries: the name in
# field COLUMN (0 for the last), without a leading ./ and after PREFIX, a
# tab, then the other fields.
as_entries() {
    awk -v column="$1" -v prefix="${2:-}" '{
        c = column ? column : NF; name = $c; sub(/^\.\//, "", name); rest = ""
        for (i = 1; i <= NF; i++) if (i != c) rest = rest (rest == "" ? "" : " ") $i
        print prefix name "\t" rest }'
}

# entries PACKAGE: every entry of every layer, one a line, in the archive's
# order: its path, a tab, what its listing says of it (all but the name).
entries() {
    if [ $kind = deb ]; then
        # The ar members, then the control and the data archives' members,
        # named as unpack names them (control/md5sums, data/usr/bin/bumpmap).
        ar tv "$1" | as_entries 0
        dpkg-deb --ctrl-tarfile "$1" | tar -tv --full-time | as_entries 6 control/
        dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time | as_entries 6 data/
    else
        # zipinfo's long listing with whole times (-T), between its header
        # and its total.
        zipinfo -T -l "$1" | sed '1,2d; $d' | as_entries 9
    fi
}

# unpack PACKAGE FOLDER: every file of every layer into FOLDER.
unpack() {
    mkdir -p "$2"
    if [ $kind = deb ]; then
        # The layers themselves as files (debian-binary, control.tar.xz,
        # data.tar.xz), their control files in control/, their files in data/.
        (cd "$2" && ar x "$1" && mkdir control data &&
            dpkg-deb --ctrl-tarfile "$1" | tar -x -C control &&
            dpkg-deb --fsys-tarfile "$1" | tar -x -C data)
    else
        unzip -q "$1" -d "$2"
    fi
}

differences=0
say() { echo "$*"; differences=$((differences + 1)); }

entries "$first" >"$scratch/first.entries" && entries "$second" >"$scratch/second.entries" || {
    echo "packaging/compare.sh: cannot read the entries of $first or $second" >&2
    exit 2
}
unpack "$(realpath "$first")" "$scratch/first" && unpack "$(realpath "$second")" "$scratch/second" || {
    echo "packaging/compare.sh: cannot unpack $first or $second" >&2
    exit 2
}

# The files: those only in one, and those whose content differs.
while read -r line; do
    case $line in
        "Only in $scratch/first"*) say "only in $first: $(sed "s|^Only in $scratch/first/*||; s|: |/|; s|^/||" <<<"$line")" ;;
        "Only in $scratch/second"*) say "only in $second: $(sed "s|^Only in $scratch/second/*||; s|: |/|; s|^/||" <<<"$line")" ;;
        Files*) say "differs: $(sed "s|^Files $scratch/first/||; s| and .*||" <<<"$line") (content)" ;;
        *) say "differs: $line" ;;
    esac
done < <(diff -rq --no-dereference "$scratch/first" "$scratch/second" || true)

# The entries of the files that both have: what their listing says.
join -t $'\t' <(sort -t $'\t' -k1,1 "$scratch/first.entries") <(sort -t $'\t' -k1,1 "$scratch/second.entries") |
    awk -F '\t' '$2 != $3 { print $1 "\t" $2 "\t" $3 }' >"$scratch/entries.differ"
while IFS=$'\t' read -r name one other; do
    say "differs: $name (entry: $one, against $other)"
done <"$scratch/entries.differ"

if [ $differences -eq 0 ]; then
    if [ "$(cut -f1 "$scratch/first.entries")" != "$(cut -f1 "$scratch/second.entries")" ]; then
        say "differs: the order of the entries"
    else
        at=$(cmp "$first" "$second" | sed -n 's/.* differ: byte \([0-9]*\).*/from byte \1/p' || true)
        say "differs: the archive's own bytes, ${at:-in its length} (every file and entry agrees: its compression or extra fields)"
    fi
fi
exit 1
