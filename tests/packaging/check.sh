#!/usr/bin/env bash
# Checks the packages that tools/package.sh made, as their users meet them:
#
#   tests/packaging/check.sh [--install] [--rebuild] DEB ZIP
#
# The .deb: lintian finds no error or warning; its fields, its Depends (from
# dpkg-shlibdeps) and its files; the desktop entry and the icons it names; and
# the command, unpacked into a scratch root, started from an empty folder and
# from its data folder (the shipped pictures), from a folder with a Data/ of
# its own (its own colour picture, in the window) and from one whose Data/
# lacks a picture (the program's own refusal and status). The zip: its files, the imports of every
# program and DLL in it (each part of Windows or in the zip), and bumpmap.exe
# started under a fresh Wine from the unpacked folder, as a double click
# starts it, ended by closing its window. A started program must print the
# confirmation line, alone, and show the lit cube in its window, at the size
# cmake/facts.cmake gives it. With --install (as root) the .deb is also installed
# with apt, started from its desktop entry and as the command in the same
# folders, and purged again. With --rebuild both packages are made once
# more, by tools/package.sh in a clean clone of the commit, and must be the
# same bytes as DEB and ZIP; packaging/compare.sh names the files that
# differ. Needs an X display (it uses Xvfb when there is none).
#
# Environment: DISPLAY (used if it answers), TMPDIR (its scratch folder).
set -euo pipefail
. "$(dirname "$0")/../../tools/lib.sh" && answer_help "$0" "$@"
cd "$bumpmap_root"
# What the checks use (lintian, Xvfb, ImageMagick; Wine for the zip), if missing.
tools/install_packages.sh tools/packages/packaging.txt && tools/install_packages.sh tools/packages/windows.txt
root=$PWD
install=0 rebuild=0
while [ $# -gt 0 ]; do
    case $1 in
        --install) install=1; shift ;;
        --rebuild) rebuild=1; shift ;;
        *) break ;;
    esac
