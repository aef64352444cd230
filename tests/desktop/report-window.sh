#!/bin/bash
# The report window and the lookup dialog on a real display, with a window manager or without one,
# driven as plant staff drive them: the keyboard alone, then the mouse alone (xdotool). A viewer
# stands in for the desktop's xdg-open: it notes each document it is given and exits with the code
# it is told.
# Each check says what a person would see; the documents are read back with pdftotext.
#
#   desktop-session.sh report-window.sh BIN_FOLDER
set -euo pipefail
bin=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/report-window.XXXXXX")
host_pid=
cleanup() {
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

db="sqlite:$work/host.db"
"$bin/kestu-host" init-db --db "$db" --demo --first-date 2026-12-01 --days 21 >/dev/null

mkdir "$work/path"
cat >"$work/path/xdg-open" <<'EOF'
#!/bin/sh
echo "$1" >>"$VIEWER_LOG"
exit "$(cat "$VIEWER_EXIT")"
EOF
chmod +x "$work/path/xdg-open"
export VIEWER_LOG="$work/viewer.log" VIEWER_EXIT="$work/viewer.exit"
: >"$VIEWER_LOG"
echo 0 >"$VIEWER_EXIT"
export PATH="$work/path:$PATH"

# Waits (up to 20 s) for a visible window whose title matches, and prints its id.
window() {
    timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
# The number of documents the viewer was given so far.
opened() { wc -l <"$VIEWER_LOG"; }
# Waits for the viewer to be given document number $1, and prints its text.
document() {
    for _ in $(seq 200); do
        [ "$(opened)" -ge "$1" ] && break
        sleep 0.05
    done
    local file
    file=$(sed -n "${1}p" "$VIEWER_LOG")
    [ -n "$file" ] && pdftotext -l 1 "$file" - 2>/dev/null
}
# Presses keys in the window that has the focus, one after the other, as a person types.
keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 60 "$1"; }
# Gives a window the keyboard: through the window manager when there is one, else directly.
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
# Clicks at a point of the report window's client area.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

"$bin/kestu-host" run --db "$db" --open modal >"$work/host.log" 2>&1 &
host_pid=$!
win=$(window 'Ante Mortem$') || { fail "the report window did not open"; cat "$work/host.log" >&2; exit 1; }
activate "$win"

# --- The keyboard alone -------------------------------------------------------------------------
# The company field has the focus; Tab goes to the date in one press, with the whole date
# selected: typing replaces it.
keys Tab
typed 15122026
keys alt+v
document 1 | grep -q '15/12/2026' || fail "typed 15122026: the document is not of 15/12/2026"

# After a run the date field has the focus again. Emptied (selected, then Delete), it takes a new
# date typed into the blank mask.
keys Home shift+End Delete
typed 14122026
keys alt+v
document 2 | grep -q '14/12/2026' || fail "emptied and typed 14122026: not the document of 14/12/2026"

# An impossible day is said, and never printed as another day.
keys Home
typed 31022026
keys alt+v
message=$(window '^Warning$|^Aviso$') || fail "31/02/2026: no message"
sleep 0.5
[ "$(opened)" -eq 2 ] || fail "31/02/2026: a document was opened"
[ -n "$message" ] && keys Return
# Up on the day of the mended date: the next day.
keys Home
typed 15122026
keys Home Up alt+v
document 3 | grep -q '16/12/2026' || fail "Up on the day of 15/12/2026 did not give 16/12/2026"

# Alt+V twice in a row: one run, one document.
sleep 0.5
xdotool key alt+v alt+v
sleep 2
[ "$(opened)" -eq 4 ] || fail "Alt+V twice: $(($(opened) - 3)) documents opened, not 1"

# --- The mouse alone ----------------------------------------------------------------------------
# A click in the day puts the caret there: the two digits typed are the day.
click 128 113
typed 14
click 31 15
document 5 | grep -q '14/12/2026' || fail "click in the day, 14: not the document of 14/12/2026"

# A double click on Visualiza: one run.
sleep 0.5
xdotool mousemove --window "$win" 31 15 click --repeat 2 --delay 90 1
sleep 2
[ "$(opened)" -eq 6 ] || fail "double click: $(($(opened) - 5)) documents opened, not 1"

# A viewer that fails: the person is told where the document is.
echo 4 >"$VIEWER_EXIT"
click 31 15
message=$(window '^Warning$|^Aviso$') || fail "failing viewer: no message"
[ -n "$message" ] && keys Escape
echo 0 >"$VIEWER_EXIT"

keys alt+s
wait "$host_pid" || fail "kestu-host ended with $?"
host_pid=

# --- The lookup dialog on the desktop waits for the person --------------------------------------
sql="select 7 \"Código\", 'O''Brien 50%_off \\ x' \"Nome\" union all select 8, 'Other' order by 1"
"$bin/kestu-forms" lookup --db "$db" --sql "$sql" --default-field 2 --operator 1 >"$work/lookup.out" 2>&1 &
lookup_pid=$!
lookup=$(window 'Pesquisa') || fail "the lookup dialog did not open"
if [ -n "$lookup" ]; then
    activate "$lookup"
    typed "O'Brien 50%_off \\"
    keys Return
fi
wait "$lookup_pid" || true
[ "$(cat "$work/lookup.out")" = 7 ] || fail "lookup: printed '$(cat "$work/lookup.out")', not 7"

[ "$failures" -eq 0 ] || exit 1
echo "report window and lookup on the desktop: all checks passed"
