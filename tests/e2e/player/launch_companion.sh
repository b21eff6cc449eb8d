# Launch Companion starts other packages as separate player processes with the
# companion switches (-veN, -vh"parent title", N counting up); when the
# character that started them closes, its close message ends them all.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

draw_frame "$WORK/main.png" 60 60 "0,0 59,59"
draw_frame "$WORK/pal.png" 44 44 "0,0 43,43"
build_package '{
  "animations": [{"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
                  "frames": [{"png": "pal.png", "duration": 20}]}]
}' "$WORK/pal.zpf"
build_package '{
  "character": {"title": "E2E Leader"},
  "scripts": [{"name": "Friends", "trigger": "start", "actions": [
    {"action": "Launch Companion", "params": ["'"$WORK/pal.zpf"'"]},
    {"action": "Launch Companion", "params": ["'"$WORK/pal.zpf"'"]},
    {"action": "Launch Companion", "params": ["'"$WORK/no-such-package.zpf"'"]}]}],
  "animations": [{"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
                  "frames": [{"png": "main.png", "duration": 20}]}]
}' "$WORK/main.zpf"

# The companion started with index N: "PID" once its window shows.
companion() {
  local pid
  pid=$(pgrep -f -x "$PLAYER $WORK/pal.zpf -ve$1 -vhE2E Leader") || return 1
  character_window "$pid" 44 44 >/dev/null || return 1
  echo "$pid"
}

start_player "$WORK/main.zpf"
MAIN=$PLAYER_PID
wait_until 15 character_window "$MAIN" 60 60 || fail "the main character did not appear"
wait_until 20 companion 0 || fail "no companion with -ve0 and the leader's title"
wait_until 20 companion 1 || fail "no companion with -ve1 and the leader's title"
FIRST=$(companion 0) SECOND=$(companion 1)
# Started by the player, not by this script: end them too if a step fails.
PIDS+=("$FIRST" "$SECOND")
[ "$FIRST" != "$SECOND" ] || fail "both companions are one process"
# A package that is not there starts nothing.
[ "$(pgrep -c -f "^$PLAYER $WORK/pal.zpf" || true)" = 2 ] || fail "not exactly two companions run"
pgrep -f "no-such-package" >/dev/null && fail "a companion started for a missing package"

read -r X Y < <(window_origin "$(character_window "$MAIN" 60 60)")
close_by_menu x $((X + 30)) $((Y + 30))
wait_until 10 process_gone "$MAIN" || fail "the main character did not close"
wait_until 10 process_gone "$FIRST" || fail "the first companion did not close with its leader"
wait_until 10 process_gone "$SECOND" || fail "the second companion did not close with its leader"
[ -z "$(xdotool search --onlyvisible --pid "$SECOND" 2>/dev/null)" ] || fail "a companion's window stayed"
echo "ok"
