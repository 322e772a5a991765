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
