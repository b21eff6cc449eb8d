# A drawing canvas on the real desktop: its window is cut to the pixels that
# differ from the key colour; a click on a transparent pixel falls through to
# the window below, and a click on a drawn one runs the canvas's script (here
# Hide Canvas, so the window unmaps).
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

CX=300 CY=300
draw_frame "$WORK/idle.png" 40 40 "0,0 39,39"
build_package '{
  "scripts": [
    {"name": "Draw", "trigger": "start", "actions": [
      {"action": "New Canvas", "params": [100, 80]},
      {"action": "Set Brush", "params": [13395507, 0]},
      {"action": "Fill Rectangle", "params": [10, 10, 60, 50]},
      {"action": "Set Canvas Script", "params": [{"script": "Clicked"}]},
      {"action": "Show Canvas", "params": ['$CX', '$CY']}
    ]},
    {"name": "Clicked", "actions": [{"action": "Hide Canvas"}]}
  ],
  "animations": [
    {"name": "Rest", "kind": "idle", "repeat": 0, "frames": [{"png": "idle.png", "duration": 20}]}
  ]
}' "$WORK/canvas.zpf"

start_player "$WORK/canvas.zpf"
wait_until 15 character_window "$PLAYER_PID" 100 80 || fail "the canvas window did not appear"
WIN=$(character_window "$PLAYER_PID" 100 80)
read -r X Y < <(window_origin "$WIN")

# The white rest of the canvas (its key colour) is cut away.
drawn_spans() { for y in $(seq 10 49); do echo "$y 10 60"; done; }
cut() { diff <("$PROBE" shape "$WIN") <(drawn_spans) >"$WORK/shape.diff"; }
wait_until 5 cut || {
  head -n 10 "$WORK/shape.diff" >&2
  fail "the canvas window is not cut to its drawn pixels"
}
[ "$("$PROBE" inside "$WIN" 5 5)" = out ] || fail "a key-colour pixel is inside the canvas shape"
[ "$("$PROBE" inside "$WIN" 30 30)" = in ] || fail "a drawn pixel is outside the canvas shape"

# Another program's window under the canvas's transparent corner.
"$PROBE" catch $((X + 70)) $((Y + 55)) 20 20 20 >"$WORK/catch.out" &
PIDS+=($!)
wait_until 10 grep -q ready "$WORK/catch.out" || fail "the catcher window did not map"
sleep 0.3
click $((X + 80)) $((Y + 65))
wait_until 5 grep -q press "$WORK/catch.out" || fail "a click on a transparent pixel did not fall through"
character_window "$PLAYER_PID" 100 80 >/dev/null || fail "a click through the canvas ran its script"

click $((X + 30)) $((Y + 30))
wait_until 5 bash -c "xwininfo -id $WIN 2>/dev/null | grep -q 'Map State: IsUnMapped'" ||
  fail "a click on a drawn pixel did not run the canvas's script"
echo "ok"
