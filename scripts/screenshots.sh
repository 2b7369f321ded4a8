#!/usr/bin/env bash
# Draws every window of the game at every screen size we check, with the developer scenes:
#   scripts/screenshots.sh [OUT_DIR] [WINDOW...]
# writes OUT_DIR/<window>-<W>x<H>.png (default docs/screenshots/sizes). Needs a release build
# (scripts/play.sh or cmake --build --preset release); draws offscreen, no display needed.
# A scene this build does not have is reported and skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots/sizes}
shift || true
game=./build/release/app/keelhart
[[ -x $game ]] || { echo "no $game: build the release preset first" >&2; exit 1; }
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}

sizes=(540x960 1080x1920 320x480 1280x720 960x540)
# window | scene ("-" for the game itself) | frames at 50 per second | environment
windows=(
  "menu|-|30|"
  "win|window-over-level|160|"
  "lose|window-over-level|60|KEELHART_WINDOW=lose"
  "reward|skins-unlock|30|"
  "skins|skins|40|"
  "pause|pause|40|"
  "rate-us|rate-us|30|"
)

wanted=("$@")
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
failed=0
for entry in "${windows[@]}"; do
  IFS='|' read -r name scene frames envs <<< "$entry"
  if ((${#wanted[@]})) && [[ ! " ${wanted[*]} " == *" $name "* ]]; then continue; fi
  args=(--frames "$frames" --dt 0.02 --seed 1)
  [[ $scene != - ]] && args+=(--scene "$scene")
  for size in "${sizes[@]}"; do
    file="$out/$name-$size.png"
    rm -rf "$data/run" && mkdir -p "$data/run"  # a fresh player each time
    set +e
    env $envs "$game" "${args[@]}" --size "$size" --data-dir "$data/run" --screenshot "$file" > "$data/log" 2>&1
    rc=$?
    set -e
    if ((rc == 2)) && grep -q 'unknown scene\|Unknown scene\|known scenes' "$data/log"; then
      echo "skip $name: this build has no scene '$scene'"
      break
    elif ((rc != 0)); then
      echo "FAILED $file (exit $rc):" >&2
      tail -5 "$data/log" >&2
      failed=1
    else
      echo "$file"
    fi
  done
done
exit $failed
