#!/usr/bin/env bash
# Soak run of the real player: plays a package on a private Xvfb (with
# openbox) for a chosen time while xdotool feeds it random input -- pointer
# moves, clicks, double clicks, drags and keys over and around the character,
# entries of its menu, and closing the forms and windows they open -- and
# reports the player's memory (resident set) over time.
#   bench/soak/soak.sh [BUILD_DIR] [MINUTES] [PACKAGE]
# Defaults: build/, 10 minutes, the demo character. The first minute begins
# with a walk through the package's menu (each entry and the entries of its
# submenus once) and each kind of input once on the character, so what the
# player does the first time it does it (a form built, a font's glyphs drawn,
# the sound device opened) happens in that minute. Goal: memory
# flat after the first minute; the report gives the growth from the end of
# the first minute to the end of the run, in KiB and KiB per minute, and the
# lowest resident size of the last minute against that of the second (what
# stays, whatever the character was doing at the two instants).
# Set SOAK_SEED for another input sequence, SOAK_KEEP=DIR to keep the samples
# (and a screenshot at each step of growth after the first minute).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
MINUTES=${2:-10}
PACKAGE=$(realpath "${3:-$BUILD/examples/demo.zpf}")
PLAYER=$BUILD/src/platform/qt/vezozadore
PROBE=$BUILD/tests/e2e/e2e_xprobe
ZPF=$BUILD/zpf
for f in "$PLAYER" "$PACKAGE" "$PROBE" "$ZPF"; do
  [ -e "$f" ] || { echo "soak: $f is missing; build first" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "soak: xdotool is missing (scripts/setup.sh)" >&2; exit 1; }
# The package's own menu entries as "K J" pairs: the K-th entry from the top,
# and the J-th entry of its submenu when it has one. The program's own
# entries below them (Close among them) are left alone.
MENU_ENTRIES=$("$ZPF" dump "$PACKAGE" | python3 -c '
import json, sys
menus = json.load(sys.stdin).get("menus", [])
tops = [m["caption"] for m in menus if not m.get("parent")]
for k, caption in enumerate(tops, 1):
    below = sum(1 for m in menus if m.get("parent") == caption)
    for j in range(max(below, 1)):
        print(k, j)
')

exec bash "$ROOT/tests/e2e/with-xserver.sh" "$BUILD/e2e-artifacts" \
  bash "$ROOT/bench/soak/drive.sh" "$PLAYER" "$PACKAGE" "$MINUTES" "$PROBE" "$MENU_ENTRIES"
