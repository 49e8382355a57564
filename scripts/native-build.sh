#!/usr/bin/env bash
# Configures and builds the native game and its tests, the one way ./play and ./test share (so
# one never rebuilds what the other built):
#   scripts/native-build.sh BUILD_DIR [TARGET...]     (no target: everything)
#   scripts/native-build.sh BUILD_DIR --configure-only
# Installs the Debian packages first (scripts/setup.sh). Warnings are errors. Extra CMake
# arguments come from BRICKTOWN_CMAKE_ARGS; the number of compile jobs from
# scripts/build-jobs.sh (cores and memory; BRICKTOWN_JOBS=N overrides).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift

bash "$root/scripts/setup.sh"
# Extra arguments split on spaces, as a shell would: -DA=1 -DB=2.
read -r -a extra <<< "${BRICKTOWN_CMAKE_ARGS:-}"
cmake -S "$root" -B "$build" -G Ninja -DBRICKTOWN_WARNINGS_AS_ERRORS=ON "${extra[@]}" > /dev/null
if [ "${1:-}" = --configure-only ]; then exit 0; fi
jobs=$(bash "$root/scripts/build-jobs.sh")
echo "build: $build with $jobs jobs ($(nproc) cores, $(awk '/^MemAvailable:/ {printf "%.1f", $2 / 1048576}' /proc/meminfo) GB available; BRICKTOWN_JOBS=N sets the number)"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
