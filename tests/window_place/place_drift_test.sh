#!/bin/sh
# Starts and closes the real program three times under a real window manager
# (Xvfb with openbox) and checks that the stored places of the main window and
# of the Option and About dialogs do not move: a window that was not moved
# writes back what it read. A second part moves the main window and the
# Option dialog once and checks that their new places then hold across the
# restarts. Each part also has quick restarts: the window manager is held
# while the program starts and the program is closed the moment the manager
# lets go and frames its window, before the frame can settle (half of them
# with the manager held again for the close); the main window must still
# write back the place it read, whatever Qt holds of its geometry then.
#
# usage: place_drift_test.sh PROGRAM
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xprop are missing.
set -u
program=$(realpath "$1")
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
. "$(dirname "$0")/../support/x_session.sh"
cleanup() {
    stop_x_session
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A display of our own, and openbox on it.
start_x_session "$work" || exit 1

export XDG_CONFIG_HOME="$work/config"
# A runtime folder of its own: a window of the program running elsewhere on
# this machine must not take these starts over.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
# In a sanitizer build the program's leak check is off here: a start closed by
# SIGTERM while it comes up may exit with one of Qt's pool threads still ending,
# whose thread data the check would report. Memory errors still end the run.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
ini="$XDG_CONFIG_HOME/TRIVO.ini"

# The window of the given name once it is visible (10 s at most).
window() {
    for _ in $(seq 100); do
        found=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1)
        [ -n "$found" ] && { echo "$found"; return; }
        sleep 0.1
    done
}
places() {
    grep -E '^(Main|Option|About)_' "$ini" | sort
}
# Waits up to 5 s for the program to end and gives its exit status; kills it
# and fails if it does not end.
ended() {
    for _ in $(seq 50); do kill -0 $1 2> /dev/null || break; sleep 0.1; done
    if kill -0 $1 2> /dev/null; then
        echo "the program did not end"
        kill $1
        return 1
    fi
    wait $1
}
# One run: the main window, the Option dialog (closed with its close box),
# the About box (hidden with Enter, unloaded at shut-down), then Exit. The
# optional arguments move the main window and the Option dialog first.
run() {
    (cd "$work/home" && exec "$program") > "$work/run.log" 2>&1 &
    pid=$!
    main=$(window "^Pelimoor for Win32$")
    [ -n "$main" ] || { echo "the main window did not open"; cat "$work/run.log"; kill $pid; return 1; }
    sleep 0.8
    [ -n "${1:-}" ] && { xdotool windowmove "$main" $1; sleep 0.5; }
    xdotool windowactivate --sync "$main" key alt+o
    option=$(window "^Option$")
    [ -n "$option" ] || { echo "the Option dialog did not open"; kill $pid; return 1; }
    sleep 0.5
    [ -n "${2:-}" ] && { xdotool windowmove "$option" $2; sleep 0.5; }
    xdotool windowactivate --sync "$option" key alt+F4
    sleep 0.3
    xdotool windowactivate --sync "$main" key alt+a
    about=$(window "^About$")
    [ -n "$about" ] || { echo "the About box did not open"; kill $pid; return 1; }
    sleep 0.5
    xdotool windowactivate --sync "$about" key Return
    sleep 0.3
    xdotool windowactivate --sync "$main" key alt+x
    ended $pid
}

# One quick run: openbox is stopped while the program starts, so its window
# waits unframed; openbox resumes and the program gets SIGTERM (a close of
# the main window) the first argument's milliseconds later, while the frame
# is still arriving: the window manager's first reports of the framed window
# then still reach the program after it has asked for the settled place, and
# the close may come between the two. With a second argument of 1, openbox
# is stopped again at that moment and the close comes while it is held: the
# program's request for the settled place then waits unanswered, as it does
# on a loaded machine.
quick() {
    kill -STOP $wm_pid
    (cd "$work/home" && exec "$program") > "$work/run.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        xdotool search --name "^Pelimoor for Win32$" > /dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 0.4 # in its event loop, its window waiting for openbox
    kill -CONT $wm_pid
    sleep "$(printf '0.%03d' "$1")"
    if [ "${2:-0}" = 1 ]; then
        kill -STOP $wm_pid
        sleep 0.3
        kill -TERM $pid
        sleep 0.5 # the place is stored before the window is handed back
        kill -CONT $wm_pid
    else
        kill -TERM $pid
    fi
    ended $pid
    status=$?
    # 2: closed on the signal; 143: the signal came before the program took it
    [ $status -eq 2 ] || [ $status -eq 143 ] || { echo "a quick restart ended with $status"; return 1; }
}
quick_runs=24

fail=0
check_stable() {
    what=$1
    first=$(places)
    for i in 2 3; do
        run || exit 1
        now=$(places)
        if [ "$now" != "$first" ]; then
            echo "FAIL ($what): the stored places moved at start $i"
            echo "before:"; echo "$first"; echo "after:"; echo "$now"
            fail=1
        fi
    done
    for i in $(seq $quick_runs); do
        quick $(((i - 1) / 2)) $((i % 2)) || exit 1
        now=$(places)
        if [ "$now" != "$first" ]; then
            echo "FAIL ($what): the stored places moved at quick restart $i"
            echo "before:"; echo "$first"; echo "after:"; echo "$now"
            fail=1
            printf '%s\n' "$first" > "$work/first"
            sed -i '/^\(Main\|Option\|About\)_/d' "$ini"
            sed -i "/^\[Pelimoor/r $work/first" "$ini" # back to the place, to count every drift
        fi
    done
    echo "$what: stable"
    echo "$first"
}

run || exit 1
grep -q '^Main_Left=100$' "$ini" && grep -q '^Main_Top=100$' "$ini" && grep -q '^Main_Height=6400$' "$ini" &&
    grep -q '^Option_Left=100$' "$ini" && grep -q '^About_Top=100$' "$ini" ||
    { echo "FAIL: the first run did not store the defaults"; places; fail=1; }
check_stable "default places"

run "300 200" "420 330" || exit 1
grep -q '^Option_Left=100$' "$ini" && { echo "FAIL: the moved Option dialog did not store its place"; fail=1; }
check_stable "moved main window and Option dialog"
exit $fail
