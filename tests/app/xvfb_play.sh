#!/usr/bin/env bash
# Plays as a person would: the game in a real X window (SDL's X11 driver under Xvfb), a click on
# the main menu starts level 1 and the Right arrow key steers the tug. Skips (77) without Xvfb.
set -u
game="$1"
. "$(dirname "$0")/xvfb_lib.sh"
"$game" --data-dir "$work/data" --report "$work/report.json" >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 30 xdotool search --sync --name '^Keelhart') || { echo "no game window"; cat "$work/game.log"; exit 1; }
window=$(echo "$window" | head -n 1)
sleep 1
xdotool mousemove --window "$window" 270 400 click 1
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool keydown --window "$window" Right
sleep 2
xdotool keyup --window "$window" Right
sleep 0.5
kill -TERM "$game_pid"
wait "$game_pid"
status=$?
[ "$status" -eq 0 ] || { echo "the game exited with $status"; cat "$work/game.log"; exit 1; }
/usr/bin/python3 - "$work/report.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
level, boats = r["level"], r["boats"]
print("driver", r["render"]["videoDriver"], "state", level["state"], "tug", boats["tug"]["position"])
assert r["render"]["videoDriver"] == "x11", "not a real X window"
assert level["state"] == "playing", "the click did not start the level"
assert boats["tug"]["position"][0] > 2.0, "the Right key did not steer the tug to the right"
PY
