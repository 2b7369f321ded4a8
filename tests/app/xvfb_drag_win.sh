#!/usr/bin/env bash
# Wins level 1 with real mouse drags in a real X window (SDL's X11 driver under Xvfb). The bot only
# advises (--autoplay-advise): it looks at the game and prints where its finger would go; this
# script carries each touch out with xdotool as a mouse press, move or release in the window, so
# everything the game gets comes through the X server. Skips (77) without Xvfb or xdotool.
set -u
game="$1"
. "$(dirname "$0")/xvfb_lib.sh"
/usr/bin/python3 - "$game" "$work" <<'PY'
import json, os, queue, subprocess, sys, threading, time

game, work = sys.argv[1], sys.argv[2]
proc = subprocess.Popen([game, "--data-dir", os.path.join(work, "data"), "--autoplay", "--autoplay-advise",
                         "--levels", "1", "--report", os.path.join(work, "report.json")],
                        stdout=subprocess.PIPE, stderr=open(os.path.join(work, "game.log"), "w"), text=True, bufsize=1)
advice = queue.Queue()
def read():
    for line in proc.stdout:
        if line.startswith("advice "):
            advice.put(line.split()[1:])
    advice.put(None)
threading.Thread(target=read, daemon=True).start()

window = None
for _ in range(300):
    found = subprocess.run(["xdotool", "search", "--name", "^Keelhart"], capture_output=True, text=True).stdout.split()
    if found:
        window = found[0]
        break
    time.sleep(0.1)
if not window:
    proc.kill()
    sys.exit("no game window")

presses = moves = 0
deadline = time.time() + 150
pending = None
while time.time() < deadline:
    try:
        item = pending if pending is not None else advice.get(timeout=deadline - time.time())
    except queue.Empty:
        break
    pending = None
    if item is None:
        break
    kind, x, y = item[0], item[1], item[2]
    if kind == "move":
        # Only the latest of the moves waiting: a finger is where it is now, not where it was.
        try:
            while True:
                nxt = advice.get_nowait()
                if nxt is None or nxt[0] != "move":
                    pending = nxt
                    break
                x, y = nxt[1], nxt[2]
        except queue.Empty:
            pass
        moves += 1
        command = ["mousemove", "--window", window, x, y]
    elif kind == "down":
        presses += 1
        command = ["mousemove", "--window", window, x, y, "mousedown", "1"]
    else:
        command = ["mousemove", "--window", window, x, y, "mouseup", "1"]
    subprocess.run(["xdotool"] + command, check=False)
try:
    status = proc.wait(timeout=max(1, deadline - time.time()))
except subprocess.TimeoutExpired:
    proc.terminate()
    status = proc.wait(timeout=20)
if status != 0:
    print(open(os.path.join(work, "game.log")).read()[-3000:])
    sys.exit(f"the game exited with {status}")
r = json.load(open(os.path.join(work, "report.json")))
levels = r.get("autoplay", [])
print("driver", r["render"]["videoDriver"], "presses", presses, "moves", moves, "levels", levels)
assert r["render"]["videoDriver"] == "x11", "not a real X window"
assert presses >= 2 and moves >= 100, "hardly any drags went through the X server"
assert levels and levels[0]["index"] == 0 and levels[0]["result"] == "win", "level 1 was not won by the drags"
PY
