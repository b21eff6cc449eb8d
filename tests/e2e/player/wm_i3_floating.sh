# Under i3's stock configuration the character floats at its own size instead
# of being tiled, and stands on the work area above i3bar, although i3
# publishes no _NET_WORKAREA (the bar's strut tells where the work area ends).
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

draw_frame "$WORK/idle.png" 60 60 "10,10 49,49"
build_package '{
  "options": {"draggable": true},
  "animations": [
    {"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 5,
     "frames": [{"png": "idle.png", "duration": 20}]}
  ]
}' "$WORK/stand.zpf"

bar() { xdotool search --onlyvisible --class i3bar 2>/dev/null | head -n1; }
wait_until 40 bash -c "xdotool search --onlyvisible --class i3bar | grep -q ." || fail "i3bar did not start"
BAR=$(bar)
read -r _ BAR_Y < <(window_origin "$BAR")

# i3 makes floating windows at least 75 pixels wide; the shape still cuts the
# character out. A tiled window would be as high as the workspace.
floating_window() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null); do
    xwininfo -id "$id" | grep -q "Height: 60\$" && { echo "$id"; return 0; }
  done
  return 1
}
start_player "$WORK/stand.zpf"
wait_until 15 floating_window || fail "the character was not shown at its own size (tiled?)"
WIN=$(floating_window)
sleep 0.5
read -r X Y < <(window_origin "$WIN")
[ "$X" -eq 0 ] || fail "the character stands at x $X, not at the left edge"
[ $((Y + 60)) -eq "$BAR_Y" ] || fail "the character's bottom is at $((Y + 60)), the bar's top at $BAR_Y"
kill -TERM "$PLAYER_PID"
wait_until 10 process_gone "$PLAYER_PID" || fail "the player did not end on SIGTERM"
echo "ok"
