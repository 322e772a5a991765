# Sourced by the scripts that run Windows programs under Wine
# (tools/windows.sh, packaging/check.sh): start_wine sets up a Wine of their
# own for the run, and removes it again when the script exits.

# A Wine of our own for this run: a fresh prefix, no Mono or Gecko prompts,
# no crash dialogs, and Wine drawing the window frames itself so a program's
# windows look the same with any X server.
start_wine() {
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/bumpmap-wine.XXXXXX")
    export WINEPREFIX WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG="${WINEDEBUG:--all}"
    trap 'stop_wine' EXIT
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
    # One server kept for the whole run: each program then starts in a
    # fraction of a second instead of bringing a server up and down. Wine's
    # own background processes start with the first program and stay as long
    # as the server: they are started here, with no stream of a test's, so
    # that none keeps a test's output open after it has ended.
    wineserver -p
    wine cmd /c exit </dev/null >/dev/null 2>&1
}

stop_wine() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
