# Under IceWM, Stay on Top turns off and on again from the menu: the window
# manager's above state follows the menu's check mark both ways.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

EXTRA_OPTIONS=', "stay_on_top": true' standard_package "$WORK/top.zpf"
start_player "$WORK/top.zpf"
wait_until 15 character_window "$PLAYER_PID" 60 60 || fail "the character did not appear"
WIN=$(character_window "$PLAYER_PID" 60 60)
read -r X Y < <(window_origin "$WIN")

above() { xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
# Without sounds or a tray icon the menu reads: About, Stay on Top, -, Close.
toggle_stay_on_top() {
  click $((X + 15)) $((Y + 15)) 3
  sleep 0.5
  xdotool key --clearmodifiers Down Down Return
}
wait_until 5 above || fail "the character did not start on top"
toggle_stay_on_top
wait_until 5 bash -c "! xprop -id $WIN _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE" ||
  fail "Stay on Top did not turn off"
toggle_stay_on_top
wait_until 5 above || fail "Stay on Top did not turn on again"
close_by_menu "$WIN" $((X + 15)) $((Y + 15))
wait_until 10 process_gone "$PLAYER_PID" || fail "the player did not end on Close"
echo "ok"
