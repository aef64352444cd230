#!/bin/bash
# The report window opened modeless, as the plant's host opens it, on a real display with a window
# manager or without one, driven from the keyboard alone (xdotool): the window takes the keyboard
# when it is shown; after a run and after a message the keys go back to the field the person was
# in (to the date field after a message about the date); Alt+V pressed twice while a run keeps the
# window busy is one document; and the host ends at once when the person leaves with Sair.
# A viewer stands in for the desktop's xdg-open: it notes each document it is given and stays open
# a while, as a viewer does.
#
#   desktop-session.sh report-window-focus.sh BIN_FOLDER
set -euo pipefail
bin=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/report-window-focus.XXXXXX")
host_pid=
output_pid=
cleanup() {
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
    [ -n "$output_pid" ] && kill "$output_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# The demo's days from 01/12/2026: 15/12/2026 has 57 lots over all companies (a run of about a
# quarter of a second on a plant's workstation).
db="sqlite:$work/host.db"
"$bin/kestu-host" init-db --db "$db" --demo --first-date 2026-12-01 --days 21 >/dev/null

mkdir "$work/path"
# A viewer stays open: this one for a few seconds.
cat >"$work/path/xdg-open" <<'EOF'
#!/bin/sh
echo "$1" >>"$VIEWER_LOG"
sleep 6
EOF
chmod +x "$work/path/xdg-open"
export VIEWER_LOG="$work/viewer.log"
: >"$VIEWER_LOG"
export PATH="$work/path:$PATH"

window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
opened() { wc -l <"$VIEWER_LOG"; }
# Waits (up to 10 s) for the viewer to be given document number $1; true when that document is of
# the slaughter day $2 (YYYY-MM-DD), which its file's name says.
document() {
    for _ in $(seq 200); do
        [ "$(opened)" -ge "$1" ] && break
        sleep 0.05
    done
    sed -n "${1}p" "$VIEWER_LOG" | grep -q "/AnteMortem-$2-[^/]*\.pdf\$"
}
keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 60 "$1"; }
now() { date +%s%N; }

# The pointer away from where the window opens: without a window manager the keys would otherwise
# follow the pointer into the window.
xdotool mousemove 0 0
# The host's output goes through a pipe, as to a terminal or a script that reads it: it is closed
# when the host ends.
mkfifo "$work/output"
cat "$work/output" >"$work/host.log" &
output_pid=$!
"$bin/kestu-host" run --db "$db" --open modeless >"$work/output" 2>&1 &
host_pid=$!
win=$(window 'Ante Mortem$') || { fail "the report window did not open"; cat "$work/host.log" >&2; exit 1; }

# Shown, the window has the keyboard: no click, no activation. The company field has the focus.
type_first_run() {
    keys BackSpace BackSpace BackSpace
    typed 0
    keys Tab
    typed 15122026
    keys alt+v
}
type_first_run
if ! document 1 2026-12-15; then
    fail "keys typed into the window as it opened went nowhere"
    # The checks below need the keyboard in the window.
    xdotool windowfocus --sync "$win"
    type_first_run
    document 1 2026-12-15 || { fail "no document of 15/12/2026"; exit 1; }
fi

# After the run the date field has the keyboard again.
keys Home
typed 14122026
keys alt+v
document 2 2026-12-14 || fail "after a run the keys typed did not go to the date field"

# Emptied, the date is asked for; the date typed next goes into the date field.
keys Home shift+End Delete alt+v
message=$(window '^Warning$|^Aviso$') || fail "an empty date: no message"
[ -n "$message" ] && keys Return
typed 15122026
keys alt+v
document 3 2026-12-15 || fail "after the message the date typed did not go to the date field"

# Alt+V pressed twice 0.15 s apart, the second while the run of 57 lots keeps the window busy: one
# document.
sleep 0.3
xdotool key --delay 150 alt+v alt+v
document 4 2026-12-15 || true
sleep 1.5
[ "$(opened)" -eq 4 ] || fail "Alt+V twice: $(($(opened) - 3)) documents opened, not 1"

# Sair: the window goes and the host ends with it, while the viewer it started stays open.
left=$(now)
keys alt+s
for _ in $(seq 250); do
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.02
done
ended=$(now)
if kill -0 "$host_pid" 2>/dev/null; then
    fail "kestu-host still runs 5 s after Sair"
else
    wait "$host_pid" || fail "kestu-host ended with $?"
    host_pid=
    # Its output is closed with it: what reads it does not wait for the viewer.
    for _ in $(seq 100); do
        kill -0 "$output_pid" 2>/dev/null || break
        sleep 0.02
    done
    closed=$(now)
    echo "Sair: kestu-host ended after $(((ended - left) / 1000000)) ms, its output closed after $(((closed - left) / 1000000)) ms"
    [ $(((closed - ended) / 1000000)) -lt 1000 ] ||
        fail "kestu-host's output stayed open $(((closed - ended) / 1000000)) ms after kestu-host ended"
fi

[ "$failures" -eq 0 ] || exit 1
echo "report window on the desktop: focus, busy input and exit: all checks passed"
