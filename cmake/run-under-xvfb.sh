#!/usr/bin/env bash
# Runs a command against a private Xvfb server with two X screens (640x480 and 800x600), for
# tests that need a real X11 display:  run-under-xvfb.sh <command> [arguments...]
# XVFB_SCREEN=<width>x<height>x<depth> gives the server one screen of that size instead.
# The server picks a free display number itself (-displayfd), so runs in parallel never meet.
set -u
fifo=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
mkfifo "$fifo" || exit 1
if [ -n "${XVFB_SCREEN:-}" ]; then
    screens=(-screen 0 "$XVFB_SCREEN")
else
    screens=(-screen 0 640x480x24 -screen 1 800x600x24)
fi
Xvfb -displayfd 5 -nolisten tcp "${screens[@]}" 5>"$fifo" 2>/dev/null &
server=$!
number=""
read -r number <"$fifo"
rm -f "$fifo"
if [ -z "$number" ]; then
    echo "run-under-xvfb: Xvfb did not start" >&2
    kill "$server" 2>/dev/null
    exit 1
fi
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
