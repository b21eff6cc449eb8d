# The demo's settings card: the menu entry "Settings..." opens it as a window
# of its laid-out client size; typing a name and pressing Submit stores the
# name (Save Variable) and Bimble thanks the user by it in a balloon.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

DEMO="$(dirname "$ZPF")/examples/demo.zpf"
[ -f "$DEMO" ] || fail "the demo package was not built ($DEMO)"
CARD_TITLE="Bimble's settings"
CARD_W=300 CARD_H=210

card_window() { xdotool search --onlyvisible --name "$CARD_TITLE" 2>/dev/null | head -n1 | grep .; }
# The player's visible windows other than the card and the character.
other_windows() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null); do
    [ "$id" = "$CHAR" ] && continue
    echo "$id"
  done
}

start_player "$DEMO"
wait_until 15 character_window "$PLAYER_PID" 96 96 || fail "the demo character did not appear"
CHAR=$(character_window "$PLAYER_PID" 96 96)
read -r X Y < <(window_origin "$CHAR")
# Let the start animation's greeting balloon come and go.
sleep 1

# The popup menu's package entries come first: Say hello, Tricks, Walk, Settings...
click $((X + 48)) $((Y + 60)) 3
sleep 0.5
xdotool key --clearmodifiers Down Down Down Down Return
wait_until 10 card_window || fail "Settings... did not open the settings card"
CARD=$(card_window)
xwininfo -id "$CARD" | grep -q "Width: $CARD_W\$" || fail "the card is not $CARD_W pixels wide"
xwininfo -id "$CARD" | grep -q "Height: $CARD_H\$" || fail "the card is not $CARD_H pixels high"
import -window root "$E2E_ARTIFACTS/$TEST_NAME-card.png" 2>/dev/null || true

read -r CX CY < <(window_origin "$CARD")
# The name edit at (12, 30) 170 x 21; Submit at (116, 154) 80 x 26.
click $((CX + 60)) $((CY + 40))
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "Zora"
sleep 0.3
click $((CX + 156)) $((CY + 167))

wait_until 10 bash -c "! xdotool search --onlyvisible --name \"$CARD_TITLE\" | grep -q ." ||
  fail "Submit did not hide the card"
wait_until 10 grep -rqs "Zora" "$XDG_CONFIG_HOME" || fail "the name typed was not saved"
wait_until 5 bash -c "[ -n \"\$(xdotool search --onlyvisible --pid $PLAYER_PID | grep -v -x $CHAR)\" ]" ||
  fail "Bimble said nothing after Submit"
import -window root "$E2E_ARTIFACTS/$TEST_NAME-thanks.png" 2>/dev/null || true
echo "ok"
