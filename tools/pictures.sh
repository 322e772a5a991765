#!/usr/bin/env bash
# Regenerates the pictures of the lighting's stages that the manual shows,
# docs/stages/{normal-map,cube-map,light-vectors,final,without-cube-map}.png and turn.gif, and
# the program's icons that the packages ship, packaging/icons/bumpmap-SIZE.png.
# build/tools/stage_pictures/stage_pictures draws them with the program's own
# code (see tools/stage_pictures/stage_pictures.cpp); ImageMagick names the
# cube map's faces and puts the turn together as an animation. A picture
# that shows what the one in the tree shows leaves that one as it is, bytes
# and all, on every release (what counts as the same is written at
# same_picture below). Runs under Xvfb when there is no display. The
# picture of the web page, docs/web-page.png, is tools/web.sh picture's
# (tools/web_picture.mjs).
# Installs what is missing (as root) and builds stage_pictures first.
#
#   tools/pictures.sh            regenerates them
#   tools/pictures.sh --check    regenerates them in a scratch folder only,
#                                changing nothing, and fails naming every
#                                picture in the tree that shows something
#                                else than the code draws now (for CI)
#
# Environment: DISPLAY (used if it answers), TMPDIR (its scratch folder).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
check=0
case "$*" in
    "") ;;
    --check) check=1 ;;
    *) echo "$0: unknown argument $(quoted "$*"): it takes --check alone (see --help)" >&2; exit 2 ;;
esac
cd "$bumpmap_root"
tools/install_packages.sh
configure_and_build default --target stage_pictures >/dev/null

make_scratch stages
use_display
build/tools/stage_pictures/stage_pictures "$scratch" </dev/null >/dev/null

# Everything is made in the scratch folder first, and put in its place by
# place_picture (below) only when it shows something else.
made=$scratch/made
mkdir -p "$made"
# No time stamps in the files, so a regeneration that changes nothing leaves
# them byte for byte the same.
still=(-define png:exclude-chunks=date,time)

# Each face's name in the top left corner of its cell, in the cross laid out
# as tools/stage_pictures/stage_pictures.h says: +Y above +Z, then -X +Z +X
# -Z in a row, -Y below +Z.
width=$(read_number "the cube map's width" "$(identify -format '%w' "$scratch/cube-map.png")")
cell=$((width / 4))
labels=()
while read -r name column row; do
    labels+=(-annotate "+$((column * cell + 6))+$((row * cell + 4))" "$name")
done <<'CELLS'
+X 2 1
-X 0 1
+Y 1 0
-Y 1 2
+Z 1 1
-Z 3 1
CELLS
convert "$scratch/cube-map.png" -font DejaVu-Sans-Bold -pointsize 18 -gravity NorthWest \
    -fill white -stroke black -strokewidth 3 "${labels[@]}" \
    -stroke none "${labels[@]}" "${still[@]}" "$made/cube-map.png"

# A full turn in about five seconds, repeating; frames store only what
# changed from the one before.
convert -delay 7 -loop 0 "$scratch"/turn/*.png -layers Optimize "$made/turn.gif"

# figure WHAT FIRST SECOND METRIC: how far apart two pictures are by
# ImageMagick's METRIC (AE: the pixels that differ; RMSE, PAE: the root mean
# square and the largest difference of a channel, of full scale).
figure() {
    read_number "$1" "$(convert "$2" "$3" -metric "$4" -compare -format '%[distortion]' info:)"
}

# same_picture NEW OLD: true when OLD shows what NEW shows. ImageMagick
# writes the same pixels in other bytes from one release to another (Debian
# 12's 6.9 and 13's 7.1 do, for the labelled cube map), so a PNG is the same
# when its pixels are. An animated GIF holds at most 256 colours, and which
# ones is ImageMagick's own choice, made differently by each release (6.9
# picks 64 for the turn's first frame, 7.1 256: every pixel within 0.055 of
# full scale of the other's, 0.014 root mean square). One step of the turn
# moves the picture 0.11 RMS. So the turn is the same when it has as many
# frames with the same delays and size, and each frame (as shown, with the
# ones before it) lies within 0.03 RMS and 0.1 at any pixel of NEW's.
same_picture() {
    local new=$1 old=$2
    [ -f "$old" ] || return 1
    cmp -s "$new" "$old" && return 0
    case $new in
        *.png) [ "$(figure "the pixels that differ in $old" "$new" "$old" AE)" = 0 ] ;;
        *.gif)
            local frames=$scratch/frames i rmse largest
            [ "$(identify -format '%T %W %H\n' "$new")" = "$(identify -format '%T %W %H\n' "$old")" ] || return 1
            rm -rf "$frames" && mkdir -p "$frames"
            convert "$new" -coalesce "$frames/new-%03d.png" && convert "$old" -coalesce "$frames/old-%03d.png" || return 1
            for i in "$frames"/new-*.png; do
                rmse=$(figure "the distance of a frame of $old" "$i" "${i/new-/old-}" RMSE) &&
                    largest=$(figure "the largest difference in a frame of $old" "$i" "${i/new-/old-}" PAE) || return 1
                awk -v r="$rmse" -v p="$largest" 'BEGIN { exit !(r <= 0.03 && p <= 0.1) }' || return 1
            done
            ;;
        *) return 1 ;;
    esac
}

# place_picture NEW DESTINATION: NEW replaces DESTINATION, unless that shows
# the same already (then a regeneration leaves the tree as it was); with
# --check, nothing is replaced and a DESTINATION that differs is counted.
differing=0
place_picture() {
    local how="unchanged"
    if same_picture "$1" "$2"; then
        :
    elif [ $check -eq 1 ]; then
        echo "$2: shows something else than the code draws now (tools/pictures.sh makes it anew)" >&2
        differing=$((differing + 1))
        return
    else
        mkdir -p "$(dirname "$2")"
        cp "$1" "$2"
        how="made anew"
    fi
    printf '%s: %s, %s bytes, %s\n' "$2" "$(identify -format '%wx%h' "$2[0]")" "$(stat -c %s "$2")" "$how"
}

for picture in normal-map.png light-vectors.png final.png without-cube-map.png; do
    place_picture "$scratch/$picture" "docs/stages/$picture"
done
place_picture "$made/cube-map.png" docs/stages/cube-map.png
place_picture "$made/turn.gif" docs/stages/turn.gif
# The icons as the tool wrote them: they hold no time stamp.
for icon in "$scratch"/icon-*.png; do
    place_picture "$icon" "packaging/icons/bumpmap-${icon##*/icon-}"
done
if [ $differing -ne 0 ]; then
    echo "$differing pictures in the tree differ from what the code draws" >&2
    exit 1
fi
