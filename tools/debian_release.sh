#!/usr/bin/env bash
# Runs a command on a fresh Debian machine of the release named: makes a
# minimal chroot of it (debootstrap --variant=minbase, from the mirror that
# this machine's own apt sources name, with git added as a new user would),
# clones the current commit into it with a plain git clone and runs the
# command there from the clone, as root, with no display and no input. The
# chroot and everything mounted in it are removed when the command ends,
# however it ends; the exit status is the command's. Needs root (it installs
# debootstrap if missing) and a few GB of free disk under /var/tmp.
#
#   tools/debian_release.sh [--cache DIR] [--copy FILE]... [--host-folder DIR] RELEASE COMMAND...
#
# For instance: tools/debian_release.sh trixie tools/test.sh
#
# --cache DIR: keep the downloaded .deb files in DIR between runs (the
# chroot's own /var/cache/apt/archives is DIR/RELEASE), so that a second run
# downloads only what has changed. Without it each run downloads everything.
# Runs that share a cache take turns.
# --copy FILE: copy FILE into the chroot's /root/extra/ before the command
# runs (a package built elsewhere to install there, for one); repeatable.
# --host-folder DIR: this machine's folder DIR itself seen in the chroot as
# /root/host, read-only, with what is put into it while the command runs (a
# package that a run here makes meanwhile).
#
# Environment: BUMPMAP_BMP_SUITE, when set, names a folder that is copied in
# as well and set for the command to the copy's path; NODE_EXTRA_CA_CERTS,
# when set, names the certificates this machine trusts beyond the usual
# ones, which are copied in and set for the command too.
set -euo pipefail
. "$(dirname "$0")/lib.sh" && answer_help "$0" "$@"
repo=$bumpmap_root

cache=
copies=()
host_folder=
while [ $# -gt 0 ]; do
    case $1 in
        --cache) cache=$(mkdir -p "$2" && cd "$2" && pwd); shift 2 ;;
        --copy) copies+=("$(realpath "$2")"); shift 2 ;;
        --host-folder) host_folder=$(cd "$2" && pwd); shift 2 ;;
        --) shift; break ;;
        -*) echo "unknown option: $1 (see $0 --help)" >&2; exit 2 ;;
        *) break ;;
    esac
done
if [ $# -lt 2 ]; then
    echo "usage: $0 [--cache DIR] [--copy FILE]... [--host-folder DIR] RELEASE COMMAND... (see --help)" >&2
    exit 2
fi
release=$1
shift
if [ "$(id -u)" -ne 0 ]; then
    echo "$0 needs root: debootstrap, chroot and mount do" >&2
    exit 1
fi
"$repo/tools/install_packages.sh" "$repo/tools/packages/debian_release.txt"  # debootstrap, Debian's keys

# The archives this machine's own apt sources name.
mirror=$("$repo/tools/debian_mirror.sh")
security=$("$repo/tools/debian_mirror.sh" --security || true)

root=$(mktemp -d "/var/tmp/bumpmap-$release.XXXXXX")
chmod 755 "$root"  # the root folder of a system: apt's own user must get in
# Removes the chroot. Its mounts live in a mount namespace of their own that
# ends with the command, so nothing is mounted here by now; should anything
# be (a namespace that could not be made), it is unmounted first and never
# deleted through.
clean_up() {
    local status=$?
    trap - EXIT INT TERM HUP
    local m
    mounted() { findmnt -rn -o TARGET | awk -v r="$root" '$0 == r || index($0, r "/") == 1' | sort -r; }
    for m in $(mounted); do
        umount -l "$m" 2>/dev/null || true
    done
    if [ -n "$(mounted)" ]; then
        echo "$root: still mounted, left in place" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    rm -f "$root.debootstrap.log"
    exit "$status"
}
trap clean_up EXIT
# The long steps run in the background, waited for: a signal to this script
# then ends the step at once (rather than once it is over) and cleans up.
# The command in the chroot is ended with SIGKILL: it runs as the first
# process of its own pid namespace, which no other signal ends, and its end
# takes every other process there with it.
step_pid= step_signal=TERM
interrupted() {
    trap '' INT TERM HUP
    if [ -n "$step_pid" ]; then
        kill -"$step_signal" "$step_pid" 2>/dev/null || true
        wait "$step_pid" 2>/dev/null || true
    fi
    exit "$1"
}
trap 'interrupted 130' INT
trap 'interrupted 143' TERM
trap 'interrupted 129' HUP
# run_step COMMAND...: runs it so, with no input; its status is the step's.
run_step() {
    "$@" </dev/null &
    step_pid=$!
    local status=0
    wait "$step_pid" || status=$?
    step_pid=
    return "$status"
}

echo "== making a fresh Debian $release in $root from $mirror"
bootstrap_cache=()
if [ -n "$cache" ]; then
    mkdir -p "$cache/$release"
    bootstrap_cache=(--cache-dir="$cache/$release")
    # One run at a time per cache: apt in the chroot would find the other
    # run's lock on it and stop.
    exec 9>"$cache/$release.lock"
    flock -n 9 || { echo "waiting for the other run that uses $cache/$release"; flock 9; }
fi
run_step debootstrap --variant=minbase --include=git "${bootstrap_cache[@]}" \
    --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
    "$release" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
    tail -n 30 "$root.debootstrap.log" >&2
    exit 1
}

