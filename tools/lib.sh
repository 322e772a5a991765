# tools/lib.sh: what the project's scripts share. Each sources it first
# thing, before it changes folder, installs or builds anything:
#
#   . "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
#   . "$(dirname "$0")/../tools/lib.sh" && answer_help "$0" "$@"   (bench/, fuzz/, ...)
#
# answer_help SCRIPT [ARGUMENT...]: when the first ARGUMENT is exactly --help
# or -h, prints SCRIPT's usage and exits 0; otherwise does nothing, so every
# argument still goes where the script sends it. The usage is the script's
# leading comment block, the one place it is written: what the script does,
# its commands and its environment variables.
#
# Written for POSIX sh, so that sh scripts source it as bash ones do.
#
# Environment: none of its own.

# The comment lines at the top of SCRIPT, past the #! line, without their "#".
print_usage() {
    sed -n '1{/^#!/d;}; /^#/!q; s/^# \{0,1\}//; p' "$1"
}

answer_help() {
    case "${2:-}" in
        --help | -h) print_usage "$1"; exit 0 ;;
    esac
}

# Run rather than sourced (bash tells the two apart), it answers for itself.
if [ -n "${BASH_VERSION:-}" ] && [ "${BASH_SOURCE[0]}" = "$0" ]; then
    answer_help "$0" "$@"
    print_usage "$0" >&2
    exit 2
fi

# read_facts FOLDER: sets what cmake/facts.cmake writes once as shell
# variables: BUMPMAP_VERSION, BUMPMAP_WINDOW_TITLE, BUMPMAP_WINDOW_X and _Y,
# BUMPMAP_WINDOW_WIDTH and _HEIGHT, BUMPMAP_CONFIRMATION_LINE (ISO 8859-1
# bytes, no line end) and BUMPMAP_ICON_SIZES (separated by spaces). FOLDER is
# a configured build folder (the facts it was configured with, from its
# facts.sh) or the source tree (cmake/facts.cmake as it stands, read with
# cmake, for a script that has no build to ask).
read_facts() {
    if [ -f "$1/facts.sh" ]; then
        . "$1/facts.sh"
    elif [ -f "$1/cmake/facts_files.cmake" ]; then
        set -- "$(mktemp -d "${TMPDIR:-/tmp}/bumpmap-facts.XXXXXX")" "$1"
        cmake -DFACTS_DIR="$1" -P "$2/cmake/facts_files.cmake" >/dev/null && . "$1/facts.sh"
        set -- "$?" "$1"
        rm -rf "$2"
        return "$1"
    else
        echo "read_facts: $1 is neither a configured build folder nor the source tree" >&2
        return 1
    fi
}
