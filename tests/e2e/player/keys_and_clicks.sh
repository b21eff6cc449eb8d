# A character's hands on other programs, from the package's own scripts: Send
# Keys restores a minimised terminal by its exact title and types into it,
# and Left Click and Double Click land where Glide Pointer put the pointer.
# What the key codes mean one by one is the backend test's; here the codes
# come through the package's 8-bit texts into another program.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"
command -v xterm >/dev/null || fail "xterm is missing (scripts/setup.sh installs it)"

NOTES_TITLE="E2E Notes"
# Where the clicks go: a probe window in the lower right, away from the
# terminal (top left) and the character.
CATCH_X=640 CATCH_Y=460 CATCH_W=300 CATCH_H=200
CLICK_X=700 CLICK_Y=520 DOUBLE_X=880 DOUBLE_Y=620
# The longest gap between the two presses of a double click that toolkits
# still take for one.
DOUBLE_CLICK_MS=400

# The terminal keeps one typed line: cat ends at the first Enter.
xterm -T "$NOTES_TITLE" -geometry 40x4+10+10 -e sh -c "head -n1 > '$WORK/typed.txt'" &
PIDS+=($!)
notes_window() { xdotool search --onlyvisible --name "^$NOTES_TITLE\$" | head -n1 | grep .; }
wait_until 15 notes_window || fail "the terminal did not appear"
NOTES=$(notes_window)
xdotool windowminimize --sync "$NOTES" || fail "the terminal could not be minimised"

"$PROBE" presses $CATCH_X $CATCH_Y $CATCH_W $CATCH_H 60 3 >"$WORK/presses.txt" &
PROBE_PID=$!
PIDS+=("$PROBE_PID")
wait_until 10 grep -q ready "$WORK/presses.txt" || fail "the probe window did not appear"
xdotool mousemove --sync 300 300

# Shift down (250), W, Shift up (251): a capital; "~" needs a Shift the player
# adds itself; 13 is Enter.
draw_frame "$WORK/idle.png" 40 40 "0,0 39,39"
build_package '{
  "scripts": [{"name": "Hands", "trigger": "start", "actions": [
    {"action": "Send Keys", "params": ["'"$NOTES_TITLE"'", "HELLO \u00faW\u00fbORLD~x1\r"]},
    {"action": "Glide Pointer", "params": ['$CLICK_X', '$CLICK_Y', 1]},
    {"action": "Left Click", "params": [1]},
    {"action": "Glide Pointer", "params": ['$DOUBLE_X', '$DOUBLE_Y', 1]},
    {"action": "Double Click", "params": [1]}]}],
  "animations": [{"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
                  "frames": [{"png": "idle.png", "duration": 20}]}]
}' "$WORK/hands.zpf"
start_player "$WORK/hands.zpf"

typed() { [ -s "$WORK/typed.txt" ]; }
wait_until 30 typed || fail "nothing reached the terminal"
[ "$(cat "$WORK/typed.txt")" = "hello World~x1" ] || fail "the terminal got '$(cat "$WORK/typed.txt")'"

wait_until 30 process_gone "$PROBE_PID" || fail "the probe saw fewer than three presses: $(cat "$WORK/presses.txt")"
python3 - "$WORK/presses.txt" "$CLICK_X $CLICK_Y" "$DOUBLE_X $DOUBLE_Y" "$DOUBLE_CLICK_MS" <<'PY' ||
import sys
rows = [l.split() for l in open(sys.argv[1]) if l.startswith("press ")]
click, double, limit = sys.argv[2].split(), sys.argv[3].split(), int(sys.argv[4])
print(rows)
assert [r[1:4] for r in rows] == [["1"] + click, ["1"] + double, ["1"] + double], rows
assert int(rows[2][4]) - int(rows[1][4]) <= limit, "the double click's presses are too far apart"
PY
  fail "the clicks did not land where the pointer glided: $(cat "$WORK/presses.txt")"
echo "ok"
