# The character window is cut to its frame: the X shape equals the frame's
# opaque spans; a click on an opaque pixel raises the click slot (the window
# changes to the "Poke" animation and a shaped balloon appears); a click on a
# transparent pixel falls through to the window below.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

standard_package "$WORK/char.zpf"

start_player "$WORK/char.zpf"
wait_until 15 character_window "$PLAYER_PID" 60 60 || fail "the character window did not appear"
WIN=$(character_window "$PLAYER_PID" 60 60)
read -r X Y < <(window_origin "$WIN")

diff <("$PROBE" shape "$WIN") <(rest_shape) >"$WORK/shape.diff" || {
  cat "$WORK/shape.diff" >&2
  fail "the window shape is not the frame's spans"
}

# A window of another program under the transparent corner of the L.
"$PROBE" catch $((X + 35)) $((Y + 35)) 20 20 20 >"$WORK/catch.out" &
PIDS+=($!)
wait_until 10 grep -q ready "$WORK/catch.out" || fail "the catcher window did not map"
sleep 0.3
click $((X + 40)) $((Y + 40))
wait_until 5 grep -q press "$WORK/catch.out" || fail "a click on a transparent pixel did not fall through"
character_window "$PLAYER_PID" 60 60 >/dev/null || fail "a click through the shape changed the character"

click $((X + 15)) $((Y + 15))
wait_until 5 character_window "$PLAYER_PID" 80 40 || fail "a click on an opaque pixel did not raise the click slot"

# The balloon: another visible window of the player, cut to its outline.
balloon_window() {
  for id in $(xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null); do
    [ "$id" = "$(character_window "$PLAYER_PID" 80 40)" ] && continue
    [ -n "$("$PROBE" shape "$id")" ] || continue
    # Shaped: some row of the shape is narrower than the window.
    width=$(xwininfo -id "$id" | awk '/Width:/ {print $NF}')
    if "$PROBE" shape "$id" | awk -v w="$width" '$3 - $2 < w {found=1} END {exit !found}'; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
wait_until 5 balloon_window || fail "no shaped balloon window appeared"
echo "ok"
