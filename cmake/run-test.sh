#!/usr/bin/env bash
# Runs one test executable inside a private HOME and XDG folders that vanish afterwards.
set -u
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
