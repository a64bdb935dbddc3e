#!/usr/bin/env bash
# Runs one test executable inside a private HOME and XDG folders that vanish afterwards, and,
# where the machine allows it, inside a network namespace of its own with nothing but a loopback
# interface: tests run in parallel and each binds simulators on 127.0.0.1, some on the fixed port
# of a companion program's endpoint, and the program uses a companion that already answers on its
# endpoint. Without a namespace of its own a test could talk to another test's simulator.
# TESSALINE_TEST_NETNS tells the test which it got: "private" or "shared".
#
# A namespace needs root, or user namespaces for an ordinary user (then the test runs as root of
# a user namespace of its own, which is the invoking user outside it), and ip from iproute2.
# Without one, the test takes the shared loopback's lock (flock on TESSALINE_TEST_LOCK_FILE,
# /tmp/tessaline-test-loopback.lock by default) for as long as it runs, so that no two tests on
# the machine's loopback run side by side, whatever started them.
#
# With the network namespace the test gets a mount namespace of its own: it may mount (a small
# file system that runs full) also as an ordinary user, and what it mounts is nobody else's and
# goes with it. Its private folders lie on a file system of its own there too (a tmpfs on
# TESSALINE_TEST_SCRATCH_ROOT, /tmp/tessaline-test-scratch by default, which stays an empty
# folder outside).
#
# The private folders go when the runner ends, also when CTest kills it on a time-out (SIGKILL,
# which runs no trap of the runner's) and whatever namespace it had: a process of its own, outside
# the runner's process tree that CTest kills, removes them once the runner has ended.
#
# The runner writes "run-test: the test starts" to standard error when the test has all it waits
# for (the shared loopback's lock among it): CTest counts the test's time limit from that line
# (TIMEOUT_AFTER_MATCH), so that the wait for the lock is not spent from it. Lines of the runner's
# own may come before it.
#
# The simulators and programs a test starts end with it: the runner is the subreaper of the
# test's processes (programs whose parent ended are handed to it, not to init), so that CTest's
# kill of the test's process tree on a time-out reaches them too, and whatever the test leaves
# running when it ends is killed.
#
#   run-test.sh [LAUNCHER ...] TEST [ARGUMENTS ...]
#   run-test.sh --can-isolate      exit status 0 when this user gets a namespace here
set -u

# unshare's options that give this user a network and a mount namespace with its loopback up, or
# nothing.
namespace_options()
{
    local options
    for options in "--net --mount" "--user --map-root-user --net --mount"; do
        # shellcheck disable=SC2086
        if unshare $options -- ip link set lo up >/dev/null 2>&1; then
            echo "$options"
            return 0
        fi
    done
    return 1
}

