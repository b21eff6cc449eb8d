# A termination signal ends the player within about a second in every state:
# right at start, while a script runs away without ever returning to the
# event loop, and while a start-up message box waits for the user.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

draw_frame "$WORK/dot.png" 40 40 "0,0 39,39"
build_package '{
  "scripts": [{"name": "Spin", "trigger": "start",
               "actions": [{"code": 30, "params": [{"text": "1 = 1"}]}, {"code": 31}]}],
  "animations": [{"name": "Idle", "kind": "idle", "frames": ["dot.png"]}]
}' "$WORK/spin.zpf"
build_package '{"animations": [{"name": "Idle", "kind": "idle", "frames": ["dot.png"]}]}' "$WORK/plain.zpf"
printf 'not a package' >"$WORK/broken.zpf"

# ends_soon SIGNAL: the player must be gone soon after the signal. The bound
# is the player's second plus room for a loaded machine.
ends_soon() {
  local sig=$1 what=$2
  kill "-$sig" "$PLAYER_PID"
  wait_until 3 process_gone "$PLAYER_PID" || fail "$what: the player did not end on SIG$sig"
}

# (Not SIGINT here: a background job of a script starts with SIGINT ignored
# until the player installs its handler.)
start_player "$WORK/plain.zpf"
sleep 0.05
ends_soon TERM "at start"

start_player "$WORK/spin.zpf"
sleep 2  # the start script is spinning by now
kill -0 "$PLAYER_PID" 2>/dev/null || fail "the spinning character ended by itself"
ends_soon INT "during a runaway script"

# A file that is no package: a message box waits for the user at start.
start_player "$WORK/broken.zpf"
wait_until 15 bash -c "xdotool search --onlyvisible --pid $PLAYER_PID | grep -q ." ||
    fail "no message box appeared"
ends_soon HUP "with a message box open"
echo "ok"
