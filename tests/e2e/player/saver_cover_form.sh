# A saver that blacks the screen itself ("Pal.scr /S", no saver daemon) shows
# what its character opens above the black screen: a form shown at start and
# the error box of a script stay on top of it, and a pointer movement or a key
# still ends the saver while the box is open.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

draw_frame "$WORK/idle.png" 60 60 "0,0 59,59"
# The second-clock script fails once (its formula is a text that does not
# compute), which brings up the error box.
build_package '{
  "variables": [
    {"name": "FAILED", "type": "integer", "value": 0},
    {"name": "RESULT", "type": "integer", "value": 0},
    {"name": "WORD", "type": "text", "value": "2 + )"}
  ],
  "scripts": [
    {"name": "Card", "trigger": "start", "actions": [{"action": "Show Form", "params": [{"form": "CARD"}, 0]}]},
    {"name": "Fail", "trigger": "second", "actions": [
      {"action": "If", "params": [{"text": "<%FAILED%> = 0"}]},
      {"action": "Set Number Variable", "params": [{"variable": "FAILED"}, {"formula": "1"}]},
      {"action": "Set Number Variable", "params": [{"variable": "RESULT"}, {"formula": "<%WORD%>"}]},
      {"action": "End If"}]}
  ],
  "animations": [
    {"name": "Rest", "kind": "idle", "repeat": 0, "placement": 18,
     "frames": [{"png": "idle.png", "duration": 20}]}
  ],
  "forms": [
    {"name": "CARD", "caption": "Saver card", "border": "none", "position": "designed",
     "color": "#33aa55", "left": 100, "top": 100, "width": 200, "height": 120, "controls": []}
  ]
}' "$WORK/char.zpf"
"$ZPF" bundle "$WORK/char.zpf" -o "$WORK/Pal.scr" --player "$PLAYER" >/dev/null

# start_saver: starts it and waits for the black screen and the form.
start_saver() {
  "$WORK/Pal.scr" /S >"$WORK/saver.log" 2>&1 &
  SAVER_PID=$!
  PIDS+=("$SAVER_PID")
  wait_until 15 character_window "$SAVER_PID" 1024 768 || fail "the saver did not black the screen"
  COVER=$(character_window "$SAVER_PID" 1024 768)
  wait_until 10 character_window "$SAVER_PID" 200 120 || fail "the form did not appear"
  FORM=$(character_window "$SAVER_PID" 200 120)
}
xdotool mousemove --sync 900 20
start_saver
# box_window: the error box, the saver's visible window that is none of the others.
box_window() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$SAVER_PID" 2>/dev/null); do
    [ "$id" = "$COVER" ] || [ "$id" = "$FORM" ] && continue
    xwininfo -id "$id" | grep -q "Width: 60$" && continue
    xwininfo -id "$id" | grep -q "Map State: IsViewable" && { echo "$id"; return 0; }
  done
  return 1
}
wait_until 10 box_window || fail "the error box did not appear"
BOX=$(box_window)

# stacked_above LOWER UPPER: among the root's children (listed top first)
# UPPER comes before LOWER.
stacked_above() {
  xwininfo -root -children | awk -v lower="$(printf '0x%x' "$1")" -v upper="$(printf '0x%x' "$2")" '
    $1 == lower {l = NR} $1 == upper {u = NR} END {exit !(l && u && u < l)}'
}
# pixel X Y: the screen colour there, "#rrggbb".
pixel() {
  import -window root "$WORK/shot.png" &&
    convert "$WORK/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6 | sed 's/^/#/' | tr 'A-F' 'a-f'
}
form_seen() { [ "$(pixel 200 160)" = "#33aa55" ]; }
box_seen() {
  read -r BX BY < <(window_origin "$BOX")
  [ "$(pixel $((BX + 5)) $((BY + 5)))" != "#000000" ]
}
# Seen for a while: the cover rises again twice a second.
for _ in 1 2 3; do
  stacked_above "$COVER" "$FORM" || fail "the form is below the black screen"
  stacked_above "$COVER" "$BOX" || fail "the error box is below the black screen"
  wait_until 2 form_seen || fail "the form does not show on the black screen ($(pixel 200 160))"
  wait_until 2 box_seen || fail "the error box does not show on the black screen"
  sleep 0.6
done

xdotool mousemove_relative 1 0
wait_until 3 process_gone "$SAVER_PID" || fail "a pointer movement did not end the saver with its error box open"

start_saver
wait_until 10 box_window || fail "the error box did not appear the second time"
xdotool key --clearmodifiers a
wait_until 3 process_gone "$SAVER_PID" || fail "a key did not end the saver with its error box open"
echo "ok"
