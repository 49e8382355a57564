#!/usr/bin/env bash
# Builds the web page's game into build-web/site (index.html, bricktown.js/.wasm/.data, their
# .br/.gz twins and files.json):
#   scripts/build-web.sh [build dir, default build-web]
# Installs what it needs first (scripts/setup-web.sh). Emscripten's configuration and its cache of
# system libraries live inside the build dir, so nothing is written outside the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BRICKTOWN_WEB_BUILD_DIR:-build-web}}
bash scripts/setup-web.sh "$build"
mkdir -p "$build"
build=$(cd "$build" && pwd)

# Emscripten's tools are node programs that need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
# Debian ships the system libraries prebuilt in a read-only cache; the build's own cache links to
# them and builds what is missing (if anything) into the tree.
em="$build/emscripten"
if [ ! -f "$em/config" ]; then
  mkdir -p "$em/cache"
  cp -rs /usr/share/emscripten/cache/. "$em/cache/"
  rm -f "$em/cache/cache.lock"
  { grep -vE '^(CACHE|FROZEN_CACHE)[[:space:]]*=' /usr/share/emscripten/.emscripten
    echo "CACHE = '$em/cache'"
    echo "FROZEN_CACHE = False"; } > "$em/config.new"
  mv "$em/config.new" "$em/config"
fi
export EM_CONFIG="$em/config"
unset EM_CACHE

if [ ! -f "$build/build.ninja" ]; then
  emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRICKTOWN_WARNINGS_AS_ERRORS=ON > /dev/null
fi
jobs=$(bash scripts/build-jobs.sh)
echo "build-web: building with $jobs jobs (cores and memory; BRICKTOWN_JOBS=N sets the number)"
cmake --build "$build" --parallel "$jobs"
# Brotli and gzip twins of the game's files, and their sizes for the page's progress line.
node tests/web/compress-site.mjs "$build/site"
echo "build-web: $build/site is ready (serve it: node tests/web/serve.mjs)"
