#!/usr/bin/env bash
# packaging/compare.sh, which tells two builds of a package apart, on small
# packages made as tools/package.sh and debhelper make the real ones, each
# with one planted difference: it must name exactly the files that differ
# (or the order, or the archive's own bytes when every file agrees), and
# find nothing between two builds of the same files.
#
#   tests/packaging/compare_test.sh SOURCE_DIR
set -uo pipefail
root=${1:?the source folder}
for tool in zip unzip zipinfo dpkg-deb ar; do
    command -v "$tool" >/dev/null ||
        { echo "skipped: no $tool (tools/install_packages.sh tools/packages/packaging.txt installs it)"; exit 77; }
done
# As a script of the project's does; its scratch folder goes when it ends.
. "$root/tools/lib.sh"
make_scratch compare-test
epoch=1700000000

# A zip as tools/package.sh makes one, from the folder pkg/ under FOLDER:
# entries dated from the epoch, without extra fields, in the order of
# their names (ORDER=-r for the reverse), into NAME.zip.
make_zip() {
    local folder=$1 name=$2
    (cd "$folder" && find pkg -type f | LC_ALL=C sort ${ORDER:-} >files &&
        xargs -d '\n' touch -d "@${DATE:-$epoch}" <files &&
        TZ=UTC zip ${ZIP_FIELDS:--X} -D -q "$scratch/$name.zip" -@ <files)
}
# A .deb as dpkg-deb makes one, from the tree under FOLDER, into NAME.deb.
make_deb() {
    SOURCE_DATE_EPOCH=${DATE:-$epoch} dpkg-deb --root-owner-group -Zxz --build "$1" "$scratch/$2.deb" >/dev/null
}
# A tree: a program, a text and one in a folder; and a package's control file.
tree() {
    rm -rf "$1" && mkdir -p "$1/pkg/sub" "$1/DEBIAN" "$1/usr/share/demo"
    printf 'MZ\0\0program' >"$1/pkg/program.exe"
    printf 'read me\r\n' >"$1/pkg/README.txt"
    printf 'a licence\r\n' >"$1/pkg/sub/licence.txt"
    printf 'Package: demo\nVersion: 1.0\nArchitecture: all\nMaintainer: A <a@example.org>\nDescription: demo\n' >"$1/DEBIAN/control"
    printf 'the same\n' >"$1/usr/share/demo/data"
}

# names FILE: what compare.sh's lines name, one a line, sorted.
names() {
    sed -n 's/^differs: the order of the entries$/(order)/p
            s/^differs: the archive.s own bytes.*/(bytes)/p
            /^differs: the /d
            s/^differs: \([^ ]*\) (.*/\1/p
            s/^only in [^:]*: //p' "$1" | LC_ALL=C sort -u | paste -sd' '
}

# check WHAT KIND EXPECTED: compares scratch's first.KIND and second.KIND;
# EXPECTED is what must be named ("" for the same bytes, status 0).
check() {
    local what=$1 kind=$2 expected=$3 status=0
    bash "$root/packaging/compare.sh" "$scratch/first.$kind" "$scratch/second.$kind" >"$scratch/out" 2>&1 || status=$?
    local want=1
    [ -n "$expected" ] || want=0
    if [ $status -ne $want ] || [ "$(names "$scratch/out")" != "$expected" ]; then
        fail "$what: status $status, named \"$(names "$scratch/out")\", not \"$expected\"; it said:"
        sed 's/^/    /' "$scratch/out"
    else
        pass "$what"
    fi
}

# zip: two builds of the same files, then one planted difference each.
tree "$scratch/a"
make_zip "$scratch/a" first
tree "$scratch/b"
make_zip "$scratch/b" second
check "zip, the same files built twice" zip ""

tree "$scratch/b" && printf 'a licencE\r\n' >"$scratch/b/pkg/sub/licence.txt"
make_zip "$scratch/b" second && check "zip, a file's content" zip "pkg/sub/licence.txt"

tree "$scratch/b" && rm -f "$scratch/second.zip" && make_zip "$scratch/b" second
touch -d "@$((epoch + 3600))" "$scratch/b/pkg/README.txt"
rm -f "$scratch/second.zip" && (cd "$scratch/b" && TZ=UTC zip -X -D -q "$scratch/second.zip" -@ <files)
check "zip, one entry's date" zip "pkg/README.txt"

tree "$scratch/b" && rm -f "$scratch/second.zip" && ORDER=-r make_zip "$scratch/b" second
check "zip, the entries in another order" zip "(order)"

tree "$scratch/b" && printf 'new\r\n' >"$scratch/b/pkg/sub/new.txt"
rm -f "$scratch/second.zip" && make_zip "$scratch/b" second && check "zip, a file only in one" zip "pkg/sub/new.txt"

tree "$scratch/b" && rm -f "$scratch/second.zip" && ZIP_FIELDS=" " make_zip "$scratch/b" second
check "zip, the builder's ids and times in extra fields" zip "pkg/README.txt pkg/program.exe pkg/sub/licence.txt"

tree "$scratch/b" && rm -f "$scratch/second.zip" && make_zip "$scratch/b" second
echo "a comment" | zip -q -z "$scratch/second.zip"
check "zip, every file and entry the same but the archive's comment" zip "(bytes)"

# .deb: the same, in its layers.
tree "$scratch/a" && rm -rf "$scratch/a/pkg" && make_deb "$scratch/a" first
tree "$scratch/b" && rm -rf "$scratch/b/pkg" && make_deb "$scratch/b" second
check ".deb, the same files built twice" deb ""

printf 'the samE\n' >"$scratch/b/usr/share/demo/data" && make_deb "$scratch/b" second
check ".deb, a file's content" deb "data.tar.xz data/usr/share/demo/data"

tree "$scratch/b" && rm -rf "$scratch/b/pkg" && sed -i 's/^Version: 1.0$/Version: 1.1/' "$scratch/b/DEBIAN/control"
make_deb "$scratch/b" second && check ".deb, a control field" deb "control.tar.xz control/control"

tree "$scratch/b" && rm -rf "$scratch/b/pkg" && chmod 600 "$scratch/b/usr/share/demo/data"
make_deb "$scratch/b" second && check ".deb, a file's mode" deb "data.tar.xz data/usr/share/demo/data"

# Not two packages of one kind: refused, status 2.
status=0
bash "$root/packaging/compare.sh" "$scratch/first.deb" "$scratch/first.zip" >/dev/null 2>&1 || status=$?
[ $status -eq 2 ] && pass "a .deb against a .zip: refused" || fail "a .deb against a .zip: status $status, not 2"

checks_passed
