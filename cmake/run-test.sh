#!/usr/bin/env bash
# Runs one test executable inside a private HOME and XDG folders that vanish afterwards, and,
# where the machine allows it, inside a network namespace of its own with nothing but a loopback
# interface: tests run in parallel and each binds simulators on 127.0.0.1, some on the fixed port
# of a companion program's endpoint, and the program uses a companion that already answers on its
# endpoint. Without a namespace of its own a test could talk to another test's simulator.
# TESSALINE_TEST_NETNS tells the test which it got: "private" or "shared".
set -u
if [ -z "${TESSALINE_TEST_NETNS:-}" ]; then
    if [ "${TESSALINE_TEST_SHARED_NETWORK:-0}" != 1 ] &&
        unshare --net -- ip link set lo up >/dev/null 2>&1; then
        export TESSALINE_TEST_NETNS=private
        exec unshare --net -- "$0" "$@"
    fi
    export TESSALINE_TEST_NETNS=shared
    echo "run-test: no network namespace of its own (unshare --net needs root or user" \
        "namespaces, and ip from iproute2); this test shares the machine's loopback" >&2
elif [ "$TESSALINE_TEST_NETNS" = private ] && [ "${TESSALINE_TEST_NETNS_UP:-0}" != 1 ]; then
    ip link set lo up || exit 1
    export TESSALINE_TEST_NETNS_UP=1
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaline-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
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
"$@"
