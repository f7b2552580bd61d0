#!/usr/bin/env bash
# Builds the laboratory's web page with Emscripten: a folder of static files,
# DIR/page (DIR defaults to build-web), that any static web server can serve,
# and the same page as one file, DIR/orventila.html, to open from the disk.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$src/build-web}"
command -v emcmake >/dev/null || "$src/scripts/deps.sh" emscripten cmake
# Emscripten's optimiser is a Node script that needs Debian's acorn module.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release -DORVENTILA_QT=OFF -DORVENTILA_TESTS=OFF >/dev/null
# Under make (the native build calls this script) the jobs come from make's pool.
jobs=(-j"$(nproc)")
[[ "${MAKEFLAGS:-}" == *jobserver* ]] && jobs=()
cmake --build "$out" --target orventila_ship "${jobs[@]}"
echo "The page is in $out/page; the one-file page is $out/orventila.html"
