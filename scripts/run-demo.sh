#!/usr/bin/env bash
# Plays the demo character. Until the real desktop window exists, it runs
# headless on the simulated desktop and prints the character's trace.
set -euo pipefail
BUILD=${1:-build}
PKG="$BUILD/examples/demo.zpf"
if [ ! -f "$PKG" ]; then
  echo "run-demo: the demo character has not been built yet ($PKG)" >&2
  exit 1
fi
exec "$BUILD/zpf" run "$PKG" --until 10000
