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

# The scripts: every shell script in the folders that hold them, but for the
# packages npm installs beside the browser driver (tools/browser/).
mapfile -t scripts < <(cd "$root" && find tools bench fuzz packaging .ci -name node_modules -prune -o -type f \
    \( -name '*.sh' -o \( -perm -u+x -exec sh -c 'head -c2 "$1" | grep -q "#!"' _ {} \; \) \) -print | sort -u)

passed=0 failed=0
for script in "${scripts[@]}"; do
    for option in --help -h; do
        : >"$calls"
        status=0
        # From a folder of its own, with no display: a script must find its
        # way from its own path and touch nothing to answer.
        shell=bash
        head -n1 "$root/$script" | grep -q '^#! */bin/sh' && shell=sh
        (cd "$scratch/work" && env -u DISPLAY PATH="$scratch/bin:$PATH" \
            "$shell" "$root/$script" "$option" </dev/null >"$scratch/out" 2>"$scratch/err") || status=$?
        problems=()
        [ "$status" -eq 0 ] || problems+=("status $status")
        grep -q "${script##*/}" "$scratch/out" || problems+=("no usage naming ${script##*/} on standard output")
        [ ! -s "$scratch/err" ] || problems+=("standard error: $(head -c 300 "$scratch/err")")
        [ ! -s "$calls" ] || problems+=("called: $(paste -sd';' "$calls")")
        [ -z "$(ls -A "$scratch/work")" ] || problems+=("left files: $(ls -A "$scratch/work" | paste -sd' ')")
        rm -rf "${scratch:?}/work/"* "$scratch/work/".[!.]* 2>/dev/null
        if [ ${#problems[@]} -eq 0 ]; then
            passed=$((passed + 1))
        else
            echo "FAIL: $script $option: ${problems[*]}"
            failed=$((failed + 1))
        fi
    done
done
# Anywhere but first, --help is the program's: tools/run.sh goes on to
# install and build (and meets the stand-ins).
: >"$calls"
(cd "$scratch/work" && env -u DISPLAY PATH="$scratch/bin:$PATH" \
    bash "$root/tools/run.sh" -display :1 --help </dev/null >/dev/null 2>&1)
if [ -s "$calls" ]; then
    passed=$((passed + 1))
else
    echo "FAIL: tools/run.sh -display :1 --help took --help as its own"
    failed=$((failed + 1))
fi

echo "${#scripts[@]} scripts: ${scripts[*]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
