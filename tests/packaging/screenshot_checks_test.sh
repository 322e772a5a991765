#!/usr/bin/env bash
# The judgements of packaging/screenshot_checks.sh, which
# tests/packaging/check.sh passes on every started package, each shown to
# fail on the fault it is there for: the red-cube check on the cube in the
# shipped white picture, the lit-cube check on a black window; and both on real pictures of the
# program when ImageMagick prints a word before its figure (as the convert
# of ImageMagick 7 does for an -fx). The pictures are the program's own
# window, saved by tools/screenshot.sh (its own Xvfb), in the folder with
# the shipped Data/ and in one whose colour picture is plain red.
#
#   tests/packaging/screenshot_checks_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
root=${1:?the source folder} build=${2:?the build folder}
for tool in Xvfb xauth xwininfo convert import; do
    command -v "$tool" >/dev/null ||
        { echo "skipped: no $tool (tools/install_packages.sh installs it)"; exit 77; }
done
# As a script of the project's does; its scratch folder goes when it ends.
. "$root/tools/lib.sh"
. "$root/packaging/screenshot_checks.sh"
make_scratch screenshot-checks

# shot NAME FOLDER: the program's window, started in FOLDER, as NAME.png.
shot() {
    (cd "$2" && BUMPMAP_SECONDS=1 BUMPMAP_BUILD_DIR=$build \
        "$root/tools/screenshot.sh" "$scratch/$1.png" "$build/app/bumpmap" >"$scratch/$1.log" 2>&1) ||
        { cat "$scratch/$1.log"; echo "FAIL: no picture of the program in $2"; exit 1; }
}
read_facts "$build"  # the pictures' names, and the window's size for a black window
shot white "$root"
mkdir -p "$scratch/red/Data"
convert -size 64x64 xc:'rgb(255,0,0)' BMP3:"$scratch/red/Data/$BUMPMAP_COLOUR_PICTURE"
cp "$root/Data/$BUMPMAP_NORMAL_MAP" "$scratch/red/Data/"
shot red "$scratch/red"
convert -size "${BUMPMAP_WINDOW_WIDTH}x$BUMPMAP_WINDOW_HEIGHT" xc:black "$scratch/black.png"

# judgement picture -> what it must answer
while read -r judgement picture expected; do
    status=0
    measured=$("$judgement" "$scratch/$picture.png" 2>"$scratch/err") || status=$?
    answer=$([ $status -eq 0 ] && echo yes || echo no)
    [ "$answer" = "$expected" ] && [ ! -s "$scratch/err" ] && pass "$judgement on the $picture picture: $expected" ||
        fail "$judgement on the $picture picture: $answer ($measured; $(cat "$scratch/err")), not $expected"
done <<'CASES'
shows_lit_cube white yes
shows_lit_cube black no
shows_lit_cube red no
shows_red_cube red yes
shows_red_cube white no
shows_red_cube black no
CASES

# ImageMagick's own word before each figure: neither judgement passes, and
# each says which figure it could not read and what it got.
mkdir "$scratch/bin"
printf '#!/bin/sh\necho list\nexec %s "$@"\n' "$(command -v convert)" >"$scratch/bin/convert"
chmod +x "$scratch/bin/convert"
for case in "shows_lit_cube white the ground's share of the middle" "shows_red_cube red the share of the middle lit red"; do
    read -r judgement picture figure <<<"$case"
    if PATH="$scratch/bin:$PATH" "$judgement" "$scratch/$picture.png" >/dev/null 2>"$scratch/err"; then
        fail "$judgement passed on figures that come after a word"
    elif grep -qx "$figure: expected one number, got \"list\\\\n[0-9.e-]*\"" "$scratch/err"; then
        pass "$judgement after a word: refused, naming the figure"
    else
        fail "$judgement after a word: said \"$(cat "$scratch/err")\""
    fi
done

checks_passed
