# The menu's Close plays the closing animation, then the program ends.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

standard_package "$WORK/char.zpf"
start_player "$WORK/char.zpf"
wait_until 15 character_window "$PLAYER_PID" 60 60 || fail "the character window did not appear"
WIN=$(character_window "$PLAYER_PID" 60 60)
read -r X Y < <(window_origin "$WIN")

close_by_menu "$WIN" $((X + 15)) $((Y + 15))
wait_until 5 character_window "$PLAYER_PID" 50 50 || fail "Close did not play the closing animation"
wait_until 10 process_gone "$PLAYER_PID" || fail "the program did not end after its closing animation"
wait "$PLAYER_PID" || fail "the program ended with status $?"
echo "ok"