done
if [ $# -ne 2 ]; then
    echo "usage: tests/packaging/check.sh [--install] [--rebuild] DEB ZIP" >&2
    exit 2
fi
deb=$(realpath "$1") zip=$(realpath "$2")
use_display

# The version, the window, the line, the icon sizes and the pictures the
# packages are made with (cmake/facts.cmake).
read_facts "$root"
version=$BUMPMAP_VERSION title=$BUMPMAP_WINDOW_TITLE
colour=Data/$BUMPMAP_COLOUR_PICTURE normals=Data/$BUMPMAP_NORMAL_MAP
window_width=$BUMPMAP_WINDOW_WIDTH window_height=$BUMPMAP_WINDOW_HEIGHT
make_scratch packages

# Compares two texts; names the check, and shows the difference when they differ.
same() {
    local what=$1 expected=$2 actual=$3
    if [ "$expected" == "$actual" ]; then
        pass "$what"
    else
        fail "$what"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
    fi
}

# Waits for the window of a program that has ended to go, before the next
# run looks for its own.
window_gone() {
    wait_for_no_window "$title" || fail "the window of a program that has ended is still open"
}

# What a picture of the window shows (packaging/screenshot_checks.sh).
. packaging/screenshot_checks.sh
# judge WHAT PICTURE JUDGEMENT SHOWN: one check, that JUDGEMENT (one of
# screenshot_checks.sh's) finds PICTURE to show SHOWN, with what it measured.
judge() {
    local what=$1 measured
    if measured=$("$3" "$2"); then
        pass "$what shows $4 ($measured)"
    else
        fail "$what does not show $4 ($measured)"
    fi
}
check_lit_cube() { judge "$1" "$2" shows_lit_cube "the lit cube"; }
check_red_cube() { judge "$1" "$2" shows_red_cube "the cube in its own red picture"; }

# Checks a started program's window: its size and what it shows (CHECK:
# check_lit_cube, or check_red_cube).
check_window() {
    local what=$1 id=$2 width=$3 height=$4 check=$5
    local geometry
    geometry=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    same "$what's window is ${width}x$height" "${width}x$height" "$geometry"
    import -window "$id" "$scratch/shot.png"
    "$check" "$what" "$scratch/shot.png"
}

# Starts a command in a folder, checks its window, its line and that it
# writes nothing else, and ends it. CHECK_CUBE=check_red_cube for a folder
# with the red picture.
check_run() {
    local what=$1 folder=$2
    shift 2
    (cd "$folder" && exec "$@" </dev/null >"$scratch/out" 2>"$scratch/err") &
    local pid=$! id
    if id=$(wait_for_window "$title" "$pid"); then
        sleep 1  # a few frames
        check_window "$what" "$id" "$window_width" "$window_height" "${CHECK_CUBE:-check_lit_cube}"
    else
        fail "$what opened no window: $(cat "$scratch/err")"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    window_gone
    same "$what's line" "$BUMPMAP_CONFIRMATION_LINE" "$(cat "$scratch/out")"
    same "$what's standard error" "" "$(cat "$scratch/err")"
}

# The command started in every kind of folder: with no Data/ (the program
# runs in DATA, the data folder), in DATA itself, with a Data/ of its own (a
# plain red colour picture, which shows in the window), and with a Data/
# that lacks the normal map (the program's own refusal, from that folder,
# and its exit status once it has read a character).
check_command() {
    local what=$1 command=$2 data=$3
    local empty=$scratch/empty own=$scratch/own partial=$scratch/partial
    rm -rf "$empty" "$own" "$partial"
    mkdir -p "$empty" "$own/Data" "$partial/Data"
    check_run "$what, started in an empty folder" "$empty" "$command"
    [ -z "$(ls -A "$empty")" ] || fail "$what wrote into the empty folder: $(ls -A "$empty")"
    check_run "$what, started in $data" "$data" "$command"
    convert -size 64x64 xc:'rgb(255,0,0)' BMP3:"$own/$colour"
    cp "$data/$normals" "$own/Data/"
    CHECK_CUBE=check_red_cube check_run "$what, started in a folder with its own Data/" "$own" "$command"
    cp "$data/$colour" "$partial/Data/"
    local status=0 folder
    folder=$(cd "$partial" && pwd -P)  # as the program names it
    (cd "$partial" && exec "$command") <<<x >"$scratch/out" 2>"$scratch/err" || status=$?
    same "$what, in a folder whose Data/ lacks the normal map: the program's refusal and status" \
        "$(printf 'Problem with texture loading\n%s: not found in %s (the pictures are read from Data/ in the folder the program is started in)\nstatus 1' "$normals" "$folder")" \
        "$(cat "$scratch/out"; echo; cat "$scratch/err"; echo "status $status")"
}

check_deb() {
    echo "== $deb"
    local lint
    # lintian leaves its caches in TMPDIR: the scratch folder takes them.
    lint=$(TMPDIR=$scratch lintian "$deb" 2>&1 | grep -v '^running with root privileges' || true)
    if grep -q '^[EW]:' <<<"$lint"; then fail "lintian: $lint"; else pass "lintian: no error or warning"; fi

    same "its name and version" "bumpmap $version amd64" \
        "$(dpkg-deb -f "$deb" Package Version Architecture | cut -d' ' -f2 | paste -sd' ')"
    # dpkg-shlibdeps names a package for every library the program links, each
    # with the lowest version that has the symbols it uses.
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    same "Depends names the packages of the libraries it links" \
        "libc6 libgcc-s1 libgl1 libglu1-mesa|libglu1 libglut3.12 libstdc++6" \
        "$(sed 's/ *([^)]*)//g; s/ | /|/g; s/, / /g' <<<"$depends")"
    grep -q 'libglut3.12 (>= ' <<<"$depends" && pass "Depends gives versions" || fail "no versions: $depends"

    local size
    same "its files" "$({ cat <<'FILES'
/usr/bin/bumpmap
/usr/lib/bumpmap/bumpmap
/usr/share/applications/bumpmap.desktop
/usr/share/doc/bumpmap/changelog.gz
/usr/share/doc/bumpmap/copyright
/usr/share/man/man1/bumpmap.1.gz
FILES
        # One command a line: Debian's bash 5.2 joins "echo a; echo b" that
        # follows a here-document in $(...) into one echo.
        echo "/usr/share/bumpmap/$colour"
        echo "/usr/share/bumpmap/$normals"
        for size in $BUMPMAP_ICON_SIZES; do echo "/usr/share/icons/hicolor/${size}x$size/apps/bumpmap.png"; done
    } | sort)" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)"

    local unpacked=$scratch/root
    dpkg-deb -x "$deb" "$unpacked"
    cmp -s "$colour" "$unpacked/usr/share/bumpmap/$colour" &&
        cmp -s "$normals" "$unpacked/usr/share/bumpmap/$normals" &&
        pass "the pictures are the project's" || fail "the pictures differ from Data/"
    same "the copyright file holds the licence" "$(sed -n '5,$p' LICENSE)" \
        "$(sed -n '/^License: Expat/,$p' "$unpacked/usr/share/doc/bumpmap/copyright" | sed '1d; s/^ //; s/^\.$//')"
    zgrep -q '/usr/share/bumpmap/Data/' "$unpacked/usr/share/man/man1/bumpmap.1.gz" &&
        pass "the manual page says where the pictures are" || fail "the manual page does not name /usr/share/bumpmap/Data/"

    local entry=$unpacked/usr/share/applications/bumpmap.desktop
    desktop-file-validate "$entry" && pass "desktop-file-validate" || fail "desktop-file-validate"
    same "the desktop entry starts it in its data folder, with its icon" \
        "Exec=/usr/bin/bumpmap Path=/usr/share/bumpmap Icon=bumpmap" \
        "$(grep -E '^(Exec|Path|Icon)=' "$entry" | paste -sd' ')"
    for size in $BUMPMAP_ICON_SIZES; do
        same "the ${size}x$size icon" "${size}x$size" \
            "$(identify -format '%wx%h' "$unpacked/usr/share/icons/hicolor/${size}x$size/apps/bumpmap.png")"
    done

    same "/usr/bin/bumpmap is the launcher, and starts the program" "#!/bin/sh - exec" \
        "$(head -n1 "$unpacked/usr/bin/bumpmap") $(grep -o '^exec' "$unpacked/usr/bin/bumpmap")"
    check_command "the unpacked command" "$unpacked/usr/bin/bumpmap" "$unpacked/usr/share/bumpmap"
}

