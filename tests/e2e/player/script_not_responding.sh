# A click script that loops forever with Wait holds the player: after a few
# seconds the question "not responding" comes up. Wait lets it go on (and the
# question comes back), Stop ends the script and the character answers clicks
# again. A termination signal still ends the player while the question is up.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

draw_frame "$WORK/rest.png" 60 60 "0,0 59,59"
draw_frame "$WORK/poke.png" 80 40 "0,0 79,39"
# Odd clicks spin, even clicks play Poke.
build_package '{
  "character": {"title": "Spinner"},
  "variables": [{"name": "CLICKS", "type": "integer", "value": 0}],
  "scripts": [
    {"name": "Clicked", "actions": [
      {"action": "Set Number Variable", "params": [{"variable": "CLICKS"}, {"text": "<%CLICKS%>+1"}]},
      {"action": "If", "params": [{"text": "<%CLICKS%> mod 2 = 1"}]},
      {"action": "While", "params": [{"text": "1 = 1"}]},
      {"action": "Wait", "params": [1]},
      {"action": "End While"},
      {"action": "Else"},
      {"action": "Play Animation", "params": [{"animation": "Poke"}]},
      {"action": "End If"}
    ]}
  ],
  "animations": [
    {"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
     "slots": {"click": "Clicked"}, "frames": [{"png": "rest.png", "duration": 20}]},
    {"name": "Poke", "kind": 3, "repeat": 1000, "placement": 18,
     "slots": {"click": "Clicked"}, "frames": [{"png": "poke.png", "duration": 20}]}
  ]
}' "$WORK/spin.zpf"

QUESTION="Spinner - Not Responding"
question() { xdotool search --onlyvisible --name "^$QUESTION\$" | head -1 | grep .; }
# answer KEY: Alt+S stops, Alt+W waits.
answer() {
  local id
  id=$(question) || fail "no question to answer"
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  xdotool key --window "$id" --clearmodifiers "alt+$1"
  wait_until 10 bash -c "! xdotool search --onlyvisible --name '^$QUESTION\$' | grep -q ." ||
      fail "the question stayed after alt+$1"
}

start_player "$WORK/spin.zpf"
wait_until 15 character_window "$PLAYER_PID" 60 60 || fail "the character window did not appear"
WIN=$(character_window "$PLAYER_PID" 60 60)
read -r X Y < <(window_origin "$WIN")
click $((X + 30)) $((Y + 30))

# The budget is a few seconds; a loaded machine may take longer to show it.
wait_until 30 question || fail "the question did not come up"
answer w
wait_until 30 question || fail "after Wait the script went on, but no question came again"
answer s

# The character answers again: the next click plays Poke.
read -r X Y < <(window_origin "$WIN")
click $((X + 30)) $((Y + 30))
wait_until 15 character_window "$PLAYER_PID" 80 40 || fail "the character did not answer a click after Stop"
kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player ended"

# Spin again and end the player while the question is up.
WIN=$(character_window "$PLAYER_PID" 80 40)
read -r X Y < <(window_origin "$WIN")
click $((X + 30)) $((Y + 20))
wait_until 30 question || fail "the question did not come up the second time"
kill -TERM "$PLAYER_PID"
wait_until 3 process_gone "$PLAYER_PID" || fail "SIGTERM did not end the player with the question open"
echo "ok"
