# Under Xfce, the character's tray icon sits in the panel's status tray, and
# a right click on it there opens the character's own menu (read by the panel
# over D-Bus): its package entry runs its script, Hide hides the character,
# and the same menu's Show brings it back; Close ends it.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

draw_frame "$WORK/idle.png" 60 60 "10,10 49,29" "10,30 29,49"
draw_frame "$WORK/poke.png" 80 40 "0,0 79,39"
draw_frame "$WORK/bye.png" 50 50 "5,5 44,44"
build_package '{
  "character": {"title": "E2E Tray"},
  "options": {"tray_icon": true},
  "scripts": [{"name": "Wave", "actions": [
    {"action": "Play Animation", "params": [{"animation": "Poke"}]}]}],
  "menus": [{"caption": "Wave", "script": "Wave"}],
  "animations": [
    {"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
     "frames": [{"png": "idle.png", "duration": 20}]},
    {"name": "Poke", "kind": 3, "repeat": 1, "placement": 18,
     "frames": [{"png": "poke.png", "duration": 100}]},
    {"name": "Bye", "kind": "closing", "repeat": 1, "placement": 18,
     "frames": [{"png": "bye.png", "duration": 30}]}
  ]
}' "$WORK/tray.zpf"

start_player "$WORK/tray.zpf"
wait_until 15 character_window "$PLAYER_PID" 60 60 || fail "the character did not appear"

# The icon is registered with the panel's StatusNotifier watcher.
icon_registered() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems | grep -q 'string "'
}
wait_until 15 icon_registered || fail "no tray icon was registered with the panel"

# The panel's status tray is its only plugin, and our icon its only item: the
# icon is in the middle of the plugin's window (the panel runs the plugin in a
# process of its own).
tray_window() { xdotool search --onlyvisible --classname '^wrapper-2.0$' | head -n1; }
wait_until 10 tray_window || fail "the panel shows no status tray"
TRAY=$(tray_window)
eval "$(xdotool getwindowgeometry --shell "$TRAY")"
ICON_X=$((X + WIDTH / 2)) ICON_Y=$((Y + HEIGHT / 2))

# tray_menu KEYS...: right click on the icon, wait for the panel's menu, then
# the keys. The menu reads Wave, Hide (or Show), About, Close.
panel_menu_open() { [ "$(xdotool search --onlyvisible --classname '^wrapper-2.0$' | wc -l)" -ge 2 ]; }
tray_menu() {
  local tries
  for tries in 1 2 3; do
    # (A synchronous move to where the pointer already is waits in vain.)
    xdotool mousemove --sync 500 700 mousemove --sync "$ICON_X" "$ICON_Y" click 3
    wait_until 5 panel_menu_open && break
  done
  panel_menu_open || fail "a right click on the tray icon opened no menu"
  xdotool key --clearmodifiers "$@"
}
shown() { xdotool search --onlyvisible --pid "$PLAYER_PID" | grep -q .; }

# The package's entry runs its script: the character plays Poke.
tray_menu Down Return
wait_until 10 character_window "$PLAYER_PID" 80 40 || fail "the tray menu's Wave did not run its script"
wait_until 10 character_window "$PLAYER_PID" 60 60 || fail "the character did not go back to rest"

tray_menu Down Down Return
wait_until 10 bash -c "! xdotool search --onlyvisible --pid $PLAYER_PID | grep -q ." ||
  fail "the tray menu's Hide did not hide the character"
kill -0 "$PLAYER_PID" 2>/dev/null || fail "Hide ended the player"

tray_menu Down Down Return
wait_until 10 character_window "$PLAYER_PID" 60 60 || fail "the tray menu's Show did not bring the character back"

tray_menu Up Return
wait_until 10 process_gone "$PLAYER_PID" || fail "the tray menu's Close did not end the player"
echo "ok"
