# A self-contained program made by `zpf bundle` runs, and its Run on Startup
# item writes and removes the XDG autostart entry that starts it.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

EXTRA_OPTIONS=', "offer_run_on_startup": true' standard_package "$WORK/char.zpf"
"$ZPF" bundle "$WORK/char.zpf" -o "$WORK/Pocket Pal" --player "$PLAYER" --title "Pocket Pal" >/dev/null
ENTRY="$XDG_CONFIG_HOME/autostart/Pocket Pal.desktop"

"$WORK/Pocket Pal" >"$WORK/bundle.log" 2>&1 &
PID=$!
PIDS+=("$PID")
wait_until 15 character_window "$PID" 60 60 || fail "the bundled program did not show its character"
WIN=$(character_window "$PID" 60 60)
read -r X Y < <(window_origin "$WIN")

# Without sounds or a tray icon the menu reads: About, Run on Startup, -, Close.
choose_run_on_startup() {
  click $((X + 15)) $((Y + 15)) 3
  sleep 0.5
  xdotool key --clearmodifiers Down Down Return
}
choose_run_on_startup
wait_until 5 test -f "$ENTRY" || fail "Run on Startup wrote no autostart entry"
grep -qx "Exec=\"$WORK/Pocket Pal\"" "$ENTRY" || { cat "$ENTRY" >&2; fail "the entry does not start the program"; }
choose_run_on_startup
wait_until 5 test ! -e "$ENTRY" || fail "Run on Startup did not remove the entry"
close_by_menu "$WIN" $((X + 15)) $((Y + 15))
wait_until 10 process_gone "$PID" || fail "the bundled program did not end on Close"
echo "ok"
