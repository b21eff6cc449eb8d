# Copies talk through instance messages: when the main copy closes, its
# companion closes too; when a companion closes, it tells only its parent.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

standard_package "$WORK/char.zpf"
"$ZPF" bundle "$WORK/char.zpf" -o "$WORK/main" --player "$PLAYER" --title "E2E Main" >/dev/null

run_pair() {
  start_player_program "$WORK/main"
  MAIN=$PLAYER_PID
  wait_until 15 character_window "$MAIN" 60 60 || fail "the main copy did not appear"
  start_player "$WORK/char.zpf" -ve0 "-vhE2E Main"
  COMPANION=$PLAYER_PID
  wait_until 15 character_window "$COMPANION" 60 60 || fail "the companion did not appear"
}

start_player_program() {
  "$1" >"$WORK/main.log" 2>&1 &
  PLAYER_PID=$!
  PIDS+=("$PLAYER_PID")
}

# The main copy closes: the companion (KESH_ZEZED0) is told and closes.
run_pair
read -r X Y < <(window_origin "$(character_window "$MAIN" 60 60)")
close_by_menu x $((X + 15)) $((Y + 15))
wait_until 10 process_gone "$MAIN" || fail "the main copy did not close"
wait_until 10 process_gone "$COMPANION" || fail "the companion did not close with the main copy"

# The companion closes: its parent is told and closes.
run_pair
read -r X Y < <(window_origin "$(character_window "$COMPANION" 60 60)")
close_by_menu x $((X + 15)) $((Y + 15))
wait_until 10 process_gone "$COMPANION" || fail "the companion did not close"
wait_until 10 process_gone "$MAIN" || fail "the parent did not close when its companion did"
echo "ok"
