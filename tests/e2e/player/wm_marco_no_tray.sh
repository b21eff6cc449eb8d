# Where no tray host runs (marco here; metacity sources this script), a
# character that asks for a tray icon gets the menu without Hide, and a
# second start of it opens no second character: the running one shows itself
# again, even after a script hid it, so it can always be brought back.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

# No tray host: no StatusNotifier watcher on the bus, no XEmbed tray.
if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null |
    grep -q "boolean true"; then
  fail "a StatusNotifier watcher runs under ${VZ_WM:-openbox}"
fi
[ -z "$(xprop -root 2>/dev/null | grep _NET_SYSTEM_TRAY_S0)" ] || fail "an XEmbed tray runs"

draw_frame "$WORK/idle.png" 60 60 "10,10 49,29" "10,30 29,49"
draw_frame "$WORK/bye.png" 50 50 "5,5 44,44"
build_package '{
  "character": {"title": "E2E Lonely"},
  "options": {"tray_icon": true},
  "scripts": [{"name": "Vanish", "actions": [{"action": "Hide Character"}]}],
  "menus": [{"caption": "Vanish", "script": "Vanish"}],
  "animations": [
    {"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
     "frames": [{"png": "idle.png", "duration": 20}]},
    {"name": "Bye", "kind": "closing", "repeat": 1, "placement": 18,
     "frames": [{"png": "bye.png", "duration": 30}]}
  ]
}' "$WORK/lonely.zpf"

start_player "$WORK/lonely.zpf"
FIRST=$PLAYER_PID
wait_until 15 character_window "$FIRST" 60 60 || fail "the character did not appear"
WIN=$(character_window "$FIRST" 60 60)
read -r X Y < <(window_origin "$WIN")

# open_menu: the character's menu, opened with a right click on its shape.
open_menu() {
  # (A synchronous move to where the pointer already is waits in vain.)
  xdotool mousemove --sync 1 700
  click $((X + 15)) $((Y + 15)) 3
  sleep 0.5
}

# The menu reads Vanish, -, About, -, Close: the second entry is About, not
# Hide (which would hide the character and could not bring it back).
open_menu
xdotool key --clearmodifiers Down Down Return
about_box() { character_window "$FIRST" 294 154; }
wait_until 10 about_box || fail "the menu's second entry is not About (is Hide there?)"
character_window "$FIRST" 60 60 >/dev/null || fail "the character went away with the menu's second entry"
xdotool windowfocus --sync "$(about_box)" key --clearmodifiers Return
wait_until 10 bash -c "! xdotool search --onlyvisible --pid $FIRST | xargs -r -n1 xwininfo -id | grep -q 'Width: 294'" ||
  fail "the About box did not close"

# shown_characters: how many character windows of either copy are visible.
shown_characters() {
  local n=0 pid
  for pid in "$@"; do
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      xwininfo -id "$id" | grep -q "Width: 60$" && n=$((n + 1))
    done
  done
  echo "$n"
}

# second_start: starts the character again; that copy ends by itself (status
# 0) and the first one is shown, alone.
second_start() {
  start_player "$WORK/lonely.zpf"
  local second=$PLAYER_PID
  wait_until 15 process_gone "$second" || fail "a second start kept running beside the first"
  wait "$second" || fail "the second start ended with status $?"
  kill -0 "$FIRST" 2>/dev/null || fail "the running character ended on a second start"
  wait_until 10 character_window "$FIRST" 60 60 || fail "the running character was not shown"
  [ "$(shown_characters "$FIRST" "$second")" = 1 ] || fail "not exactly one character is shown"
}

# A second start while the character is shown keeps the one character.
second_start

# A script hides it (the menu has no Show to undo that); starting it again
# brings it back.
open_menu
xdotool key --clearmodifiers Down Return
wait_until 10 bash -c "! xdotool search --onlyvisible --pid $FIRST | grep -q ." ||
  fail "the Vanish entry did not hide the character"
second_start

WIN=$(character_window "$FIRST" 60 60)
read -r X Y < <(window_origin "$WIN")
xdotool mousemove --sync 1 700
close_by_menu "$WIN" $((X + 15)) $((Y + 15))
wait_until 10 process_gone "$FIRST" || fail "the character did not close from its menu"
echo "ok"
