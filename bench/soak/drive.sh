#!/usr/bin/env bash
# The soak run on its X server (see soak.sh, which starts it):
#   drive.sh PLAYER PACKAGE MINUTES PROBE MENU_ENTRIES
set -euo pipefail
PLAYER=$1 PACKAGE=$2 MINUTES=$3 PROBE=$4 MENU_ENTRIES=$5 SEED=${SOAK_SEED:-1} KEEP=${SOAK_KEEP:-}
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
# The character window: the first window the player shows (its balloons,
# canvases and forms come later). Every other window of the player is
# closed now and then.
CHARACTER_WINDOW=""
for _ in $(seq 1 150); do
  kill -0 "$PID" 2>/dev/null || { echo "soak: the player ended at start:" >&2; cat "$WORK/player.log" >&2; exit 1; }
  CHARACTER_WINDOW=$(xdotool search --pid "$PID" --onlyvisible 2>/dev/null | sort -n | head -n 1) || true
  [ -n "$CHARACTER_WINDOW" ] && break
  sleep 0.1
done
[ -n "$CHARACTER_WINDOW" ] || { echo "soak: the player showed no window" >&2; exit 1; }
sleep 2

# Random input: a deterministic sequence from the seed (bash RANDOM).
RANDOM=$SEED
SCREEN_W=1024 SCREEN_H=768
SAMPLE_EVERY_S=5
KEYS=(Return space Escape a b Left Right Up Down F1)
rss_kib() { awk "/^VmRSS:/ {print \$2}" "/proc/$1/status"; }
# Asks every window of the player but the character window to close, as a
# window manager would.
close_others() {
  local w
  for w in $(xdotool search --pid "$PID" --onlyvisible 2>/dev/null); do
    [ "$w" = "$CHARACTER_WINDOW" ] || "$PROBE" close "$w"
  done
}
# Where the character is: X, Y, WIDTH, HEIGHT of its window.
locate() {
  X="" Y="" WIDTH="" HEIGHT=""
  eval "$(xdotool getwindowgeometry --shell "$CHARACTER_WINDOW" 2>/dev/null)" || true
}
# menu_entry K J: opens the menu on the character and picks the K-th entry
# from the top, or the J-th of its submenu when it has one.
mapfile -t ENTRIES <<< "$MENU_ENTRIES"
menu_entry() {
  locate
  [ -n "${X:-}" ] || return 0
  local keys=() i before shown
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  keys+=(Right)
  for ((i = 0; i < $2; i++)); do keys+=(Down); done
  # The keys go to the menu once it shows: a new window of the player. A
  # click that fell through the shape of the character opened the desktop
  # menu, if anything: Escape closes it.
  before=$(xdotool search --pid "$PID" --onlyvisible 2>/dev/null | wc -l) || true
  local cx=$((X + ${WIDTH:-64} / 2)) cy=$((Y + ${HEIGHT:-64} / 2))
  xdotool mousemove $((cx < 0 ? 0 : cx)) $((cy < 0 ? 0 : cy)) click 3
  for i in $(seq 1 30); do
    shown=$(xdotool search --pid "$PID" --onlyvisible 2>/dev/null | wc -l) || true
    if [ "$shown" -gt "$before" ]; then
      xdotool key "${keys[@]}" Return
      return 0
    fi
    sleep 0.1
  done
  xdotool key Escape
}
start=$(date +%s)
end=$((start + MINUTES * 60))
next_sample=$start
echo "0 $(rss_kib "$PID")" >>"$SAMPLES"
next_sample=$((next_sample + SAMPLE_EVERY_S))
for entry in "${ENTRIES[@]}"; do
  [ -n "$entry" ] || continue
  menu_entry $entry 2>/dev/null || true
  sleep 0.5
  close_others 2>/dev/null || true
  xdotool key Escape key Escape 2>/dev/null || true
done
# Then each kind of input once on the character: a click, a double click, a
# drag and every key.
locate
if [ -n "${X:-}" ]; then
  cx=$((X + ${WIDTH:-64} / 2)) cy=$((Y + ${HEIGHT:-64} / 2))
  { xdotool mousemove "$cx" "$cy" click 1; sleep 1
    xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 80 1; sleep 1
    xdotool mousemove "$cx" "$cy" mousedown 1 mousemove $((cx + 20)) $((cy + 10)) mouseup 1; sleep 1
    for key in "${KEYS[@]}"; do xdotool key "$key"; sleep 0.2; done
  } 2>/dev/null || true
  close_others 2>/dev/null || true
fi
while [ "$(date +%s)" -lt "$end" ]; do
  kill -0 "$PID" 2>/dev/null || { echo "soak: the player ended after $(( $(date +%s) - start )) s" >&2; exit 1; }
  now=$(date +%s)
  if [ "$now" -ge "$next_sample" ]; then
    rss=$(rss_kib "$PID")
    # With SOAK_KEEP, a step of growth after the first minute leaves a
    # picture of the screen: what the character had just done.
    if [ -n "$KEEP" ] && [ $((now - start)) -ge 60 ] && [ $((rss - ${last_rss:-rss})) -ge 256 ]; then
      import -window root "$KEEP/soak-step-$((now - start))s.png" 2>/dev/null || true
    fi
    last_rss=$rss
    echo "$((now - start)) $rss" >>"$SAMPLES"
    next_sample=$((next_sample + SAMPLE_EVERY_S))
  fi
  # Most input goes to where the character is; some goes anywhere.
  locate
  if [ $((RANDOM % 4)) -ne 0 ] && [ -n "${X:-}" ]; then
    x=$((X + RANDOM % (${WIDTH:-64} + 1))) y=$((Y + RANDOM % (${HEIGHT:-64} + 1)))
  else
    x=$((RANDOM % SCREEN_W)) y=$((RANDOM % SCREEN_H))
  fi
  # Every point lies on the screen: a character dragged partly off it has a
  # negative corner, and xdotool takes a negative number for an option.
  to_x=$((x + RANDOM % 60 - 30)) to_y=$((y + RANDOM % 60 - 30))
  x=$((x < 0 ? 0 : x)) y=$((y < 0 ? 0 : y))
  to_x=$((to_x < 0 ? 0 : to_x)) to_y=$((to_y < 0 ? 0 : to_y))
  case $((RANDOM % 10)) in
    0|1|2) xdotool mousemove "$x" "$y" ;;
    3) xdotool mousemove "$x" "$y" click 1 ;;
    4) xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1 ;;
    5) xdotool mousemove "$x" "$y" mousedown 1 mousemove "$to_x" "$to_y" mouseup 1 ;;
    6) xdotool key "${KEYS[$((RANDOM % ${#KEYS[@]}))]}" ;;
    # A right click opens the popup menu; Escape closes it again (twice: the
    # pointer may have opened a submenu).
    7) xdotool mousemove "$x" "$y" click 3 sleep 0.3 key Escape key Escape ;;
    8) [ -n "${ENTRIES[0]}" ] && menu_entry ${ENTRIES[$((RANDOM % ${#ENTRIES[@]}))]} ;;
    9) close_others ;;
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
# What stays, apart from what the character happens to be doing at the two
# instants (music plays on a decoder of its own, a balloon has its picture):
# the lowest resident size of the second minute against that of the last.
second = [m for t, m in rows if 60 <= t < 120]
last = [m for t, m in rows if t >= t2 - 60]
if second and last and t2 >= 180:
    print(f"soak: lowest of the last minute against lowest of the second: {min(last) - min(second):+d} KiB")
PY
