# A saver started by its own ("Pal.scr /S", no saver daemon) blacks the whole
# screen, the Xfce panel included, with no window decoration, and plays the
# character on it; a one-pixel pointer movement ends both.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

# Two frames of different shapes, so a playing animation shows both: an L of
# 1200 opaque pixels and a square of 1600.
draw_frame "$WORK/ell.png" 60 60 "10,10 49,29" "10,30 29,49"
draw_frame "$WORK/square.png" 60 60 "10,10 49,49"
build_package '{
  "animations": [
    {"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
     "frames": [{"png": "ell.png", "duration": 25}, {"png": "square.png", "duration": 25}]}
  ]
}' "$WORK/char.zpf"
"$ZPF" bundle "$WORK/char.zpf" -o "$WORK/Pal.scr" --player "$PLAYER" >/dev/null

# panel_shows: the panel's strip along the top is not black.
panel_shows() {
  import -window root "$WORK/panel.png" &&
    [ "$(convert "$WORK/panel.png" -crop 1024x32+0+0 -format '%[fx:maxima>0]' info:)" = 1 ]
}
wait_until 10 panel_shows || fail "the panel is not on the screen"

start_saver() {
  "$WORK/Pal.scr" /S >"$WORK/saver.log" 2>&1 &
  SAVER_PID=$!
  PIDS+=("$SAVER_PID")
}
xdotool mousemove --sync 700 500
start_saver

# shot_pixels: the number of character-coloured pixels on the screen, when
# everything else on it is black; fails otherwise.
shot_pixels() {
  import -window root "$WORK/shot.png" || return 1
  local rest
  rest=$(convert "$WORK/shot.png" -fill black -opaque '#cc3366' -format '%[fx:maxima]' info:)
  [ "$rest" = 0 ] || return 1
  convert "$WORK/shot.png" -fill white -opaque '#cc3366' -fill black +opaque white \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
seen_ell=0 seen_square=0
both_frames_seen() {
  local n
  n=$(shot_pixels) || return 1
  [ "$n" = 1200 ] && seen_ell=1
  [ "$n" = 1600 ] && seen_square=1
  [ $seen_ell = 1 ] && [ $seen_square = 1 ]
}
end=$((SECONDS + 20))
until both_frames_seen; do
  kill -0 "$SAVER_PID" 2>/dev/null || fail "the saver ended by itself: $(cat "$WORK/saver.log")"
  [ $SECONDS -ge $end ] && fail "no black screen with the animating character on it (frames seen: L $seen_ell, square $seen_square)"
  sleep 0.1
done

# The black window is the saver's own, over the whole screen and undecorated.
cover=""
for id in $(xdotool search --onlyvisible --pid "$SAVER_PID"); do
  if xwininfo -id "$id" | grep -q "Width: 1024$" && xwininfo -id "$id" | grep -q "Height: 768$"; then cover=$id; fi
done
[ -n "$cover" ] || fail "the saver has no window over the whole screen"
read -r CX CY < <(window_origin "$cover")
[ "$CX $CY" = "0 0" ] || fail "the black window is not at the screen's corner ($CX $CY)"

# Still there without input.
sleep 1
kill -0 "$SAVER_PID" 2>/dev/null || fail "the saver ended without any input"

xdotool mousemove_relative 1 0
wait_until 2 process_gone "$SAVER_PID" || fail "a one-pixel movement did not end the saver"
wait "$SAVER_PID" || fail "the saver ended with status $?"
wait_until 10 panel_shows || fail "the black screen outlived the saver"

# The saver holds the keyboard: a key ends it wherever the focus was.
start_saver
# (The character may play over the strip: its colour does not count.)
panel_covered() {
  import -window root "$WORK/panel.png" &&
    [ "$(convert "$WORK/panel.png" -crop 1024x32+0+0 -fill black -opaque '#cc3366' \
          -format '%[fx:maxima>0]' info:)" = 0 ]
}
wait_until 15 panel_covered || fail "the saver did not black the screen a second time"
xdotool key --clearmodifiers a
wait_until 2 process_gone "$SAVER_PID" || fail "a key press did not end the saver"
wait "$SAVER_PID" || fail "the saver ended with status $?"
echo "ok"
