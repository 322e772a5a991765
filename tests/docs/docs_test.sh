#!/usr/bin/env bash
# The README and the manual (docs/*.md) as a reader follows them: every
# relative link and picture leads to a file of the tree, every anchor to a
# heading of the file it names, no link needs a server that runs only now
# and then (127.0.0.1, localhost), every path of the tree named in code
# (`tools/lib.sh`, `tests/bmp/`) is there, and every command shown in a shell
# block that is one of the project's scripts exists and is executable, and
# each of its flags, and the command word that follows it, is in its --help.
# Commands of the system (apt-get, git, cmake) and what a build or a run
# makes (build/..., node_modules) are not looked for. First the same check on a small tree with
# one fault of each kind, which must find each of them, and nothing else.
#
#   tests/docs/docs_test.sh SOURCE_DIR
set -uo pipefail
root=${1:?the source folder}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bumpmap-docs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# What a Markdown file holds, outside code and code spans, one record a line:
#   link LINE TARGET        a link's or a picture's target ([..](T), src=, href=)
#   heading ANCHOR          a heading's anchor, as the hosting sites make it
#   command LINE TEXT       a line of a ```sh block, its comment left out
#   path LINE WORD          the first word of a code span that looks like a
#                           path (no spaces, globs, braces or placeholders'
#                           ellipses), its trailing punctuation left out
extract() {
    awk '
        function anchor(text,    a) {
            a = tolower(text)
            gsub(/[^a-z0-9 _-]/, "", a)
            gsub(/ /, "-", a)
            if (a in seen) { seen[a]++; a = a "-" seen[a] } else seen[a] = 0
            return a
        }
        /^[[:space:]]*```/ {
            if (fence) { fence = 0; shell = 0 }
            else { fence = 1; shell = ($0 ~ /```(sh|bash|shell)[[:space:]]*$/) }
            next
        }
        fence {
            if (shell) {
                line = $0
                sub(/(^|[[:space:]])#.*/, "", line)
                if (line ~ /[^[:space:]]/) print "command", NR, line
            }
            next
        }
        /^#+ / { h = $0; sub(/^#+ +/, "", h); gsub(/`/, "", h); print "heading", anchor(h) }
        {
            line = $0
            while (match(line, /`[^`]+`/)) {
                w = substr(line, RSTART + 1, RLENGTH - 2)
                line = substr(line, RSTART + RLENGTH)
                sub(/[[:space:]].*/, "", w)
                sub(/[:,.;)]+$/, "", w)
                if (w ~ /\// && w ~ /^[A-Za-z.][A-Za-z0-9._\/-]*$/) print "path", NR, w
            }
            line = $0
            gsub(/`[^`]*`/, "", line)
            while (match(line, /\]\([^) ]+/)) {
                print "link", NR, substr(line, RSTART + 2, RLENGTH - 2)
                line = substr(line, RSTART + RLENGTH)
            }
            line = $0
            gsub(/`[^`]*`/, "", line)
            while (match(line, /(src|href)="[^"]+"/)) {
                t = substr(line, RSTART, RLENGTH); sub(/^[a-z]+="/, "", t); sub(/"$/, "", t)
                print "link", NR, t
                line = substr(line, RSTART + RLENGTH)
            }
        }' "$1"
}

# check TREE: one line for each fault of the README and docs/*.md in TREE.
check() {
    local tree=$1 file target path fragment kind line rest words word script help commands i
    declare -A anchors helps
    for file in "$tree"/README.md "$tree"/docs/*.md; do
        [ -f "$file" ] || continue
        anchors[$(realpath "$file")]=" $(extract "$file" | awk '$1 == "heading" { printf "%s ", $2 }')"
    done
    for file in "$tree"/README.md "$tree"/docs/*.md; do
        [ -f "$file" ] || continue
        local name=${file#"$tree"/}
        while read -r kind line rest; do
            case $kind in
            link)
                target=$rest
                case $target in
                    *://127.0.0.1* | *://localhost*)
                        echo "$name:$line: $target needs a server that is not always there"; continue ;;
                    [a-z]*:*) continue ;;
                esac
                path=${target%%#*}
                fragment=
                [ "$path" = "$target" ] || fragment=${target#*#}
                if [ -z "$path" ]; then path=$file; else path=$(dirname "$file")/$path; fi
                path=$(realpath -m "$path")
                if [ ! -e "$path" ]; then
                    echo "$name:$line: $target: no such file"
                elif [ -n "$fragment" ]; then
                    [ -n "${anchors[$path]:-}" ] || anchors[$path]=" $(extract "$path" | awk '$1 == "heading" { printf "%s ", $2 }')"
                    case ${anchors[$path]} in
                        *" $fragment "*) ;;
                        *) echo "$name:$line: $target: no heading for #$fragment" ;;
                    esac
                fi ;;
            path)
                # A path into one of the tree's own folders, from the top.
                case $rest in build*/* | dist/* | */node_modules*) continue ;; esac
                [ -d "$tree/${rest%%/*}" ] || continue
                [ -e "$tree/$rest" ] || echo "$name:$line: $rest: no such file in the tree" ;;
            command)
                # Each command of the line: split at ;, &&, || and |.
                while IFS= read -r part; do
                    read -ra words <<<"$part"
                    i=0
                    while [ $i -lt ${#words[@]} ] && [[ ${words[$i]} == [A-Za-z_]*=* ]]; do i=$((i + 1)); done
                    script=${words[$i]:-}
                    case $script in
                        */*) ;;
                        *) continue ;;
                    esac
                    case $script in /* | build*/* | dist/* | ./* | ../*) continue ;; esac
                    if [ ! -f "$tree/$script" ] || [ ! -x "$tree/$script" ]; then
                        echo "$name:$line: $script: no such script"
                        continue
                    fi
                    if [ -z "${helps[$script]+set}" ]; then
                        helps[$script]=$(cd "$scratch" && env -u DISPLAY "$tree/$script" --help </dev/null 2>&1)
                    fi
                    help=${helps[$script]}
                    # A script with commands of its own shows them in its
                    # usage lines, right after its name.
                    commands=0
                    grep -qE "^[[:space:]]+${script//./\\.} [a-z]" <<<"$help" && commands=1
                    for ((i = i + 1; i < ${#words[@]}; i++)); do
                        word=${words[$i]}
                        case $word in
                            -*) word=${word%%=*} ;;
                            [a-z]*) [ $commands -eq 1 ] && [ "${words[$((i - 1))]}" = "$script" ] || continue ;;
                            *) continue ;;
                        esac
                        grep -qwF -- "$word" <<<"$help" || echo "$name:$line: $script $word: not in $script --help"
                    done
                done < <(sed 's/&&\|||\|[;|]/\n/g' <<<"$rest")
                ;;
            esac
        done < <(extract "$file")
    done
}

# The small tree: a script, a manual page and a README with a fault of
# each kind, each on a line of its own, and sound lines besides.
mkdir -p "$scratch/tree/docs" "$scratch/tree/tools"
printf '#!/bin/sh\necho "  tools/go.sh [--fast] run|stop"\necho "  tools/go.sh stop"\n' >"$scratch/tree/tools/go.sh"
chmod +x "$scratch/tree/tools/go.sh"
printf '# A topic\n\n## Its part\n' >"$scratch/tree/docs/topic.md"
cat >"$scratch/tree/README.md" <<'EOF'
# The project

## Set-up

[sound](docs/topic.md#its-part) and [here](#set-up) and <img src="docs/topic.md">
[gone](docs/gone.md)
[no heading](docs/topic.md#no-part)
<a href="http://127.0.0.1:8000/"><img src="docs/topic.md"></a>
`[in code](docs/not-looked-at.md)` [outside](https://example.org/)
`tools/go.sh --fast`, `docs/topic.md:` and `build/made` and `PREFIX/bin` are there; `tools/gone.sh` is not

```sh
tools/go.sh --fast run     # a comment: tools/none.sh
X=1 tools/go.sh stop && tools/none.sh
tools/go.sh --slow run | tools/go.sh fly
build/program --anything; apt-get install -y git
```
EOF
expected="README.md:6: docs/gone.md: no such file
README.md:7: docs/topic.md#no-part: no heading for #no-part
README.md:8: http://127.0.0.1:8000/ needs a server that is not always there
README.md:10: tools/gone.sh: no such file in the tree
README.md:14: tools/none.sh: no such script
README.md:15: tools/go.sh --slow: not in tools/go.sh --help
README.md:15: tools/go.sh fly: not in tools/go.sh --help"
found=$(check "$scratch/tree")
if [ "$found" != "$expected" ]; then
    echo "FAIL: the check on a small tree found"
    echo "$found"
    echo "and not, as it should have,"
    echo "$expected"
    exit 1
fi

found=$(check "$root")
if [ -n "$found" ]; then
    echo "$found"
    echo "FAIL: $(wc -l <<<"$found") faults in README.md and docs/*.md"
    exit 1
fi
echo "README.md and $(ls "$root"/docs/*.md 2>/dev/null | wc -l) files of docs/: every link, anchor, path and command found"
