# "vezozadore --watch PACKAGE": rebuilding the package with `zpf build`
# replaces the character in place; a broken file keeps the old one playing
# and says why on standard error.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

# manifest W H: a character with one idle frame of that size.
manifest() {
  draw_frame "$WORK/frame.png" "$1" "$2" "0,0 $(($1 - 1)),$(($2 - 1))"
  echo '{"character": {"title": "Watched"},
         "animations": [{"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
                         "frames": [{"png": "frame.png", "duration": 50}]}]}'
}

build_package "$(manifest 40 40)" "$WORK/char.zpf"
LOG=$WORK/watch.log
"$PLAYER" --watch "$WORK/char.zpf" >"$LOG" 2>&1 &
PLAYER_PID=$!
PIDS+=("$PLAYER_PID")
wait_until 15 character_window "$PLAYER_PID" 40 40 || fail "the character window did not appear"
read -r X Y < <(window_origin "$(character_window "$PLAYER_PID" 40 40)")

build_package "$(manifest 70 50)" "$WORK/char.zpf"
wait_until 20 character_window "$PLAYER_PID" 70 50 || fail "the rebuilt character did not replace the old one"
read -r X2 Y2 < <(window_origin "$(character_window "$PLAYER_PID" 70 50)")
[ "$X2 $Y2" = "$X $Y" ] || fail "the new character stands at $X2 $Y2, not at $X $Y"
character_window "$PLAYER_PID" 40 40 && fail "the old character is still there"
grep -q "reloaded" "$LOG" || fail "no word of the reload on standard error"

# A broken build: replaced as a build replaces it, the character plays on.
printf 'not a package' >"$WORK/broken.tmp"
mv "$WORK/broken.tmp" "$WORK/char.zpf"
wait_until 20 grep -q "not a complete package" "$LOG" || fail "the broken package was not reported"
sleep 1
kill -0 "$PLAYER_PID" 2>/dev/null || fail "the player ended over a broken package"
character_window "$PLAYER_PID" 70 50 >/dev/null || fail "the old character stopped playing"
[ "$(grep -c "not a complete package" "$LOG")" = 1 ] || fail "the failure was reported more than once"
# No modal box about it: only the character's own windows (and its balloon).
xdotool search --onlyvisible --name "Error" >/dev/null 2>&1 && fail "a message box appeared"

# Fixed again: taken.
build_package "$(manifest 50 30)" "$WORK/char.zpf"
wait_until 20 character_window "$PLAYER_PID" 50 30 || fail "the fixed package was not taken"
kill -TERM "$PLAYER_PID"
wait_until 3 process_gone "$PLAYER_PID" || fail "SIGTERM did not end the watching player"
echo "ok"
