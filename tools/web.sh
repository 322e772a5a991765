#!/usr/bin/env bash
# The program as a web page: compiled to WebAssembly with Debian's
# emscripten, run and tested in Debian's Chromium and Firefox ESR with
# software WebGL.
#
#   tools/web.sh build              installs what is missing (as root), builds the
#                                   page into build-web/ (CMake's tree: build-web-cmake/)
#   tools/web.sh test [ENGINE]      builds, then runs the page server's tests, and the
#                                   browser driver's and the page's tests in headless
#                                   Chromium and Firefox, or in the one named
#                                   (chromium or firefox)
#   tools/web.sh serve [PORT]       builds, then serves build-web/ on 127.0.0.1 (port 8000)
#   tools/web.sh framerate [ROUNDS] [ENGINE]
#                                   the page's frame rate against an empty GLUT page,
#                                   in both browsers or the one named
#   tools/web.sh workshop [ROUNDS] [ENGINE]
#                                   the workshop's time from a change of depth to the frame that
#                                   shows it, against make_data's for the same picture
#                                   (bench/web_workshop.mjs), in both browsers or the one named
#   tools/web.sh picture            rewrites docs/web-page.png, the manual's picture of the page
#                                   (tools/web_picture.mjs)
#
# Environment: NODE_PATH (Debian's /usr/share/nodejs is put first), CHROMIUM
# (the browser, /usr/bin/chromium by default), DISPLAY (used by the tests and
# the frame rate if it answers, otherwise a private Xvfb), TMPDIR (the
# browser's profile).
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
cd "$bumpmap_root"

# emscripten runs JavaScript tools of its own that need Debian's node
# modules; a node that is not Debian's does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# What building, serving and testing the page needs (tools/packages/web.txt:
# emscripten with its node, and Chromium for the tests), installed by the
# project's installer.
install_missing() { tools/install_packages.sh tools/packages/web.txt; }

build_page() {
    install_missing
    configure_and_build web
    printf 'The page: %s (%s KiB)\n' "$PWD/build-web/index.html" "$(du -sk build-web | cut -f1)"
}

# The browser driver's puppeteer-core (and the tests' axe-core), exactly as
# tools/browser/package-lock.json pins them, from the npm registry (or npm's
# cache) with no install scripts and no browser download: the browsers are
# Debian's. They are installed again only when the lockfile has changed. npm is Debian's own package where there is
# no npm yet (Debian's nodejs, which emscripten brings, comes without it).
install_driver() {
    command -v npm >/dev/null 2>&1 || tools/install_packages.sh tools/packages/npm.txt
    local stamp=tools/browser/node_modules/.installed-lockfile
    cmp -s tools/browser/package-lock.json "$stamp" 2>/dev/null && return 0
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix tools/browser --ignore-scripts --no-audit --no-fund \
        --prefer-offline --loglevel=error </dev/null >/dev/null
    cp tools/browser/package-lock.json "$stamp"
}

# What the browsers need besides: the native programs that the page's
# tests hold it to (tests/web/): the one that holds its stills to the shading
# model, make_data, whose files the workshop's must be, and the desktop's own
# frame (tools/stage_pictures), which needs the desktop build's packages; and
# an X display, through which Firefox draws WebGL even headless.
prepare_tests() {
    install_driver
    tools/install_packages.sh
    configure_and_build default --target page_stills_test make_data stage_pictures >/dev/null
}

engines_named() {
    for engine in "$@"; do
        case "$engine" in
            chromium|firefox) ;;
            *) echo "tools/web.sh: no such browser: $engine (chromium or firefox)" >&2; exit 2 ;;
        esac
    done
}

case "${1:-}" in
    build) build_page ;;
    test)
        engines_named "${@:2}"
        build_page
        # The page server's own tests, which need node alone: here they run
        # wherever the page's tests do (ctest skips them on a machine with
        # no node, as CI's is when it runs tools/test.sh).
        node tests/tools/serve_page_test.mjs </dev/null
        prepare_tests
        use_display
        node tests/tools/browser/browser_test.mjs "${@:2}" </dev/null
        node tests/web/page_test.mjs "${@:2}" </dev/null
        node tests/web/explorer_test.mjs "${@:2}" </dev/null
        node tests/web/workshop_test.mjs "${@:2}" </dev/null
        node tests/web/lessons_test.mjs "${@:2}" </dev/null
        node tests/web/edges_test.mjs "${@:2}" </dev/null ;;
    serve)
        port=${2:-8000}
        build_page
        exec node tools/serve_page.mjs build-web "$port" ;;
    framerate)
        engines_named "${@:3}"
        build_page
        install_driver
        tools/install_packages.sh  # Xvfb
        build_preset web --target web_empty_loop_page >/dev/null
        use_display
        node bench/web_framerate.mjs "${2:-5}" "${@:3}" </dev/null ;;
    workshop)
        engines_named "${@:3}"
        build_page
        install_driver
        tools/install_packages.sh  # Xvfb, ImageMagick
        configure_and_build default --target make_data >/dev/null
        use_display
        node bench/web_workshop.mjs "${2:-5}" "${@:3}" </dev/null ;;
    picture)
        build_page
        install_driver
        node tools/web_picture.mjs docs/web-page.png ;;
    *)
        echo "usage: tools/web.sh build | test [chromium|firefox] | serve [PORT] | framerate [ROUNDS] [chromium|firefox] | workshop [ROUNDS] [chromium|firefox] | picture" >&2
        exit 2 ;;
esac
