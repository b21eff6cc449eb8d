# A form shown modally holds the character's menu off until it closes: while
# it is open a right click on the character opens no menu and the menu's
# entry does not run; once its Close button hid it, the menu opens and the
# entry plays its animation.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

draw_frame "$WORK/idle.png" 60 60 "0,0 59,59"
draw_frame "$WORK/poke.png" 80 40 "0,0 79,39"
build_package '{
  "scripts": [
    {"name": "Ask", "actions": [{"action": "Show Form", "params": [{"form": "ASK"}, 1]}]},
    {"name": "Done", "actions": [{"action": "Hide Form", "params": [{"form": "ASK"}]}]},
    {"name": "Poke", "actions": [{"action": "Play Animation", "params": [{"animation": "Poke"}]}]}
  ],
  "animations": [
    {"name": "Rest", "kind": "idle", "repeat": 0, "frames": [{"png": "idle.png", "duration": 20}]},
    {"name": "Poke", "kind": 3, "repeat": 1, "frames": [{"png": "poke.png", "duration": 300}]}
  ],
  "menus": [
    {"caption": "Poke me", "script": "Poke"},
    {"caption": "Ask me", "script": "Ask"}
  ],
  "forms": [
    {"name": "ASK", "caption": "Modal question", "border": "dialog", "position": "designed",
     "left": 600, "top": 400, "width": 200, "height": 100, "controls": [
       {"type": "button", "name": "Close", "caption": "Close", "left": 60, "top": 40,
        "width": 80, "height": 26, "on_click": "Done"}]}
  ]
}' "$WORK/modal.zpf"

asking() { xdotool search --onlyvisible --name "Modal question" 2>/dev/null | head -n1 | grep .; }
visible_count() { xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null | wc -l; }
menu_shown() { [ "$(visible_count)" -gt "$BASE" ]; }
# right_click D: a right click at (D, D) inside the character. (Each click
# goes to a new point: a pointer that does not move keeps xdotool waiting.)
right_click() {
  BASE=$(visible_count)
  click $((X + $1)) $((Y + $1)) 3
}
# choose N: the N-th package entry of an open menu.
choose() {
  local keys=()
  for _ in $(seq 1 "$1"); do keys+=(Down); done
  xdotool key --clearmodifiers "${keys[@]}" Return
}

start_player "$WORK/modal.zpf"
wait_until 15 character_window "$PLAYER_PID" 60 60 || fail "the character window did not appear"
WIN=$(character_window "$PLAYER_PID" 60 60)
read -r X Y < <(window_origin "$WIN")

right_click 20
wait_until 5 menu_shown || fail "the menu did not open"
choose 2
wait_until 10 asking || fail "Ask me did not open the modal form"
FORM=$(asking)
sleep 0.5

# While the form is open: no menu comes up, and its entry does not run.
right_click 25
sleep 1
menu_shown && fail "a menu opened while the modal form was open"
xdotool key --clearmodifiers Escape
choose 1
sleep 1.5
character_window "$PLAYER_PID" 60 60 >/dev/null || fail "the menu ran its entry while the modal form was open"
asking >/dev/null || fail "the modal form went away by itself"

# Its Close button hides it; the menu works again.
read -r FX FY < <(window_origin "$FORM")
click $((FX + 100)) $((FY + 53))
wait_until 10 bash -c "! xdotool search --onlyvisible --name 'Modal question' | grep -q ." ||
  fail "the Close button did not hide the modal form"
right_click 40
wait_until 5 menu_shown || fail "the menu did not open after the modal form closed"
choose 1
wait_until 10 character_window "$PLAYER_PID" 80 40 || fail "the menu's entry did not run after the modal form closed"
echo "ok"