# The apt sources of a freshly installed machine of the release.
rm -f "$root/etc/apt/sources.list"
{
    printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$mirror" "$release" "$release"
    if [ -n "$security" ]; then
        printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$security" "$release"
    fi
} >"$root/etc/apt/sources.list.d/debian.sources"
# A chroot has no init system: services that packages start are not started.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
[ -z "$cache" ] || rm -f "$root/etc/apt/apt.conf.d/docker-clean"

# The commit, cloned as a user would clone it.
commit=$(git -C "$repo" rev-parse HEAD)
git clone -q --no-local "$repo" "$root/root/bumpmap"
git -C "$root/root/bumpmap" -c advice.detachedHead=false checkout -q --detach "$commit"
if [ ${#copies[@]} -gt 0 ]; then
    mkdir -p "$root/root/extra"
    cp -a "${copies[@]}" "$root/root/extra/"
fi
# The certificates this machine trusts beyond the usual ones (a proxy's, say)
# are its own settings, like its mirror: a download over TLS inside (npm's)
# needs them too.
extra_ca=
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$NODE_EXTRA_CA_CERTS" ]; then
    cp "$NODE_EXTRA_CA_CERTS" "$root/etc/bumpmap-host-ca.pem"
    extra_ca=/etc/bumpmap-host-ca.pem
fi
suite=
if [ -n "${BUMPMAP_BMP_SUITE:-}" ]; then
    # Beside the clone, where CI has it beside the repository.
    mkdir -p "$root/root/shared"
    cp -a "$BUMPMAP_BMP_SUITE" "$root/root/shared/bmpsuite"
    suite=/root/shared/bmpsuite
fi

echo "== running in Debian $release ($(. "$root/etc/os-release" && echo "$PRETTY_NAME"), commit ${commit:0:12}): $*"
# A pid namespace of its own: whatever the command leaves running ends with
# it. A mount namespace of its own: the mounts go with it too.
status=0
step_signal=KILL
run_step unshare --mount --propagation private --pid --fork --kill-child \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin ROOT="$root" CACHE="$cache" RELEASE="$release" SUITE="$suite" EXTRA_CA="$extra_ca" \
        HOST_FOLDER="$host_folder" \
    bash -euc '
        # The root of the chroot a mount of its own, as the root of a
        # system is: a command there may then make mount namespaces of
        # its own (this script, for one). This block is one quoted word:
        # no single quotes in it.
        mount --bind "$ROOT" "$ROOT"
        mount -t proc proc "$ROOT/proc"
        mount --rbind /sys "$ROOT/sys"
        mount --make-rslave "$ROOT/sys"
        mount --bind /dev "$ROOT/dev"
        mount --bind /dev/pts "$ROOT/dev/pts"
        mount -t tmpfs -o mode=1777 shm "$ROOT/dev/shm"
        [ -z "$CACHE" ] || mount --bind "$CACHE/$RELEASE" "$ROOT/var/cache/apt/archives"
        if [ -n "$HOST_FOLDER" ]; then
            mkdir -p "$ROOT/root/host"
            mount --bind "$HOST_FOLDER" "$ROOT/root/host"
            mount -o remount,bind,ro "$ROOT/root/host"
        fi
        exec chroot "$ROOT" env -i HOME=/root USER=root LOGNAME=root TERM=dumb LANG=C.UTF-8 \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            ${SUITE:+BUMPMAP_BMP_SUITE=$SUITE} ${EXTRA_CA:+NODE_EXTRA_CA_CERTS=$EXTRA_CA} \
            bash -c "cd /root/bumpmap && exec \"\$@\"" bash "$@"
    ' bash "$@" || status=$?
exit "$status"
