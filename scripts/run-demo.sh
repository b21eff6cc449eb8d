#!/usr/bin/env bash
# Plays the demo character. Until the real desktop window exists, it runs
# headless on the simulated desktop and prints the character's trace.
set -euo pipefail
BUILD=${1:-build}
PKG="$BUILD/examples/demo.zpf"
if [ ! -f "$PKG" ]; then
  echo "run-demo: the demo character has not been built ($PKG)" >&2
  exit 1
fi
if "$BUILD/zpf" --help | grep -q '^  run '; then
  exec "$BUILD/zpf" run "$PKG" --until 10000
fi
echo "run-demo: the headless player is not built yet; showing the demo package instead" >&2
"$BUILD/zpf" info "$PKG"