# Removes a private folder of the runner's. What the test mounted in it and left there (it ended
# before it could unmount) is unmounted first: rm stops at a mount point. findmnt writes a space
# or other unusual character in a path as \x and its code.
remove_folder()
{
    local target
    while IFS= read -r target; do
        printf -v target '%b' "$target"
        case "$target" in "$1"/*) umount -l "$target" 2>/dev/null ;; esac
    done < <(findmnt -rn -o TARGET 2>/dev/null)
    rm -rf "$1"
}

# The folders the runner names on standard input, one a line, removed once the input closes: when
# the runner has ended, however it ended. It outlives the runner, so signals that end the runner
# (the terminal's interrupt) do not end it first.
remove_folders_after_runner()
{
    trap '' INT QUIT TERM HUP
    cd / || return
    local folder folders=()
    while IFS= read -r folder; do
        folders+=("$folder")
    done
    for folder in "${folders[@]}"; do
        remove_folder "$folder"
    done
}

if [ "${1:-}" = --can-isolate ]; then
    namespace_options >/dev/null
    exit
fi

if [ "${TESSALINE_TEST_REAPER:-}" != "$$" ]; then
    # The remover of the private folders reads what the runner writes to descriptor 8. It is the
    # child of a child that has ended before the runner becomes a subreaper, so that it is handed
    # to init, not to the runner, and CTest's kill of the runner's process tree spares it. It
    # keeps standard error, so that who reads the runner's to its end has waited for the removal
    # too.
    exec 8> >(remove_folders_after_runner >/dev/null 0<&0 &)
    wait $!
    # The subreaper setting stays with this process through the exec of unshare and of the
    # runner.
    export TESSALINE_TEST_REAPER=$$
    if [ -x /usr/bin/python3 ]; then
        exec /usr/bin/python3 -c '
import ctypes, os, sys
PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
os.execv(sys.argv[1], sys.argv[1:])' "$0" "$@"
    fi
    echo "run-test: no /usr/bin/python3 to make the runner the subreaper of the test's" \
        "programs; a program whose parent ended outlives a test killed on a time-out" >&2
fi

if [ -z "${TESSALINE_TEST_NETNS:-}" ]; then
    if [ "${TESSALINE_TEST_SHARED_NETWORK:-0}" != 1 ] && options=$(namespace_options); then
        export TESSALINE_TEST_NETNS=private
        TESSALINE_TEST_OUTER_MOUNTS=$(readlink /proc/self/ns/mnt)
        export TESSALINE_TEST_OUTER_MOUNTS
        # shellcheck disable=SC2086
        exec unshare $options -- "$0" "$@"
    fi
    export TESSALINE_TEST_NETNS=shared
    if [ "${TESSALINE_TEST_SHARED_NETWORK:-0}" != 1 ]; then
        echo "run-test: no network namespace of its own (unshare --net needs root or user" \
            "namespaces, and ip from iproute2); this test shares the machine's loopback" >&2
    fi
elif [ "$TESSALINE_TEST_NETNS" = private ] && [ "${TESSALINE_TEST_NETNS_UP:-0}" != 1 ]; then
    ip link set lo up || exit 1
    export TESSALINE_TEST_NETNS_UP=1
    # The private folders on a file system of this namespace. A runner started inside a test that
    # has one (in a namespace of its own or not) puts its folders there too: a file system mounted
    # over it here would hide the folders of the test that started it.
    scratch_root=${TESSALINE_TEST_SCRATCH_ROOT:-/tmp/tessaline-test-scratch}
    [ -e "$scratch_root" ] || (umask 0 && mkdir -m 1777 "$scratch_root") 2>/dev/null
    if [ -d "$scratch_root" ] && [ ! -L "$scratch_root" ] \
        && [ "$(readlink /proc/self/ns/mnt)" != "${TESSALINE_TEST_OUTER_MOUNTS:-}" ]; then
        if mountpoint -q "$scratch_root" \
            || mount -t tmpfs -o mode=1777,nosuid,nodev tessaline-test "$scratch_root"; then
            export TESSALINE_TEST_SCRATCH="$scratch_root"
        fi
    fi
fi

# On the shared loopback, one test at a time. A runner started by a test that holds the lock
# (a second test process of its own) does not wait for its parent.
if [ "$TESSALINE_TEST_NETNS" = shared ] && [ -z "${TESSALINE_TEST_LOOPBACK_LOCKED:-}" ]; then
    lock=${TESSALINE_TEST_LOCK_FILE:-/tmp/tessaline-test-loopback.lock}
    # Created open to every user: the file of another user is opened, never created again (a
    # sticky /tmp refuses to create over another user's file).
    [ -e "$lock" ] || (umask 0 && : >>"$lock") 2>/dev/null
    if ! exec 9<"$lock"; then
        echo "run-test: cannot open the shared loopback's lock $lock" >&2
        exit 1
    fi
    flock 9 || exit 1
    export TESSALINE_TEST_LOOPBACK_LOCKED=1 TESSALINE_TEST_LOCK_FILE="$lock"
fi

scratch=$(mktemp -d "${TESSALINE_TEST_SCRATCH:-${TMPDIR:-/tmp}}/tessaline-test.XXXXXX") || exit 1
# Removed here when the runner ends by itself, and by the remover when it is killed. A remover that
# is gone takes only its own subshell with it on the closed pipe.
(echo "$scratch" >&8) 2>/dev/null
trap 'remove_folder "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
# A profile that keeps its app data in the system-wide folder (tarsken) would otherwise share one
# projects.db under /usr/local/share between all tests and runs. Tests of the system location
# unset the variable and name their own folders.
export OV_DEV_FORCE_APPDATA_LOCATION=user
export XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
export TMPDIR="$scratch/tmp"
mkdir -p "$HOME/Desktop" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
cd "$scratch" || exit 1

# The processes whose parent is this runner, zombies left out: the test's programs that lost
# their parent come here.
children=()
list_children()
{
    children=()
    local stat line rest
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        # After the name in parentheses, which may hold anything: state, parent, ...
        rest=${line##*) }
        [ "${rest%% *}" != Z ] || continue
        rest=${rest#* }
        [ "${rest%% *}" = "$$" ] && children+=("${stat//[^0-9]/}")
    done
}

# Until the process has ended (a zombie or gone); its children are this runner's by then.
await_end()
{
    local line
    for _ in $(seq 200); do
        read -r line 2>/dev/null <"/proc/$1/stat" || return 0
        line=${line##*) }
        [ "${line%% *}" = Z ] && return 0
        sleep 0.05
    done
}

# CTest's time limit of the test counts from here.
echo "run-test: the test starts" >&2
# The lock stays with the runner: a program the test leaves behind must not hold it. Nor the
# remover's pipe, whose end tells the remover that the runner has ended.
"$@" 8>&- 9<&-
status=$?

# Whatever the test left running. Killing a process hands its children to this runner, so the
# list is taken again until it is empty.
for _ in $(seq 100); do
    list_children
    [ ${#children[@]} -gt 0 ] || break
    for pid in "${children[@]}"; do
        echo "run-test: ending what the test left running: $pid" \
            "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
    done
    kill -KILL "${children[@]}" 2>/dev/null
    for pid in "${children[@]}"; do
        await_end "$pid"
    done
done
exit "$status"
