# "Pal.scr /P ID": the saver's preview draws the application icon in the
# middle of the window the settings hand over (its id in decimal), then ends
# without showing any window of its own.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

standard_package "$WORK/char.zpf"
"$ZPF" bundle "$WORK/char.zpf" -o "$WORK/Pal.scr" --player "$PLAYER" >/dev/null

# A plain white 200 x 150 window at (100, 100) stands for the settings' preview.
"$PROBE" catch 100 100 200 150 30 >"$WORK/probe.out" &
PIDS+=("$!")
wait_until 10 grep -q '^ready' "$WORK/probe.out" || fail "the preview window did not appear"
TARGET=$(awk '/^ready/ {print $2}' "$WORK/probe.out")

"$WORK/Pal.scr" /P "$TARGET" >"$WORK/preview.log" 2>&1 &
PREVIEW=$!
PIDS+=("$PREVIEW")
wait_until 10 process_gone "$PREVIEW" || fail "the preview did not end"
wait "$PREVIEW" || fail "the preview ended with status $? ($(cat "$WORK/preview.log"))"

# The 32 x 32 icon's middle is at (100 + 84 + 16, 100 + 59 + 16): the face's
# orange; the window's corner stays white.
pixel() { convert "$WORK/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
import -window root "$WORK/shot.png"
[ "$(pixel 200 175)" = F59E0B ] || fail "no icon in the middle of the preview window ($(pixel 200 175))"
[ "$(pixel 103 103)" = FFFFFF ] || fail "the preview drew outside the icon ($(pixel 103 103))"
echo "ok"
