#!/usr/bin/env bash
# Builds the web page's game (scripts/build-web.sh) and runs its browser tests (tests/web) in
# Debian's chromium: scripts/test-web.sh [build dir, default build-web]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BRICKTOWN_WEB_BUILD_DIR:-build-web}}
bash scripts/build-web.sh "$build"
BRICKTOWN_WEB_SITE="$(cd "$build" && pwd)/site" node --test tests/web/serve.test.mjs tests/web/navigation.test.mjs tests/web/game.test.mjs
