#!/bin/sh
# Under a virtual X display (run by xvfb-run): a window manager, the game in a window, and a
# drag pressed on the table and let go beyond the window's left edge with xdotool.
# Usage: release_outside_window.sh ROLVANE DATA_DIR TRACE
set -eu
rolvane=$1 data=$2 trace=$3
openbox >/dev/null 2>&1 &
manager=$!
# The window manager must be up before the game maps its window: SDL waits for the map
# without a time limit, and a manager that starts in between can leave it waiting for ever.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
"$rolvane" --data-dir "$data" --size 540x960 --trace "$trace" --frames 36000 >"$data.out" 2>&1 &
game=$!
finish() {
    kill "$game" 2>/dev/null || true
    # A game stuck before its event loop never reads the request to quit.
    for _ in $(seq 50); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    kill "$manager" 2>/dev/null || true
}
trap finish EXIT
window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Rolvane$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the game's window never showed"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
# Down low on the table, then a pull down and to the left that ends 100 pixels outside.
xdotool mousemove $((X + 270)) $((Y + 640))
sleep 0.2
xdotool mousedown 1
for k in 1 2 3 4 5 6 7 8 9 10 11 12; do
    xdotool mousemove $((X + 270 - k * 31)) $((Y + 640 + k * 8))
    sleep 0.05
done
eval "$(xdotool getmouselocation --shell | sed 's/^/MOUSE_/')"
[ "$MOUSE_X" -lt "$X" ] || { echo "the pointer is still inside the window"; exit 1; }
sleep 0.2
xdotool mouseup 1
sleep 0.5
