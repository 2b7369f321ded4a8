#!/usr/bin/env bash
# The way out, as a person takes it in a real X window (SDL's X11 driver under Xvfb) of a release
# build: a click starts level 1, a click on the pause button stops it, RESUME plays on, Escape
# stops it again, RESTART brings back the level's menu and a click starts it once more. Skips (77)
# without Xvfb or xdotool.
set -u
game="$1"
. "$(dirname "$0")/xvfb_lib.sh"
start=$(date +%s.%N)
"$game" --build-mode release --data-dir "$work/data" --report "$work/report.json" >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 30 xdotool search --sync --name '^Keelhart') || { echo "no game window"; cat "$work/game.log"; exit 1; }
window=$(echo "$window" | head -n 1)
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
sleep 1
click 270 400                     # the menu: play
sleep 1.5
click 492 100                     # the pause button, top right under the money counter
sleep 2.5
click 270 475                     # RESUME
sleep 1.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" Escape
sleep 2
click 270 590                     # RESTART
sleep 1
click 270 400                     # the same level's menu: play again
sleep 1
kill -TERM "$game_pid"
wait "$game_pid"
status=$?
end=$(date +%s.%N)
[ "$status" -eq 0 ] || { echo "the game exited with $status"; cat "$work/game.log"; exit 1; }
/usr/bin/python3 - "$work/report.json" "$start" "$end" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
wall = float(sys.argv[3]) - float(sys.argv[2])
level = r["level"]
starts = [e for e in r["analytics"]["events"] if e["name"] == "Level started"]
print("driver", r["render"]["videoDriver"], "mode", r["buildMode"], "state", level["state"], "starts", len(starts),
      "game time %.1f of %.1f s" % (r["gameTime"], wall))
assert r["render"]["videoDriver"] == "x11", "not a real X window"
assert r["buildMode"].lower() == "release"
assert level["state"] == "playing" and level["index"] == 0 and level["levelsPlayed"] == 0
assert len(starts) == 2, "RESTART (reached through RESUME and Escape) did not bring back the menu"
assert r["gameTime"] < wall - 3.0, "the game clock did not stand still while paused"
PY
