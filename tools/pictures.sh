#!/usr/bin/env bash
# Regenerates the pictures of the lighting's stages that the manual shows,
# docs/stages/{normal-map,cube-map,light-vectors,final}.png and turn.gif, and
# the program's icons that the packages ship, packaging/icons/bumpmap-SIZE.png.
# build/tools/stage_pictures/stage_pictures draws them with the program's own
# code (see tools/stage_pictures/stage_pictures.cpp); ImageMagick names the
# cube map's faces and puts the turn together as an animation. Runs under
# Xvfb when there is no display. The picture of the web page,
# docs/web-page.png, is tools/web.sh picture's (tools/web_picture.mjs).
# Installs what is missing (as root) and builds stage_pictures first.
#
#   tools/pictures.sh            takes no arguments
#
# Environment: DISPLAY (used if it answers), TMPDIR (its scratch folder).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@" && takes_no_arguments "$0" "$@"
cd "$bumpmap_root"
tools/install-deps.sh
configure_and_build default --target stage_pictures >/dev/null

make_scratch stages
use_display
build/tools/stage_pictures/stage_pictures "$scratch" </dev/null >/dev/null

out=docs/stages
mkdir -p "$out"
# No time stamps in the files, so a regeneration that changes nothing leaves
# them byte for byte the same.
still=(-define png:exclude-chunks=date,time)
cp "$scratch/normal-map.png" "$scratch/light-vectors.png" "$scratch/final.png" "$out/"

# Each face's name in the top left corner of its cell, in the cross laid out
# as tools/stage_pictures/stage_pictures.h says: +Y above +Z, then -X +Z +X
# -Z in a row, -Y below +Z.
cell=$(( $(identify -format '%w' "$scratch/cube-map.png") / 4 ))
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
    -stroke none "${labels[@]}" "${still[@]}" "$out/cube-map.png"

# A full turn in about five seconds, repeating; frames store only what
# changed from the one before.
convert -delay 7 -loop 0 "$scratch"/turn/*.png -layers Optimize "$out/turn.gif"

# The icons as the tool wrote them: they hold no time stamp.
mkdir -p packaging/icons
for icon in "$scratch"/icon-*.png; do
    cp "$icon" "packaging/icons/bumpmap-${icon##*/icon-}"
done

for f in "$out"/{normal-map.png,cube-map.png,light-vectors.png,final.png,turn.gif} packaging/icons/*.png; do
    printf '%s: %s, %s bytes\n' "$f" "$(identify -format '%wx%h' "$f[0]")" "$(stat -c %s "$f")"
done