# Installed with apt as a user installs it, started from its desktop entry
# as a menu starts it (in its Path, with its Exec), then purged: the same
# packages are installed afterwards as before, and none of its files is left.
check_install() {
    echo "== apt-get install $deb"
    if dpkg-query -W -f='${Status}' bumpmap 2>/dev/null | grep -q 'install ok'; then
        fail "bumpmap is installed already: not touching it"
        return
    fi
    local packages_before
    packages_before=$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort)
    if apt-get install -y -q "$deb" >"$scratch/apt.log" 2>&1; then
        pass "apt-get install"
        local entry=/usr/share/applications/bumpmap.desktop command folder
        command=$(sed -n 's/^Exec=//p' "$entry")
        folder=$(sed -n 's/^Path=//p' "$entry")
        # shellcheck disable=SC2086 # Exec is a command line
        check_run "the installed program, from its desktop entry" "$folder" $command
        check_command "the installed command" /usr/bin/bumpmap /usr/share/bumpmap
    else
        fail "apt-get install: $(tail -n 5 "$scratch/apt.log")"
    fi
    apt-get purge -y -q bumpmap >>"$scratch/apt.log" 2>&1 || fail "apt-get purge: $(tail -n 5 "$scratch/apt.log")"
    same "the packages after the purge are those before" "$packages_before" \
        "$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sort)"
    local left="" icons="" size
    for size in $BUMPMAP_ICON_SIZES; do icons+=" /usr/share/icons/hicolor/${size}x$size/apps/bumpmap.png"; done
    # shellcheck disable=SC2086 # one word an icon
    for file in /usr/bin/bumpmap /usr/lib/bumpmap /usr/share/bumpmap /usr/share/doc/bumpmap /usr/share/man/man1/bumpmap.1.gz \
                /usr/share/applications/bumpmap.desktop $icons; do
        [ -e "$file" ] && left+=" $file"
    done
    [ -z "$left" ] && pass "the purge left none of its files" || fail "left after the purge:$left"
}

# The DLLs that are part of Windows itself. Anything else a program or DLL
# of the zip imports must lie in the zip beside it.
windows_dlls="advapi32.dll gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll"

