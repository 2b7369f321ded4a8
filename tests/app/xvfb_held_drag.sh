#!/usr/bin/env bash
# Wins level 1 the way a new player first tries it, with no bot anywhere: in a real X window
# (SDL's X11 driver under Xvfb) a click starts the level, then one mouse drag upwards is pressed
# and held, so the tug keeps shoving the ship down the river past the rocks into its berth.
# The frame delta is fixed, so the held drag plays the same however fast the window draws.
# Skips (77) without Xvfb or xdotool.
set -u
game="$1"
. "$(dirname "$0")/xvfb_lib.sh"

"$game" --data-dir "$work/data" --dt 0.02 --frames 4500 --report "$work/report.json" >"$work/game.log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Keelhart' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no game window"; cat "$work/game.log"; exit 1; }
sleep 1
# The menu: a click anywhere plays. Then the finger goes down low in the window and drags up.
xdotool mousemove --window "$window" 270 600 click 1
sleep 1
xdotool mousemove --window "$window" 270 760 mousedown 1
for y in $(seq 750 -10 600); do xdotool mousemove --window "$window" 270 "$y"; done
wait "$game_pid"
status=$?
xdotool mouseup 1 2>/dev/null
[ $status -eq 0 ] || { echo "the game exited with $status"; tail -40 "$work/game.log"; exit 1; }
/usr/bin/python3 - "$work/report.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
print("driver", r["render"]["videoDriver"], "level", r["level"], "ship", r["boats"]["ship"])
assert r["render"]["videoDriver"] == "x11", "not a real X window"
assert r["level"]["index"] == 0 and r["level"]["state"] == "win", "level 1 was not won by the held drag"
assert r["boats"]["ship"]["alive"], "the ship sank"
PY
