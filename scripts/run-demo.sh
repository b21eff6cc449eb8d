#!/usr/bin/env bash
# Plays the demo character, Bimble, on your desktop. Without a display (a
# console, CI) it plays headless on the simulated desktop and prints the
# character's trace instead.
set -euo pipefail
BUILD=${1:-build}
PKG="$BUILD/examples/demo.zpf"
PLAYER="$BUILD/src/platform/qt/vezozadore"
if [ ! -f "$PKG" ]; then
  echo "run-demo: the demo character has not been built yet ($PKG)" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}" ] && [ -x "$PLAYER" ]; then
  exec "$PLAYER" "$PKG"
fi
echo "run-demo: no X display; playing headless for 10 seconds" >&2
exec "$BUILD/zpf" run "$PKG" --until 10000
