# packaging/screenshot_checks.sh: what a picture of the program's window
# must show, judged by ImageMagick; for tests/packaging/check.sh, and for its
# test, which plants the faults each judgement must catch
# (tests/packaging/screenshot_checks_test.sh). Sourced after tools/lib.sh:
#
#   . packaging/screenshot_checks.sh
#   shows_lit_cube PICTURE   the lit cube on its grey ground
#   shows_red_cube PICTURE   the cube lit through a plain red colour picture
#
# Each looks at the middle 400x300 of PICTURE, where the cube is (a frame
# that Wine draws around the window does not reach it), prints what it
# measured on one line, and returns 0 when the picture shows what it
# should; 1 when it does not, or when a figure cannot be read, with the
# reason on standard error. Every figure goes through read_number: a
# figure that comes with anything else fails the judgement. ImageMagick's
# -fx is not used: the convert of ImageMagick 7 prints "list" and a line end
# of its own for each.

# Run rather than sourced (bash tells the two apart), it answers for itself.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    . "$(dirname "$0")/../tools/lib.sh" && answer_help "$0" "$@"
    print_usage "$0" >&2
    exit 2
fi

# middle_figure WHAT PICTURE OPERATION...: the one figure ImageMagick prints
# for the middle of PICTURE after the OPERATIONs (the last a -format).
middle_figure() {
    local what=$1 picture=$2 text
    shift 2
    text=$(convert "$picture" -gravity center -crop 400x300+0+0 +repage "$@" info:) || {
        echo "$what: ImageMagick could not measure $picture" >&2
        return 1
    }
    read_number "$what" "$text"
}

# The lit cube on its grey ground: in the middle of the frame, grey (the
# DOT3 term is the same in red, green and blue), light where a face or
# bevel turns to the light and dark where it turns away, and about as much
# of it as of the ground.
shows_lit_cube() {
    local ground saturation darkest lightest grey='rgb(128,128,128)'
    ground=$(middle_figure "the ground's share of the middle" "$1" \
                 -fill black +opaque "$grey" -fill white -opaque "$grey" -format '%[fx:mean]') &&
        saturation=$(middle_figure "the most saturated pixel" "$1" \
                         -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]') &&
        darkest=$(middle_figure "the darkest grey" "$1" -colorspace gray -format '%[fx:minima]') &&
        lightest=$(middle_figure "the lightest grey" "$1" -colorspace gray -format '%[fx:maxima]') ||
        { echo "not measured"; return 1; }
    echo "ground $ground of the middle, saturation up to $saturation, grey from $darkest to $lightest"
    awk -v g="$ground" -v s="$saturation" -v lo="$darkest" -v hi="$lightest" \
        'BEGIN { exit !(g > 0.2 && g < 0.9 && s < 0.02 && lo < 0.2 && hi > 0.8) }'
}

# The cube lit through a colour picture of plain red: red where the light
# falls (red over a half, green and blue under 0.05), on enough of the
# middle. The shipped white picture gives no red pixel at all. Each channel
# is thresholded apart, and the three masks' minimum is the pixels where
# all three hold.
shows_red_cube() {
    local red
    red=$(middle_figure "the share of the middle lit red" "$1" -alpha off -colorspace sRGB -separate \
              \( -clone 0 -threshold 50% \) \( -clone 1 -negate -threshold 95% \) \
              \( -clone 2 -negate -threshold 95% \) -delete 0-2 -evaluate-sequence min \
              -format '%[fx:mean]') ||
        { echo "not measured"; return 1; }
    echo "$red of the middle lit red"
    awk -v red="$red" 'BEGIN { exit !(red > 0.05) }'
}
