# Shared by the player scripts: sourced with PLAYER, ZPF and PROBE set.
# Each script builds a small package with `zpf build` from PNG frames drawn by
# ImageMagick, starts the player on the private X server and drives it with
# xdotool. A failing step leaves a screenshot in $E2E_ARTIFACTS.
set -euo pipefail

TEST_NAME=$(basename "$0" .sh)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vz-$TEST_NAME.XXXXXX")
PIDS=()
finish() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap finish EXIT

fail() {
  echo "FAIL ($TEST_NAME): $*" >&2
  import -window root "$E2E_ARTIFACTS/$TEST_NAME.png" 2>/dev/null || true
  exit 1
}

# wait_until SECONDS COMMAND...: polls until the command succeeds.
wait_until() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}

# draw_frame FILE W H "RECT..." : a transparent picture with opaque
# rectangles "x0,y0 x1,y1" (both corners inclusive).
draw_frame() {
  local file=$1 w=$2 h=$3
  shift 3
  local args=()
  for r in "$@"; do args+=(-draw "rectangle $r"); done
  convert -size "${w}x${h}" xc:none -fill '#cc3366' "${args[@]}" "PNG32:$file"
}

# build_package MANIFEST_JSON OUT.zpf: the manifest sits in $WORK beside the frames.
build_package() {
  printf '%s\n' "$1" >"$WORK/manifest.json"
  "$ZPF" build "$WORK/manifest.json" -o "$2" >/dev/null
}

# start_player ARGS...: starts the player in the background; sets PLAYER_PID.
start_player() {
  "$PLAYER" "$@" >"$WORK/player.$$.$RANDOM.log" 2>&1 &
  PLAYER_PID=$!
  PIDS+=("$PLAYER_PID")
}

# character_window PID W H: the visible window of the process with that size.
character_window() {
  local pid=$1 w=$2 h=$3 id
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    if xwininfo -id "$id" | grep -q "Width: $w\$" && xwininfo -id "$id" | grep -q "Height: $h\$"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# window_origin ID: "X Y" of the window's top-left on the screen.
window_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

process_gone() { ! kill -0 "$1" 2>/dev/null; }

# click X Y [BUTTON]
click() {
  xdotool mousemove --sync "$1" "$2"
  xdotool click "${3:-1}"
}

# The test character: idle "Rest" is an L-shaped 60 x 60 frame (rows 10..29
# opaque from x 10 to 49, rows 30..49 from x 10 to 29); a click (slot 3)
# plays "Poke" (80 x 40, fully opaque) and says something; closing plays
# "Bye" (50 x 50) for about a second. EXTRA_OPTIONS adds manifest options.
standard_package() {
  local out=$1
  draw_frame "$WORK/idle.png" 60 60 "10,10 49,29" "10,30 29,49"
  draw_frame "$WORK/poke.png" 80 40 "0,0 79,39"
  draw_frame "$WORK/bye.png" 50 50 "5,5 44,44"
  build_package '{
    "options": {"draggable": true'"${EXTRA_OPTIONS:-}"'},
    "scripts": [
      {"name": "Clicked", "actions": [
        {"action": "Play Animation", "params": [{"animation": "Poke"}]},
        {"action": "Show Text", "params": [{"template": "Ouch!"}, 10, -12, 30]}
      ]}
    ],
    "animations": [
      {"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
       "slots": {"click": "Clicked"},
       "frames": [{"png": "idle.png", "duration": 20}]},
      {"name": "Poke", "kind": 3, "repeat": 1, "placement": 18,
       "frames": [{"png": "poke.png", "duration": 300}]},
      {"name": "Bye", "kind": "closing", "repeat": 1, "placement": 18,
       "frames": [{"png": "bye.png", "duration": 50}, {"png": "bye.png", "duration": 50}]}
    ]
  }' "$out"
}

# The L shape of "Rest" as e2e_xprobe prints it.
rest_shape() {
  for y in $(seq 10 29); do echo "$y 10 50"; done
  for y in $(seq 30 49); do echo "$y 10 30"; done
}

# close_by_menu WINDOW X Y: opens the popup menu with a right click at
# (X, Y) and chooses its last item, Close.
close_by_menu() {
  click "$2" "$3" 3
  sleep 0.5
  xdotool key --clearmodifiers Up Return
}
