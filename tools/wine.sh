#!/usr/bin/env bash
# Sourced by the scripts that run Windows programs under Wine
# (tools/windows.sh, tests/packaging/check.sh), after tools/lib.sh: start_wine sets
# up a Wine of their own for the run, and removes it again when the script
# exits (lib.sh's at_exit).
#
#   . tools/wine.sh && start_wine    then run programs with wine
#
# Wine's own messages are off (WINEDEBUG=-all), whatever WINEDEBUG the caller
# has: with them come Debian's note that wine32 is missing (this Wine runs
# 64-bit programs alone) and errors of Wine's that are not the program's, and
# a program's standard error should hold its own lines only.
#
# Environment: BUMPMAP_WINEDEBUG (Wine's WINEDEBUG for this run, to see its
# messages when looking into Wine itself), TMPDIR (where the prefix is made).

# Run rather than sourced, it answers --help with the text above.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    . "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
    print_usage "$0" >&2
    exit 2
fi

# A Wine of our own for this run: a fresh prefix, no Mono or Gecko prompts,
# no crash dialogs, and Wine drawing the window frames itself so a program's
# windows look the same with any X server.
start_wine() {
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/bumpmap-wine.XXXXXX")
    export WINEPREFIX WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG="${BUMPMAP_WINEDEBUG:--all}"
    at_exit stop_wine
    echo "Making a fresh Wine prefix for this run (about 20 seconds)"
    # One server kept for the whole run, from the prefix's making on: each
    # program then starts in a fraction of a second instead of bringing a
    # server up and down. Wine's own background processes start with the
    # first program and stay as long as the server: they are started here,
    # with no stream of a test's, so that none keeps a test's output open
    # after it has ended.
    wineserver -p
    wineboot -i </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
    # Debian's Wine does not look in /usr/share/wine/fonts (fonts-wine) by
    # itself; from the prefix's own Fonts folder it takes them, Marlett among
    # them, which draws the glyphs of the window frames' buttons.
    ln -s /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    wine cmd /c exit </dev/null >/dev/null 2>&1
}

# The server, and with it every program of the prefix, ended; then the
# prefix and the server's own folder in TMPDIR (wine-XXXXXX, holding
# server-DEVICE-INODE of the prefix) removed.
stop_wine() {
    local server folder
    server=$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")") || true
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true  # gone, before its folder goes
    for folder in "${TMPDIR:-/tmp}"/wine-*/; do
        [ -d "$folder$server" ] || continue
        rm -rf "${folder:?}$server"
        rmdir "$folder" 2>/dev/null || true
    done
    rm -rf "$WINEPREFIX"
}
