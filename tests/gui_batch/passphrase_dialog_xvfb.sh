#!/bin/sh
# The passphrase dialog as a user meets it: the real trivo32 under a real
# window manager (Xvfb with openbox) in a Japanese locale, driven by xdotool
# with real key and mouse events. Two encrypted archives are queued from the
# command line; Trivo解凍 is clicked; a wrong passphrase is typed and asked
# again; the right one is typed with 「この実行中は同じパスワードを試す」
# ticked, so the second archive asks nothing. Both must be extracted, and
# neither passphrase may be in any file the program wrote.
#
# usage: passphrase_dialog_xvfb.sh PROGRAM DATA_FOLDER
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xprop are missing.
set -u
program=$(realpath "$1")
data=$(realpath "$2")
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
. "$(dirname "$0")/../support/x_session.sh"
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2> /dev/null
    stop_x_session
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
    echo "FAIL: $*"
    [ -f "$work/run.log" ] && cat "$work/run.log"
    exit 1
}

start_x_session "$work" || fail "no display"

# A runtime folder of its own, so that no window of the program running
# elsewhere on this machine takes the start over.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
mkdir -p "$XDG_CONFIG_HOME" "$work/out"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Opened with archives, the output pane is at the first one's folder.
cp "$data/zipcrypto.zip" "$data/garbled.arj" "$work/out/"

# The visible window of the given name (30 s at most: a loaded machine and a
# sanitizer build start slowly).
window() {
    for _ in $(seq 300); do
        found=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1)
        [ -n "$found" ] && { echo "$found"; return; }
        sleep 0.1
    done
}
gone() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "$1" > /dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Asks the window manager to activate the window until it is the active one
# (30 s at most): a request made before the manager has taken the window on
# is dropped, so it is made again rather than waited for.
activate() {
    for _ in $(seq 150); do
        xdotool windowactivate "$1" 2> /dev/null
        [ "$(xdotool getactivewindow 2> /dev/null)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

(cd "$work" && exec "$program" "$work/out/zipcrypto.zip" "$work/out/garbled.arj") > "$work/run.log" 2>&1 &
pid=$!
main=$(window "^Pelimoor for Win32$")
[ -n "$main" ] || fail "the main window did not open"
# Clicked once the window manager has placed and activated it.
activate "$main" || fail "the main window was never activated"
# Trivo解凍 is the first run button, at the top left below the menu bar.
xdotool mousemove --window "$main" 47 39 click 1

dialog=$(window "^パスワード$")
[ -n "$dialog" ] || fail "no passphrase dialog after Trivo解凍"
activate "$dialog" || fail "the passphrase dialog was never activated"
xdotool type --delay 20 "nope"
xdotool key Return
# The question again, in a dialog of its own.
first=$dialog
for _ in $(seq 300); do
    dialog=$(xdotool search --onlyvisible --name "^パスワード$" 2> /dev/null | grep -vx "$first" | head -1)
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || fail "a wrong passphrase was not asked again"
activate "$dialog" || fail "the second passphrase dialog was never activated"
xdotool type --delay 20 "sesame"
# The box after the field, then Enter presses OK.
xdotool key Tab space Return
gone "^パスワード$" || fail "the dialog stayed open after OK"

for _ in $(seq 300); do
    [ -f "$work/out/GARBLED/docs/report.txt" ] && break
    sleep 0.1
done
sleep 0.3
xdotool search --onlyvisible --name "^パスワード$" > /dev/null 2>&1 && fail "the second archive asked again"
for f in ZIPCRYPTO/memo.txt ZIPCRYPTO/docs/report.txt GARBLED/memo.txt GARBLED/docs/report.txt; do
    want=$data/src/${f#*/}
    cmp -s "$work/out/$f" "$want" || fail "$f is not as in the archive"
done

# Exit from the menu: the settings are written.
activate "$main" || fail "the main window was not activated for Exit"
xdotool key alt+x
# The leak check at exit of a sanitizer build takes seconds on a loaded machine.
for _ in $(seq 300); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$pid" 2> /dev/null && fail "the program did not end"
pid=
[ -f "$XDG_CONFIG_HOME/TRIVO.ini" ] || fail "no settings were written"
if grep -rl -e sesame -e nope "$XDG_CONFIG_HOME" "$work/out" 2> /dev/null; then
    fail "a passphrase was written to a file"
fi
echo "ok: asked twice for the first archive (wrong, then right), not for the second"
