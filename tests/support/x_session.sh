# A display and a window manager of a test's own, for the shell tests that
# drive the real program under a window manager. Source it, then:
#   start_x_session WORK   Xvfb on a free display number (DISPLAY exported)
#                          and openbox, ready once it announces what it
#                          supports; sets xvfb_pid and wm_pid. False, with
#                          Xvfb's log shown, when no display could be had.
#   stop_x_session         ends both (a window manager held with SIGSTOP too).
xvfb_pid=
wm_pid=

start_x_session() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$1/display" 2> "$1/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 300); do [ -s "$1/display" ] && break; sleep 0.1; done
    [ -s "$1/display" ] || { echo "Xvfb did not start"; cat "$1/xvfb.log"; return 1; }
    DISPLAY=:$(cat "$1/display")
    export DISPLAY
    openbox --sm-disable > "$1/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTED 2> /dev/null | grep -q _NET_ACTIVE_WINDOW && break
        sleep 0.1
    done
    sleep 0.3
}

stop_x_session() {
    [ -n "$wm_pid" ] && kill -CONT "$wm_pid" 2> /dev/null && kill "$wm_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    wm_pid=
    xvfb_pid=
}
