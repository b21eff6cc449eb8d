# The real player plays the demo's background tune: with SDL's disk audio
# driver the sound device's output lands in a file, which must hold seconds
# of sound, not only the start-up click.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

DEMO=$(realpath "$(dirname "$ZPF")/examples/demo.zpf")
[ -f "$DEMO" ] || fail "no demo package at $DEMO"
mkdir -p "$WORK/tmp"

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" TMPDIR="$WORK/tmp" start_player "$DEMO"
wait_until 15 character_window "$PLAYER_PID" 96 96 || fail "the character window did not appear"
recorded() { [ "$(stat -c %s "$WORK/audio.raw" 2>/dev/null || echo 0)" -gt $((44100 * 4 * 5)) ]; }
wait_until 30 recorded || fail "the sound device wrote less than 5 seconds"
kill -TERM "$PLAYER_PID"
wait_until 10 process_gone "$PLAYER_PID" || fail "the player did not end"

python3 - "$WORK/audio.raw" <<'PY' || fail "the recording is silent or holds only the click"
import struct, sys
data = open(sys.argv[1], "rb").read()
# 16-bit stereo at 44100 Hz; count the tenths of a second with sound in them.
block = 4410 * 4
sounding = 0
for at in range(0, len(data) - block + 1, block):
    part = struct.unpack("<%dh" % (block // 2), data[at:at + block])
    if max(abs(s) for s in part) > 64:
        sounding += 1
print("tenths with sound:", sounding)
assert sounding >= 30, sounding
PY
echo "ok"
