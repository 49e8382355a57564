#!/usr/bin/env bash
# Installs what the web build and its browser tests need: the web toolchain, the browser, and
# Bullet's Debian source package (the web build compiles Bullet itself), fetched once into
# <build dir>/deps. Then, from the npm registry at the versions their lock files pin, the page's
# navigation (Recast and Detour compiled to WebAssembly, engine/navigation/web, into
# <build dir>/deps/navigation) and the browser-test tooling (tests/web).
# What it changes outside the tree: Debian packages (apt-get update and install), and, when no
# apt source offers source packages, a new /etc/apt/sources.list.d/bricktown-src.sources. Inside
# it: <build dir>/deps and tests/web/node_modules.
# Safe to run again: what is already there is left as it is.
#   scripts/setup-web.sh [build dir, default build-web]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}

packages=(emscripten node-acorn dpkg-dev chromium npm)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm may come with a Node.js that is not Debian's; then it is there without its Debian package.
if [[ " ${missing[*]} " == *" npm "* ]] && command -v npm > /dev/null; then
  missing=("${missing[@]/npm/}")
fi
read -r -a missing <<< "${missing[*]}"

# Bullet's source comes from a deb-src line for bookworm main; add one when no source list has it.
has_deb_src() {
  grep -rqsE '^[[:space:]]*deb-src[[:space:]].*bookworm[[:space:]]+main' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null && return 0
  # deb822 files: a stanza whose Types list deb-src and whose Suites hold bookworm.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN{RS=""} /Types:[^\n]*deb-src/ && /Suites:[^\n]*bookworm([ \n]|$)/ && /Components:[^\n]*main/ {found=1} END{exit !found}' "$f" && return 0
  done
  return 1
}

updated=0
apt_update() {
  if [ $updated -eq 0 ]; then "${sudo_cmd[@]}" apt-get update -qq; updated=1; fi
}

bullet_dir=$(ls -d "$build"/deps/bullet-*/ 2>/dev/null | head -n 1 || true)

if [ -z "$bullet_dir" ] && ! has_deb_src; then
  echo "setup-web: adding a deb-src line for bookworm main"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  else
    uri=$(awk '$1=="deb" && $0 ~ /bookworm/ {for(i=2;i<=NF;i++) if ($i ~ /^(https?|file):/) {print $i; exit}}' /etc/apt/sources.list 2>/dev/null || true)
  fi
  uri=${uri:-http://deb.debian.org/debian}
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$uri" |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/bricktown-src.sources > /dev/null
  updated=0
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  apt_update
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -z "$bullet_dir" ]; then
  echo "setup-web: fetching Bullet's source package"
  apt_update
  mkdir -p "$build/deps"
  (cd "$build/deps" && apt-get source -qq bullet > /dev/null)
  bullet_dir=$(ls -d "$build"/deps/bullet-*/ | head -n 1)
fi

# The page's navigation: installed from the committed lock file into the build dir, from where the
# web build copies it into the site.
nav_dir=$build/deps/navigation
case "$nav_dir" in /*) ;; *) nav_dir=$(pwd)/$nav_dir ;; esac
wanted=$(node -p "require('./engine/navigation/web/package-lock.json').packages['node_modules/@recast-navigation/wasm'].version")
have=$(node -p "try { require('$nav_dir/node_modules/@recast-navigation/wasm/package.json').version } catch { '' }")
if [ "$wanted" != "$have" ]; then
  echo "setup-web: installing the page's navigation (Recast/Detour $wanted)"
  mkdir -p "$nav_dir"
  cp engine/navigation/web/package.json engine/navigation/web/package-lock.json "$nav_dir/"
  (cd "$nav_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi

# The browser tests' tooling; it never downloads a browser (Debian's chromium drives the tests).
wanted=$(node -p "require('./tests/web/package-lock.json').packages['node_modules/playwright-core'].version")
have=$(node -p "try { require('./tests/web/node_modules/playwright-core/package.json').version } catch { '' }")
if [ "$wanted" != "$have" ]; then
  echo "setup-web: installing the browser-test tooling"
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
echo "setup-web: ready (bullet source: ${bullet_dir%/})"
