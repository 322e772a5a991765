#!/usr/bin/env bash
# Every script of the project answers --help and -h with its usage and status
# 0, and does nothing else: the tools that install, configure, build or run
# anything are stand-ins on the PATH that fail, and say so, if called. The
# scripts are found by listing the folders, so a new one without --help
# fails here.
#
#   tests/tools/script_help_test.sh SOURCE_DIR
set -uo pipefail
root=${1:?the source folder}
. "$root/tools/lib.sh"  # the tally of checks
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bumpmap-help.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/bin" "$scratch/work"
calls=$scratch/calls
for tool in apt apt-get apt-cache dpkg dpkg-query dpkg-buildpackage dpkg-deb cmake ctest cpack make ninja \
            cc gcc g++ c++ clang clang++ xvfb-run Xvfb xauth xdpyinfo wine wine64 wineboot wineserver node emcc \
            valgrind lintian sudo su chromium convert import; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 97\n' "$tool" "$calls" >"$scratch/bin/$tool"
    chmod +x "$scratch/bin/$tool"
done

# The scripts: every shell script in the folders that hold them, and the
# packages' checks (the one test suite that is a command of its own), but
# for the packages npm installs beside the browser driver (tools/browser/).
mapfile -t scripts < <(cd "$root" && find tools bench fuzz .ci tests/packaging/check.sh -name node_modules -prune -o -type f \
    \( -name '*.sh' -o \( -perm -u+x -exec sh -c 'head -c2 "$1" | grep -q "#!"' _ {} \; \) \) -print | sort -u)

# run SHELL SCRIPT [ARGUMENT...]: the script from a folder of its own, with no
# display and the stand-ins first on the PATH: a script must find its way
# from its own path. Sets status; its output is in out and err.
run() {
    local shell=$1 script=$2
    shift 2
    : >"$calls"
    status=0
    (cd "$scratch/work" && env -u DISPLAY PATH="$scratch/bin:$PATH" \
        "$shell" "$root/$script" "$@" </dev/null >"$scratch/out" 2>"$scratch/err") || status=$?
    problems=()
}
# verdict WHAT: to the problems found, adds what every such run must hold to
# (no tool called, no file left), and counts WHAT as passed or failed
# (tools/lib.sh's tally).
verdict() {
    [ ! -s "$calls" ] || problems+=("called: $(paste -sd';' "$calls" | head -c 300)")
    [ -z "$(ls -A "$scratch/work")" ] || problems+=("left files: $(ls -A "$scratch/work" | paste -sd' ')")
    rm -rf "${scratch:?}/work/"* "$scratch/work/".[!.]* 2>/dev/null
    if [ ${#problems[@]} -eq 0 ]; then
        pass "$1"
    else
        fail "$1: ${problems[*]}"
    fi
}

for script in "${scripts[@]}"; do
    shell=bash
    head -n1 "$root/$script" | grep -q '^#! */bin/sh' && shell=sh
    for option in --help -h; do
        run "$shell" "$script" "$option"
        [ "$status" -eq 0 ] || problems+=("status $status")
        grep -q "${script##*/}" "$scratch/out" || problems+=("no usage naming ${script##*/} on standard output")
        [ ! -s "$scratch/err" ] || problems+=("standard error: $(head -c 300 "$scratch/err")")
        verdict "$script $option"
    done
done
# Anywhere but first, --help is the program's: tools/run.sh goes on to
# install and build (and meets the stand-ins, which is what is wanted here).
run bash tools/run.sh -display :1 --help
[ -s "$calls" ] || problems+=("took --help as its own")
: >"$calls"
verdict "tools/run.sh -display :1 --help"

# An argument that a script does not take is refused before it does
# anything: one line on standard error, status 2. The scripts whose usage
# says that they take no arguments; tools/test.sh, which takes --verbose
# and the names of test presets alone; tools/pictures.sh, --check alone.
refused=()
for script in "${scripts[@]}"; do
    sed -n '1{/^#!/d;}; /^#/!q; p' "$root/$script" | grep -q 'takes no arguments' && refused+=("$script extra")
done
refused+=("tools/test.sh extra" "tools/test.sh --verbose extra" "tools/test.sh --verbos"
         "tools/pictures.sh extra" "tools/pictures.sh --check extra")
for line in "${refused[@]}"; do
    read -r script arguments <<<"$line"
    # shellcheck disable=SC2086 # the arguments are words
    run bash "$script" $arguments
    [ "$status" -eq 2 ] || problems+=("status $status, not 2")
    [ ! -s "$scratch/out" ] || problems+=("standard output: $(head -c 300 "$scratch/out")")
    [ "$(wc -l <"$scratch/err")" -eq 1 ] || problems+=("$(wc -l <"$scratch/err") lines on standard error, not 1")
    verdict "$line"
done

echo "${#scripts[@]} scripts: ${scripts[*]}"
echo "refused arguments: ${refused[*]}"
checks_passed
