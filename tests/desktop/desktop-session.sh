#!/bin/bash
# Runs a command in a desktop session of its own: a virtual X display (Xvfb) with a window manager
# (openbox), as on a plant's workstation, or with none (--bare), as on a kiosk session. The command
# gets DISPLAY; the session ends with it.
#
#   desktop-session.sh [--bare] COMMAND [ARGUMENT]...
set -euo pipefail

manager=openbox
if [ "${1:-}" = --bare ]; then
    manager=
    shift
fi
for tool in Xvfb $manager xdotool; do
    command -v "$tool" >/dev/null || { echo "desktop-session: $tool is not installed" >&2; exit 1; }
done

state=$(mktemp -d "${TMPDIR:-/tmp}/desktop-session.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$state"
}
trap cleanup EXIT

# The server picks a free display number itself and says which once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state/display" 2>"$state/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do
    [ -s "$state/display" ] && break
    sleep 0.05
done
[ -s "$state/display" ] || { echo "desktop-session: Xvfb did not start" >&2; cat "$state/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$state/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

if [ -n "$manager" ]; then
    openbox --sm-disable >"$state/openbox.log" 2>&1 &
    pids+=($!)
    # The window manager is up once it announces what it supports, window activation among it.
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW && break
        sleep 0.05
    done
    xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW ||
        { echo "desktop-session: openbox did not start" >&2; cat "$state/openbox.log" >&2; exit 1; }
fi

"$@"
