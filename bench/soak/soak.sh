#!/usr/bin/env bash
# Soak run of the real player: plays a package on a private Xvfb (with
# openbox) for a chosen time while xdotool feeds it random input -- pointer
# moves, clicks, double clicks, drags and keys over and around the character
# -- and reports the player's memory (resident set) over time.
#   bench/soak/soak.sh [BUILD_DIR] [MINUTES] [PACKAGE]
# Defaults: build/, 10 minutes, the demo character. Goal: memory flat after
# the first minute; the report gives the growth from the end of the first
# minute to the end of the run, in KiB and KiB per minute.
# Set SOAK_SEED for another input sequence, SOAK_KEEP=DIR to keep the samples.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
MINUTES=${2:-10}
PACKAGE=$(realpath "${3:-$BUILD/examples/demo.zpf}")
PLAYER=$BUILD/src/platform/qt/vezozadore
for f in "$PLAYER" "$PACKAGE"; do
  [ -e "$f" ] || { echo "soak: $f is missing; build first" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "soak: xdotool is missing (scripts/setup.sh)" >&2; exit 1; }

exec bash "$ROOT/tests/e2e/with-xserver.sh" "$BUILD/e2e-artifacts" bash -c '
set -euo pipefail
PLAYER=$1 PACKAGE=$2 MINUTES=$3 SEED=${SOAK_SEED:-1} KEEP=${SOAK_KEEP:-}
WORK=$(mktemp -d)
SAMPLES=$WORK/samples
PID=""
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

"$PLAYER" "$PACKAGE" >"$WORK/player.log" 2>&1 &
PID=$!
sleep 3
kill -0 "$PID" 2>/dev/null || { echo "soak: the player ended at start:" >&2; cat "$WORK/player.log" >&2; exit 1; }

# Random input: a deterministic sequence from the seed (bash RANDOM).
RANDOM=$SEED
SCREEN_W=1024 SCREEN_H=768
SAMPLE_EVERY_S=5
KEYS=(Return space Escape a b Left Right Up Down F1)
rss_kib() { awk "/^VmRSS:/ {print \$2}" "/proc/$1/status"; }
start=$(date +%s)
end=$((start + MINUTES * 60))
next_sample=$start
while [ "$(date +%s)" -lt "$end" ]; do
  kill -0 "$PID" 2>/dev/null || { echo "soak: the player ended after $(( $(date +%s) - start )) s" >&2; exit 1; }
  now=$(date +%s)
  if [ "$now" -ge "$next_sample" ]; then
    echo "$((now - start)) $(rss_kib "$PID")" >>"$SAMPLES"
    next_sample=$((next_sample + SAMPLE_EVERY_S))
  fi
  # Most input goes to where the character is; some goes anywhere.
  eval "$(xdotool search --pid "$PID" --onlyvisible getwindowgeometry --shell 2>/dev/null | head -5)" || true
  if [ $((RANDOM % 4)) -ne 0 ] && [ -n "${X:-}" ]; then
    x=$((X + RANDOM % (${WIDTH:-64} + 1))) y=$((Y + RANDOM % (${HEIGHT:-64} + 1)))
  else
    x=$((RANDOM % SCREEN_W)) y=$((RANDOM % SCREEN_H))
  fi
  case $((RANDOM % 8)) in
    0|1|2) xdotool mousemove "$x" "$y" ;;
    3) xdotool mousemove "$x" "$y" click 1 ;;
    4) xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1 ;;
    5) xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + RANDOM % 60 - 30)) $((y + RANDOM % 60 - 30)) mouseup 1 ;;
    6) xdotool key "${KEYS[$((RANDOM % ${#KEYS[@]}))]}" ;;
    # A right click opens the popup menu; Escape closes it again.
    7) xdotool mousemove "$x" "$y" click 3 sleep 0.3 key Escape ;;
  esac 2>/dev/null || true
  sleep 0.$((RANDOM % 4 + 1))
done
echo "$(( $(date +%s) - start )) $(rss_kib "$PID")" >>"$SAMPLES"
[ -n "$KEEP" ] && cp "$SAMPLES" "$KEEP/soak-samples.txt"
python3 - "$SAMPLES" <<PY
import sys
rows = [tuple(map(int, l.split())) for l in open(sys.argv[1]) if l.strip()]
after_minute = [r for r in rows if r[0] >= 60] or rows[-1:]
(t1, m1), (t2, m2) = after_minute[0], rows[-1]
peak = max(m for _, m in rows)
rate = (m2 - m1) / max((t2 - t1) / 60.0, 1e-9)
print(f"soak: {t2} s, {len(rows)} samples; resident {rows[0][1]} KiB at start, {m1} KiB after the "
      f"first minute, {m2} KiB at the end (peak {peak} KiB)")
print(f"soak: growth after the first minute {m2 - m1:+d} KiB ({rate:+.1f} KiB per minute)")
PY
' soak "$PLAYER" "$PACKAGE" "$MINUTES"
