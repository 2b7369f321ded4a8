# The start every real-window test shares, sourced after `game="$1"`: it skips (77) without Xvfb or
# xdotool, starts a private X server on a free-looking display for SDL's X11 driver, and gives
# $work, a scratch folder. At exit the game ($game_pid, once a test sets it) and the X server are
# stopped and $work is removed.
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/setup.sh installs xvfb and xdotool)"
    exit 77
  fi
done
work=$(mktemp -d)
game_pid=""
trap 'kill $game_pid "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"
unset SDL_VIDEODRIVER
