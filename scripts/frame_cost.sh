#!/usr/bin/env bash
# What a frame costs against the floor of this machine's GL (bench_gl_floor: one textured
# full-screen quad a frame), pinned to two cores, offscreen:
#   scripts/frame_cost.sh [--rounds N] [--frames N] [--sizes "540x960 1080x1920"] [--cores 0,1] [--only CASES]
#                         [--versus ASSETS_DIR]
# Each round runs the floor and every case in turn at each size, so that a noisy neighbour hits
# both alike; the table shows the median over the rounds of each run's median and 95th-percentile
# frame, and the ratio of the median to the floor's. Cases: play (level 1 being played), window
# (the win window over a level), menu (the game's own main menu left alone), cold (a first start:
# empty data folder and empty Mesa shader cache, the bot playing into the first level; its row
# gives the first drawn frame's time from the process start and the worst frame after the first
# against the run's median). --versus also runs every case with the game's assets taken from
# another folder (say, the shaders of an older commit: git archive REV assets | tar -x -C DIR),
# alternating with this checkout's, and prints those rows marked "vs". KEELHART_RENDER_SKIP (shader
# or material names) leaves draws out, for finding where the fill goes. Needs a release build with
# the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3 frames=300 sizes="540x960 1080x1920" cores=0,1 only="play window menu cold" versus=""
while (($#)); do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --versus) versus=$(realpath "$2"); shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
game=./build/release/app/keelhart
floor=./build/release/bench/bench_gl_floor
for f in "$game" "$floor"; do [[ -x $f ]] || { echo "no $f: build the release preset first" >&2; exit 1; }; done
export SDL_VIDEODRIVER=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=(taskset -c "$cores")

# Warm caches for the steady cases: one run fills the program binaries and Mesa's cache.
export MESA_SHADER_CACHE_DIR=$work/mesa-warm
mkdir -p "$work/warm"
"${pin[@]}" "$game" --scene window-over-level --frames 120 --dt 0.0166667 --data-dir "$work/warm" >/dev/null 2>&1 || true
"${pin[@]}" "$game" --frames 5 --autoplay --levels 1 --dt 0.0166667 --data-dir "$work/warm" >/dev/null 2>&1 || true

if [[ -n $versus ]]; then
  mkdir -p "$work/warm-vs"
  KEELHART_ASSETS=$versus MESA_SHADER_CACHE_DIR=$work/mesa-warm "${pin[@]}" "$game" --scene window-over-level --frames 120 --dt 0.0166667 --data-dir "$work/warm-vs" >/dev/null 2>&1 || true
  KEELHART_ASSETS=$versus MESA_SHADER_CACHE_DIR=$work/mesa-warm "${pin[@]}" "$game" --frames 5 --autoplay --levels 1 --dt 0.0166667 --data-dir "$work/warm-vs" >/dev/null 2>&1 || true
fi

field() { /usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); r=d["render"] if "render" in d else d
for k in sys.argv[2:]: print(d.get(k, r.get(k)) if k=="firstFrameMs" else r[k])' "$@"; }

run_game() {  # case size out [warm folder]
  local kind=$1 size=$2 out=$3 warm=${4:-$work/warm} data=$work/run
  rm -rf "$data" && mkdir -p "$data"
  local args=(--size "$size" --dt 0.0166667 --seed 7 --report "$out" --data-dir "$data")
  case $kind in
    play) cp -r "$warm/Cache" "$data/"; args+=(--scene play --frames "$frames") ;;
    window) cp -r "$warm/Cache" "$data/"; args+=(--scene window-over-level --frames "$((frames + 100))") ;;
    menu) cp -r "$warm/Cache" "$data/"; args+=(--frames "$frames") ;;
    cold) args+=(--autoplay --levels 1 --frames "$((frames * 2))")
          rm -rf "$work/mesa-cold" && mkdir -p "$work/mesa-cold" ;;
  esac
  if [[ $kind == cold ]]; then
    MESA_SHADER_CACHE_DIR=$work/mesa-cold "${pin[@]}" "$game" "${args[@]}" >/dev/null 2>&1
  else
    "${pin[@]}" "$game" "${args[@]}" >/dev/null 2>&1
  fi
}

declare -A results
for ((r = 0; r < rounds; ++r)); do
  for size in $sizes; do
    "${pin[@]}" "$floor" --size "$size" --frames "$frames" > "$work/floor.json"
    results[floor,$size]+="$(field "$work/floor.json" medianMs p95Ms) "
    for kind in $only; do
      for label in "" ${versus:+vs}; do
        if [[ -n $label ]]; then
          KEELHART_ASSETS=$versus run_game "$kind" "$size" "$work/report.json" "$work/warm-vs" || { echo "$kind vs at $size failed" >&2; continue; }
        else
          run_game "$kind" "$size" "$work/report.json" || { echo "$kind at $size failed" >&2; continue; }
        fi
        if [[ $kind == cold ]]; then
          results[$kind$label,$size]+="$(field "$work/report.json" medianCpuFrameMs maxLaterCpuFrameMs firstFrameMs | paste -sd,) "
        else
          results[$kind$label,$size]+="$(field "$work/report.json" medianCpuFrameMs p95CpuFrameMs | paste -sd,) "
        fi
      done
    done
    results[floor,$size]=$(echo "${results[floor,$size]}" | tr '\n' ' ')
  done
done

kinds=""
for kind in $only; do kinds+="$kind ${versus:+${kind}vs }"; done
/usr/bin/python3 - "$rounds" "$sizes" "$kinds" <<PY
import statistics, sys
rounds, sizes, kinds = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
raw = {$(for k in "${!results[@]}"; do printf '"%s": "%s",' "$k" "${results[$k]}"; done)}
def runs(key):
    vals = raw.get(key, "").replace(",", " ").split()
    return vals
def med(xs): return statistics.median(xs) if xs else float("nan")
print(f"frame cost, median of {rounds} rounds (ms; ratio = median / floor median)")
print(f"{'case':<8}{'size':>11}{'median':>9}{'p95':>9}{'ratio':>7}   notes")
for size in sizes:
    f = [float(x) for x in runs(f"floor,{size}")]
    fm, fp = med(f[0::2]), med(f[1::2])
    print(f"{'floor':<8}{size:>11}{fm:9.2f}{fp:9.2f}{1:7.2f}")
    for k in kinds:
        v = [float(x) for x in runs(f"{k},{size}")]
        if not v: print(f"{k:<8}{size:>11}   (failed)"); continue
        if k.startswith("cold"):
            m, worst, first = med(v[0::3]), med(v[1::3]), med(v[2::3])
            print(f"{k:<8}{size:>11}{m:9.2f}{worst:9.2f}{m / fm:7.2f}   first frame {first:.0f} ms after start; worst later frame {worst / m:.1f}x median")
        else:
            m, p = med(v[0::2]), med(v[1::2])
            print(f"{k:<8}{size:>11}{m:9.2f}{p:9.2f}{m / fm:7.2f}")
PY
