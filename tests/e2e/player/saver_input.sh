# A character run as a screen saver ("Pal.scr /S") ends on user input: a
# pointer movement of one pixel anywhere on the screen, or a key press.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

standard_package "$WORK/char.zpf"
"$ZPF" bundle "$WORK/char.zpf" -o "$WORK/Pal.scr" --player "$PLAYER" >/dev/null

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# start_saver: the pointer parked away from where the character appears.
start_saver() {
  xdotool mousemove --sync 3 3
  "$WORK/Pal.scr" /S >>"$WORK/saver.log" 2>&1 &
  SAVER_PID=$!
  PIDS+=("$SAVER_PID")
  wait_until 15 character_window "$SAVER_PID" 60 60 || fail "the saver's character did not appear"
  SAVER_WINDOW=$(character_window "$SAVER_PID" 60 60)
  # Without input it keeps running.
  sleep 1
  kill -0 "$SAVER_PID" 2>/dev/null || fail "the saver ended without any input ($(cat "$WORK/saver.log"))"
}

# ends_within MS: the saver's process is gone within MS milliseconds of now.
ends_within() {
  local limit=$1 start
  start=$(now_ms)
  while kill -0 "$SAVER_PID" 2>/dev/null; do
    [ $(($(now_ms) - start)) -gt "$limit" ] && return 1
    sleep 0.02
  done
  wait "$SAVER_PID" || fail "the saver ended with a failure status"
}

start_saver
xdotool mousemove_relative 1 0
ends_within 1000 || fail "a one-pixel movement did not end the saver within a second"

start_saver
xdotool windowfocus --sync "$SAVER_WINDOW"
xdotool key --clearmodifiers a
ends_within 1000 || fail "a key press did not end the saver within a second"
echo "ok"
