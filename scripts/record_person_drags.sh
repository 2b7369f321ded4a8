#!/usr/bin/env bash
# Records a person-like run in a real X window under Xvfb: xdotool clicks the menu, then presses,
# drags and lets go of the mouse along a fixed path with pauses, while the game runs on its
# measured clock (frame times as the window gives them). Used by scripts/rerecord.sh.
#   record_person_drags.sh KEELHART RECORDING REPORT
set -u
game="$1"
recording="$2"
report="$3"
. "$(dirname "$0")/../tests/app/xvfb_lib.sh"

"$game" --data-dir "$work/data" --seed 21 --frames 1100 --record "$recording" --report "$report" >"$work/game.log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Keelhart' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no game window"; cat "$work/game.log"; exit 1; }
sleep 1
xdotool mousemove --window "$window" 270 600 click 1
sleep 0.8
# drag X0 Y0 DX DY STEPS: press, move in steps, hold a moment, let go.
drag() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  for i in $(seq 1 "$5"); do
    xdotool mousemove --window "$window" $(($1 + $3 * i / $5)) $(($2 + $4 * i / $5))
    sleep 0.02
  done
  sleep 0.6
  xdotool mouseup 1
  sleep 0.3
}
drag 270 760 0 -150 15
drag 270 700 80 -120 12
drag 270 700 -90 -100 12
drag 270 720 10 -160 20
wait "$game_pid"
status=$?
game_pid=""
[ $status -eq 0 ] || { echo "the game exited with $status"; tail -40 "$work/game.log"; exit 1; }