check_zip() {
    echo "== $zip"
    local folder=bumpmap-$version-win64
    same "its files" "$(LC_ALL=C sort <<FILES
$folder/$colour
$folder/$normals
$folder/LICENSE.txt
$folder/README.txt
$folder/bumpmap.exe
$folder/libfreeglut.dll
$folder/licenses/freeglut.txt
$folder/licenses/gcc-runtime.txt
$folder/licenses/mingw-w64.txt
FILES
)" "$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort)"

    mkdir "$scratch/zip"
    (cd "$scratch/zip" && cmake -E tar xf "$zip")
    local unpacked=$scratch/zip/$folder
    local text
    for text in README.txt LICENSE.txt licenses/freeglut.txt licenses/gcc-runtime.txt licenses/mingw-w64.txt; do
        if [ -s "$unpacked/$text" ] && ! grep -q $'[^\r]$\|^$' "$unpacked/$text"; then
            pass "$text has CR LF line ends"
        else
            fail "$text is empty or has a line without CR LF"
        fi
    done

    local file name
    for file in "$unpacked"/*.exe "$unpacked"/*.dll; do
        for name in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^.*DLL Name: //p' | tr 'A-Z' 'a-z'); do
            if [[ " $windows_dlls " == *" $name "* ]] ||
                [ -n "$(find "$unpacked" -maxdepth 1 -iname "$name")" ]; then
                :
            else
                fail "${file##*/} imports $name, which is neither part of Windows nor in the zip"
            fi
        done
    done
    pass "every import is part of Windows or in the zip"

    # A double click starts it in its own folder. cmd waits for it and reports
    # the exit code Windows gives it (Wine's own status may differ under load).
    source tools/wine.sh
    start_wine
    printf '@bumpmap.exe\r\n@echo [ exit code %%errorlevel%% ]\r\n' >"$scratch/start.bat"
    local out=$scratch/zip-out
    (cd "$unpacked" && exec wine cmd /c "$(winepath -w "$scratch/start.bat")" </dev/null >"$out" 2>"$scratch/zip-err") &
    local pid=$! id
    if id=$(wait_for_window "$title" "$pid"); then
        sleep 2
        # Wine draws the window's frame itself: the X window holds it too.
        import -window "$id" "$scratch/shot.png"
        check_lit_cube "bumpmap.exe" "$scratch/shot.png"
        wine taskkill /im bumpmap.exe >/dev/null 2>&1  # closes its window, as a user does
    else
        fail "bumpmap.exe opened no window: $(cat "$scratch/zip-err")"
    fi
    local ended=0
    for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || { ended=1; break; }; sleep 0.2; done
    [ $ended -eq 1 ] || { fail "bumpmap.exe did not end when its window was closed"; kill "$pid"; }
    wait "$pid" 2>/dev/null || true
    window_gone
    # freeglut's two lines about its query of the screen, which fails under
    # Wine (docs/windows.md names them), and nothing of Wine's own.
    same "bumpmap.exe's standard error holds only freeglut's two lines" "" \
        "$(grep -v -e '^freeglut (.*): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect'$'\r''$' \
                   -e "^This is quite likely caused by a bad '-display' parameter"$'\r''$' "$scratch/zip-err")"
    same "bumpmap.exe's line, and status 0 once its window is closed" \
        "$(printf '%s\r\n[ exit code 0 ]\r' "$BUMPMAP_CONFIRMATION_LINE")" "$(cat "$out")"
}

# Both packages made again from the commit, in a clone of its own: the same
# bytes, or the files that differ named.
check_rebuild() {
    local commit clone=$scratch/clone package again
    commit=$(git rev-parse HEAD)
    echo "== both packages made once more, in a clean clone of ${commit:0:12}"
    git -c advice.detachedHead=false clone -q --no-local "$root" "$clone" &&
        git -C "$clone" -c advice.detachedHead=false checkout -q --detach "$commit"
    if ! (cd "$clone" && tools/package.sh </dev/null) >"$scratch/rebuild.log" 2>&1; then
        fail "the second build failed: $(tail -n 20 "$scratch/rebuild.log")"
        return
    fi
    for package in "$deb" "$zip"; do
        again=$clone/dist/${package##*/}
        if packaging/compare.sh "$package" "$again" >"$scratch/compare" 2>&1; then
            pass "${package##*/}: the same bytes from a second build"
        else
            fail "${package##*/} differs from a second build:"$'\n'"$(cat "$scratch/compare")"
        fi
    done
}

check_deb
[ $install -eq 0 ] || check_install
check_zip
[ $rebuild -eq 0 ] || check_rebuild
checks_passed
