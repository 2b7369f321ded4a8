#!/usr/bin/env bash
# The reminder against a real notification daemon (dunst on a private session bus, drawn on
# Xvfb), watched with dbus-monitor: one that fell due while the game was closed is shown once at
# the next start while the next one is scheduled a day ahead; a stopped daemon neither holds the
# start nor loses the reminder, which the next start shows. Skips (77) where the daemon cannot run.
set -u
game="$1"
if [ "${2:-}" != "--in-session" ]; then
  for tool in Xvfb dunst dbus-run-session dbus-monitor dbus-send /usr/bin/python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed (scripts/setup.sh installs xvfb, dunst and dbus)"
      exit 77
    fi
  done
  exec dbus-run-session -- bash "$0" "$game" --in-session
fi

work=$(mktemp -d)
pids=()
trap 'kill -CONT "${pids[@]}" 2>/dev/null; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display" SDL_VIDEODRIVER=offscreen
dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$work/monitor.log" 2>&1 &
pids+=($!)
dunst >"$work/dunst.log" 2>&1 &
dunst_pid=$!
pids+=($dunst_pid)
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q "boolean true"
}
for _ in $(seq 100); do owned && break; sleep 0.1; done
if ! owned; then
  echo "SKIPPED: dunst does not run here"
  cat "$work/dunst.log"
  exit 77
fi

fail() { echo "FAILED: $*"; exit 1; }
run() {  # run NAME FRAMES: one headless run of the game over the same data folder
  "$game" --headless --frames "$2" --dt 0.02 --data-dir "$work/data" --report "$work/$1.json" >"$work/$1.log" 2>&1 ||
    { cat "$work/$1.log"; fail "the game run '$1' exited with $?"; }
}
shown() { sleep 0.5; grep -c 'member=Notify' "$work/monitor.log"; }
# schedule DAYS: moves every stored delivery time by DAYS, as if the clock had moved the other way;
# prints how far ahead of now the soonest one is, in hours.
schedule() {
  /usr/bin/python3 - "$work/data/prefs.sqlite" "$1" <<'PY'
import json, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
(text,) = db.execute("SELECT svalue FROM prefs WHERE key = 'platform.notifications.schedule'").fetchone()
s = json.loads(text)
for item in s["items"]:
    item["when"] += int(float(sys.argv[2]) * 864000000000)
db.execute("UPDATE prefs SET svalue = ? WHERE key = 'platform.notifications.schedule'", (json.dumps(s),))
db.commit()
now = int(time.time() * 10_000_000) + 621355968000000000
print(" ".join("%.2f" % ((i["when"] - now) / 36e9) for i in s["items"]))
PY
}

run first 5
[ "$(shown)" -eq 0 ] || fail "a reminder was shown on the first start"
ahead=$(schedule 0)
echo "first start: one reminder due in $ahead h"
[ "$(echo "$ahead" | wc -w)" -eq 1 ] || fail "expected one scheduled reminder, got: $ahead"

schedule -2 >/dev/null  # the game stays closed for two days
run second 600
[ "$(shown)" -eq 1 ] || { cat "$work/monitor.log"; fail "the reminder due while the game was closed was not shown once"; }
grep -A5 'member=Notify' "$work/monitor.log" | grep -q 'string "We miss you! :("' || fail "not the reminder's text"
ahead=$(schedule 0)
echo "second start: shown once, next one due in $ahead h"
/usr/bin/python3 -c "import sys; h = [float(x) for x in sys.argv[1:]]; sys.exit(0 if len(h) == 1 and 23.9 < h[0] <= 24.01 else 1)" $ahead ||
  fail "the next reminder is not scheduled a day ahead: $ahead"
run third 200
[ "$(shown)" -eq 1 ] || fail "the reminder was shown again"

# A daemon that hangs: every call to it would wait libnotify's 25 s.
schedule -2 >/dev/null
kill -STOP "$dunst_pid"
start=$(date +%s%N)
run stopped 200
wall_ms=$(( ($(date +%s%N) - start) / 1000000 ))
first_ms=$(/usr/bin/python3 -c "import json,sys; print(round(json.load(open(sys.argv[1]))['firstFrameMs']))" "$work/stopped.json")
echo "stopped daemon: first frame after $first_ms ms, the whole run of 200 frames $wall_ms ms"
# Bounds on a hang, not speeds: a call waiting on the stopped daemon takes 25 s.
[ "$first_ms" -lt 10000 ] || fail "the first frame waited for the stopped daemon"
[ "$wall_ms" -lt 20000 ] || fail "the run or its quit waited for the stopped daemon"
kill -CONT "$dunst_pid"
[ "$(shown)" -eq 1 ] || fail "shown while the daemon was stopped"
run resumed 600
[ "$(shown)" -eq 2 ] || fail "the reminder kept while the daemon hung was not shown once it answered"
echo "PASSED"
