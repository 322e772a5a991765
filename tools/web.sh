#!/usr/bin/env bash
# The program as a web page: compiled to WebAssembly with Debian's
# emscripten, run and tested in Debian's Chromium with software WebGL.
#
#   tools/web.sh build              installs what is missing (as root), builds the
#                                   page into build-web/ (CMake's tree: build-web-cmake/)
#   tools/web.sh test               builds, then runs the page's tests in headless Chromium
#   tools/web.sh serve [PORT]       builds, then serves build-web/ on 127.0.0.1 (port 8000)
#   tools/web.sh framerate [ROUNDS] the page's frame rate against an empty GLUT page
#   tools/web.sh picture            rewrites docs/web-page.png, the README's picture of the page
set -euo pipefail
cd "$(dirname "$0")/.."

# emscripten runs JavaScript tools of its own that need Debian's node
# modules; a node that is not Debian's does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# What building, serving and testing the page needs (tools/web-packages.txt:
# emscripten with its node, and Chromium for the tests), installed by the
# project's installer.
install_missing() { tools/install-deps.sh tools/web-packages.txt; }

build_page() {
    install_missing
    cmake --preset web >/dev/null
    cmake --build --preset web -j"$(nproc)"
    printf 'The page: %s (%s KiB)\n' "$PWD/build-web/index.html" "$(du -sk build-web | cut -f1)"
}

# The native program that holds the page's stills to the shading model
# (tests/web/), which needs the desktop build's packages.
prepare_tests() {
    tools/install-deps.sh
    cmake --preset default >/dev/null
    cmake --build --preset default -j"$(nproc)" --target page_stills_test >/dev/null
}

case "${1:-}" in
    build) build_page ;;
    test)
        build_page
        prepare_tests
        node tests/web/page_test.mjs </dev/null ;;
    serve)
        port=${2:-8000}
        build_page
        exec node tools/serve_page.mjs build-web "$port" ;;
    framerate)
        build_page
        cmake --build --preset web --target web_empty_loop >/dev/null
        node bench/web_framerate.mjs "${2:-5}" ;;
    picture)
        build_page
        node tools/web_picture.mjs docs/web-page.png ;;
    *)
        echo "usage: tools/web.sh build | test | serve [PORT] | framerate [ROUNDS] | picture" >&2
        exit 2 ;;
esac
