# Shaped forms on the real desktop: a borderless form with a background
# picture is cut to the picture's pixels that differ from its top-left one,
# and a hint-style form to its rounded body and tail; both windows have the
# size the form lays out (the hint form 8 pixels taller for its tail).
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

draw_frame "$WORK/idle.png" 40 40 "0,0 39,39"
# Magenta around a blue block at x 20..99, y 10..69: the magenta is cut away.
convert -size 120x80 xc:'#ff00ff' -fill '#3366cc' -draw 'rectangle 20,10 99,69' "PNG24:$WORK/card.png"
build_package '{
  "scripts": [
    {"name": "Open", "trigger": "start", "actions": [
      {"action": "Show Form", "params": [{"form": "CARD"}, 0]},
      {"action": "Show Form", "params": [{"form": "TIP"}, 0]}
    ]}
  ],
  "animations": [
    {"name": "Rest", "kind": "idle", "repeat": 0, "frames": [{"png": "idle.png", "duration": 20}]}
  ],
  "forms": [
    {"name": "CARD", "caption": "Shaped card", "borderless": true, "position": "designed",
     "left": 300, "top": 200, "width": 120, "height": 80, "background": "card.png"},
    {"name": "TIP", "caption": "Hint card", "border": "hint", "position": "designed",
     "left": 600, "top": 200, "width": 160, "height": 60}
  ]
}' "$WORK/forms.zpf"

titled() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 | grep .; }
size_is() { xwininfo -id "$1" | grep -q "Width: $2\$" && xwininfo -id "$1" | grep -q "Height: $3\$"; }
# inside WINDOW X Y in|out
expect_shape() {
  local got
  got=$("$PROBE" inside "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "pixel ($2, $3) of $5 is $got of the shape, expected $4"
}

start_player "$WORK/forms.zpf"
wait_until 15 titled "Shaped card" || fail "the borderless form did not appear"
CARD=$(titled "Shaped card")
wait_until 5 size_is "$CARD" 120 80 || fail "the borderless form is not 120 x 80"
# The shape is the blue block exactly.
card_spans() { for y in $(seq 10 69); do echo "$y 20 100"; done; }
card_cut() { diff <("$PROBE" shape "$CARD") <(card_spans) >"$WORK/shape.diff"; }
wait_until 5 card_cut || {
  head -n 10 "$WORK/shape.diff" >&2
  fail "the borderless form is not cut to its picture"
}
expect_shape "$CARD" 5 5 out "the borderless form"
expect_shape "$CARD" 110 75 out "the borderless form"
expect_shape "$CARD" 20 10 in "the borderless form"
expect_shape "$CARD" 99 69 in "the borderless form"

wait_until 15 titled "Hint card" || fail "the hint form did not appear"
TIP=$(titled "Hint card")
wait_until 5 size_is "$TIP" 160 68 || fail "the hint form is not 160 x 68"
expect_shape "$TIP" 0 0 out "the hint form (rounded corner)"
expect_shape "$TIP" 80 30 in "the hint form"
expect_shape "$TIP" 150 65 out "the hint form (beside its tail)"
expect_shape "$TIP" 11 63 in "the hint form (its tail)"
import -window root "$E2E_ARTIFACTS/$TEST_NAME-forms.png" 2>/dev/null || true
echo "ok"
