# A draggable character follows the mouse while the left button is held.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

standard_package "$WORK/char.zpf"
start_player "$WORK/char.zpf"
wait_until 15 character_window "$PLAYER_PID" 60 60 || fail "the character window did not appear"
WIN=$(character_window "$PLAYER_PID" 60 60)
read -r X Y < <(window_origin "$WIN")

xdotool mousemove --sync $((X + 15)) $((Y + 15))
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove --sync $((X + 15 + step * 12)) $((Y + 15 + step * 7))
  sleep 0.05
done
xdotool mouseup 1

moved_by() {
  read -r NX NY < <(window_origin "$WIN")
  [ "$NX" -eq $((X + 120)) ] && [ "$NY" -eq $((Y + 70)) ]
}
wait_until 5 moved_by || fail "the window did not follow the drag (now at $(window_origin "$WIN"), started at $X $Y)"
echo "ok"
