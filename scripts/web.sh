#!/usr/bin/env bash
# The browser build: installs emscripten and Chromium, builds the libraries the game links (SDL2,
# Bullet, SQLite, FreeType) once from Debian's source packages into a cache outside the tree, then
# builds the game into build/web/.
#   scripts/web.sh                 set up and build
#   scripts/web.sh --serve [PORT]  build, then serve build/web on 127.0.0.1 (default port 8080)
#   scripts/web.sh --test          build, then run the browser tests (tests/web, headless Chromium)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=${KEELHART_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keelhart-web}
jobs=${KEELHART_WEB_JOBS:-6}
# Debian's emscripten finds its JavaScript tools (acorn, ...) through Debian's node modules; the
# machine's own node runs them.
export NODE_PATH=/usr/share/nodejs

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

install_packages() {
  local missing=() p
  for p in emscripten chromium dpkg-dev xz-utils tcl; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing missing packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Source packages come from the same archive as the machine's binary packages.
enable_sources() {
  local list=/etc/apt/sources.list.d/keelhart-web-src.sources
  if [ ! -f "$list" ]; then
    local uris suites
    uris=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    suites=$(awk '/^Suites:/ {$1=""; print substr($0, 2); exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "${uris:-http://deb.debian.org/debian}" "${suites:-bookworm bookworm-updates}" | "${sudo[@]}" tee "$list" > /dev/null
    "${sudo[@]}" apt-get update -qq
  fi
}

# fetch PKG: unpacks Debian's source of PKG under $cache/src and prints its folder.
fetch() {
  local pkg=$1 version dir
  version=$(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -V | tail -1)
  dir=$cache/src/$pkg-$version
  if [ ! -d "$dir/done" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    # apt's note that root downloads without its sandbox says nothing here.
    (cd "$dir" && apt-get source -qq --download-only "$pkg=$version" 2>&1 > /dev/null | { grep -v unsandboxed || true; } >&2 &&
      dpkg-source -x --no-check ./*.dsc tree > /dev/null && mkdir done)
  fi
  echo "$dir"
}

# build NAME SRC_DIR CMAKE_ARGS...: builds and installs one library into $cache/prefix once per version.
build_cmake() {
  local name=$1 src=$2; shift 2
  local stamp=$cache/prefix/.built-$name-$(basename "$src")
  [ -f "$stamp" ] && return
  echo "Building $name for the web ($(basename "$src"))"
  local bdir=$cache/build/$(basename "$src")
  rm -rf "$bdir" && mkdir -p "$cache/build"
  emcmake cmake -S "$src/tree" -B "$bdir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$cache/prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" > "$bdir.log" 2>&1 || { tail -30 "$bdir.log"; exit 1; }
  cmake --build "$bdir" -j "$jobs" >> "$bdir.log" 2>&1 || { tail -30 "$bdir.log"; exit 1; }
  cmake --install "$bdir" >> "$bdir.log" 2>&1 || { tail -30 "$bdir.log"; exit 1; }
  touch "$stamp"
}

# SQLite's source tree makes its one-file amalgamation with tclsh; that file is compiled by emcc.
# One thread, and no write-ahead log: its shared-memory index needs a mapping that a page's file
# system cannot share; the data folder reaches IndexedDB in one transaction anyway.
sqlite_flags=(-O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DEFAULT_MEMSTATUS=0)
build_sqlite() {
  local src=$1
  local stamp=$cache/prefix/.built-sqlite-$(basename "$src")-$(echo "${sqlite_flags[*]}" | md5sum | cut -c1-8)
  [ -f "$stamp" ] && return
  echo "Building sqlite for the web ($(basename "$src"))"
  local bdir=$cache/build/$(basename "$src")
  rm -rf "$bdir" && mkdir -p "$bdir" "$cache/prefix/lib" "$cache/prefix/include"
  (cd "$bdir" && "$src/tree/configure" > ../sqlite.log 2>&1 && make -j "$jobs" sqlite3.c >> ../sqlite.log 2>&1) ||
    { tail -30 "$cache/build/sqlite.log"; exit 1; }
  emcc "${sqlite_flags[@]}" -c "$bdir/sqlite3.c" -o "$bdir/sqlite3.o"
  emar rcs "$cache/prefix/lib/libsqlite3.a" "$bdir/sqlite3.o"
  cp "$bdir/sqlite3.h" "$cache/prefix/include/"
  touch "$stamp"
}

setup() {
  install_packages
  enable_sources
  mkdir -p "$cache/prefix"
  local t0=$SECONDS
  build_cmake sdl2 "$(fetch libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  build_cmake bullet "$(fetch bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF
  build_cmake freetype "$(fetch freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  build_sqlite "$(fetch sqlite3)"
  [ $((SECONDS - t0)) -gt 1 ] && echo "Web libraries ready in $((SECONDS - t0)) s ($cache/prefix)"
  return 0
}

# Links to the host's header-only libraries, and to nothing else of /usr/include.
host_include() {
  local dir=$cache/host-include multiarch
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  mkdir -p "$dir/glibconfig"
  local link
  for link in boost:/usr/include/boost nlohmann:/usr/include/nlohmann glm:/usr/include/glm CLI:/usr/include/CLI \
    stb:/usr/include/stb curl:/usr/include/$multiarch/curl libnotify:/usr/include/libnotify; do
    ln -sfn "${link#*:}" "$dir/${link%%:*}"
  done
  ln -sfn "/usr/lib/$multiarch/glib-2.0/include/glibconfig.h" "$dir/glibconfig/glibconfig.h"
}

build_game() {
  local obj=$root/build/web-obj out=$root/build/web t0=$SECONDS
  mkdir -p "$root/build"
  host_include
  emcmake cmake -S "$root" -B "$obj" -DCMAKE_BUILD_TYPE=Release -DKEELHART_TESTS=OFF -DKEELHART_BENCH=OFF \
    -DKEELHART_WEB_PREFIX="$cache/prefix" -DKEELHART_WEB_HOST_INCLUDE="$cache/host-include" > "$obj.log" 2>&1 ||
    { cat "$obj.log"; exit 1; }
  cmake --build "$obj" --target keelhart -j "$jobs"
  rm -rf "$out" && mkdir -p "$out"
  cp "$obj/app/keelhart.js" "$obj/app/keelhart.wasm" "$obj/app/keelhart.data" "$root/platform/web/index.html" "$out/"
  # Served pre-compressed where the server can; the sizes are the download budget.
  local f raw=0 gz=0
  for f in "$out"/*; do
    gzip -9 -k -n -f "$f"
    raw=$((raw + $(stat -c %s "$f")))
    gz=$((gz + $(stat -c %s "$f.gz")))
  done
  echo "build/web: $((raw / 1024)) KiB, $((gz / 1024)) KiB gzip-compressed (game built in $((SECONDS - t0)) s)"
}

serve() {
  local port=${1:-8080}
  echo "Keelhart for the browser: http://127.0.0.1:$port/index.html"
  cd "$root/build/web" && exec /usr/bin/python3 -m http.server --bind 127.0.0.1 "$port"
}

# The browser tests' packages are pinned by tests/web/package-lock.json.
run_tests() {
  (cd "$root/tests/web" && { npm ls --silent > /dev/null 2>&1 || npm ci --no-audit --no-fund --silent; })
  # Each file drives its own Chromium, whose software WebGL wants about two cores.
  local files=$(($(nproc) / 4))
  node --test --test-concurrency="$((files > 0 ? files : 1))" "$root/tests/web/"
}

setup
build_game
case "${1:-}" in
  --serve) serve "${2:-8080}" ;;
  --test) run_tests ;;
esac
