#!/usr/bin/env bash
# Plays every level with the bot headless at many frame deltas (and with jittered deltas) and
# prints how each level went: F won at the first attempt, L won later, X lost; hpLeft of the
# winning attempt, game seconds of all attempts. Not part of ctest: it takes a minute or two.
#   scripts/bot-sweep.sh [-j JOBS] [-b BINARY] [-q]      (-q: the summary only)
# KEELHART_LEVELS_DIR=DIR sweeps the levels of another folder (one new level alone, say).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=6
bin=build/release/app/keelhart
quiet=0
while getopts "j:b:q" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    b) bin=$OPTARG ;;
    q) quiet=1 ;;
    *) exit 2 ;;
  esac
done
[[ -x $bin ]] || { echo "no game binary at $bin (build the release preset first)" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
{
  for i in $(seq 0 29); do awk -v i="$i" 'BEGIN { printf "%.4f\n", 0.012 + i * 0.022 / 29 }'; done
  echo 0.016667; echo 0.033333; echo 0.0176
  for seed in 1 2 3 4 5 6; do echo "0.016667:$seed"; done
  for seed in 7 8; do echo "0.033333:$seed"; done
  for seed in 9 10; do echo "0.02:$seed"; done
} >"$out/cases"

run() {
  local c=$1 dt=${1%%:*} jitter=()
  [[ $c == *:* ]] && jitter=(--dt-jitter "${c##*:}")
  local data
  data=$(mktemp -d)
  # A cap on the run, so that a bot stuck between levels cannot hang the sweep.
  local frames
  frames=$(awk -v dt="$dt" 'BEGIN { printf "%d", 8000 / dt }')
  "$bin" --headless --autoplay --dt "$dt" "${jitter[@]}" --frames "$frames" --data-dir "$data" \
    --report "$out/$c.json" >/dev/null 2>&1 || true
  rm -rf "$data"
}
export -f run
export bin out
xargs -P "$jobs" -I{} bash -c 'run "$@"' _ {} <"$out/cases"

python3 - "$out" "$quiet" <<'PY'
import json, os, sys
out, quiet = sys.argv[1], sys.argv[2] == "1"
cases = [l.strip() for l in open(os.path.join(out, "cases")) if l.strip()]
levels, runs = set(), {}
for c in cases:
    try:
        r = json.load(open(os.path.join(out, c + ".json")))
    except Exception as e:
        runs[c] = None
        continue
    per = {}
    for a in r.get("autoplay", []):
        per.setdefault(a["index"], []).append(a)
        levels.add(a["index"])
    runs[c] = per
levels = sorted(levels)
total = first = 0
worst = {l: 0 for l in levels}
min_hp = None
if not quiet:
    print("delta[:jitter]  " + " ".join(f"{'L%d' % (l + 1):>9}" for l in levels))
for c in cases:
    per = runs[c]
    if per is None:
        print(f"{c:15} no report"); continue
    cells = []
    for l in levels:
        att = per.get(l, [])
        total += 1
        wins = [a for a in att if a["result"] == "win"]
        if att and att[0]["result"] == "win":
            mark = "F"; first += 1
        elif wins:
            mark = "L"; worst[l] += 1
        else:
            mark = "X"; worst[l] += 1
        hp = wins[0]["hpLeft"] if wins else 0
        if mark == "F": min_hp = hp if min_hp is None else min(min_hp, hp)
        secs = sum(a["gameSeconds"] for a in att)
        cells.append(f"{mark}{hp} {secs:5.0f}s")
    if not quiet:
        print(f"{c:15} " + " ".join(f"{x:>9}" for x in cells))
print(f"first-try wins {first}/{total} ({100.0 * first / max(1, total):.1f} %), "
      f"min hpLeft of first-try wins {min_hp}")
print("levels not won first try (runs): " + ", ".join(f"L{l + 1}:{n}" for l, n in worst.items() if n) or "none")
PY
