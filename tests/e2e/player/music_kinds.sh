# Every kind of package music sounds on the real player: a wave played in the
# background, a WAV file found by its name in the working folder (through the
# mixer, not the package's copy), MP3, MIDI
# (rendered with the system's sound font) and a tracker module. With SDL's
# disk audio driver the sound device's output lands in a file; each kind must
# fill seconds of it with sound, and the sine tones must come out at their
# own pitch (the right file, at the right speed).
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

TUNE=$(realpath "$(dirname "$ZPF")/examples/demo/sounds/tune.mod")
[ -f "$TUNE" ] || fail "the demo's tune was not built ($TUNE)"
command -v lame >/dev/null || fail "lame is missing (scripts/setup.sh installs it)"
mkdir -p "$WORK/tmp"

# 2-second sine tones (the players loop them), and a small MIDI melody.
python3 - "$WORK" <<'PY'
import math, struct, sys, wave
work = sys.argv[1]
def tone(path, hz, rate=22050, seconds=2.0):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * hz * i / rate)))
                          for i in range(int(rate * seconds)))
        w.writeframes(frames)
tone(work + "/wave.wav", 440)
tone(work + "/beside.wav", 550)
tone(work + "/mp3.wav", 660, rate=44100)

def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)
division = 480
events = bytes([0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20])  # 120 beats a minute
events += bytes([0x00, 0xC0, 0x00])                           # piano
for note in (60, 64, 67, 72):
    events += varlen(0) + bytes([0x90, note, 100])
    events += varlen(division) + bytes([0x80, note, 0])
events += bytes([0x00, 0xFF, 0x2F, 0x00])
with open(work + "/melody.mid", "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, division))
    f.write(b"MTrk" + struct.pack(">I", len(events)) + events)
PY
lame --quiet -b 128 "$WORK/mp3.wav" "$WORK/tone.mp3" || fail "lame could not make the MP3"
cp "$TUNE" "$WORK/tune.mod"
draw_frame "$WORK/idle.png" 40 40 "0,0 39,39"

# name | manifest sound entry | expected pitch in Hz (0: not a pure tone)
KINDS=(
  'wave.wav|{"file": "wave.wav"}|440'
  'beside.wav|{"file": "beside.wav", "kind": 100}|550'
  'tone.mp3|{"file": "tone.mp3"}|660'
  'melody.mid|{"file": "melody.mid"}|0'
  'tune.mod|{"file": "tune.mod"}|0'
)

SECONDS_RECORDED=5
for row in "${KINDS[@]}"; do
  IFS='|' read -r NAME ENTRY PITCH <<<"$row"
  mkdir -p "$WORK/$NAME.d"
  build_package '{
    "sounds": ['"$ENTRY"'],
    "scripts": [{"name": "Music", "trigger": "start", "actions": [
      {"action": "Play Sound", "params": [{"sound": "'"$NAME"'"}, 3]}]}],
    "animations": [{"name": "Rest", "kind": "idle", "repeat": 1000, "placement": 18,
                    "frames": [{"png": "idle.png", "duration": 20}]}]
  }' "$WORK/$NAME.d/music.zpf"
  # Only the WAV played through the mixer is read from the working folder
  # (its copy in the package would be taken for MIDI); the others must come
  # from the package itself.
  if [ "$NAME" = beside.wav ]; then cp "$WORK/beside.wav" "$WORK/$NAME.d/"; fi

  RAW=$WORK/$NAME.raw
  pushd "$WORK/$NAME.d" >/dev/null
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$RAW" TMPDIR="$WORK/tmp" start_player "$WORK/$NAME.d/music.zpf"
  popd >/dev/null
  wait_until 15 character_window "$PLAYER_PID" 40 40 || fail "$NAME: the character window did not appear"
  recorded() { [ "$(stat -c %s "$RAW" 2>/dev/null || echo 0)" -gt $((44100 * 4 * SECONDS_RECORDED)) ]; }
  wait_until 40 recorded || fail "$NAME: the sound device wrote less than $SECONDS_RECORDED seconds"
  kill -TERM "$PLAYER_PID"
  wait_until 10 process_gone "$PLAYER_PID" || fail "$NAME: the player did not end"

  python3 - "$RAW" "$PITCH" <<'PY' || fail "$NAME: the recording is silent, too short or off pitch"
import statistics, struct, sys
data = open(sys.argv[1], "rb").read()
pitch = float(sys.argv[2])
# 16-bit stereo at 44100 Hz, in tenths of a second; the pitch of each tenth
# from its zero crossings, the median over the tenths with sound (loop
# joins and fades make a few tenths partly silent).
rate, block = 44100, 4410 * 4
pitches = []
for at in range(0, len(data) - block + 1, block):
    part = struct.unpack("<%dh" % (block // 2), data[at:at + block])
    left = part[0::2]
    if max(abs(s) for s in left) <= 64:
        continue
    crossings = sum(1 for a, b in zip(left, left[1:]) if (a < 0) != (b < 0))
    pitches.append(crossings / 2 / (len(left) / rate))
heard = statistics.median(pitches) if pitches else 0
print("tenths with sound: %d, pitch %.0f Hz" % (len(pitches), heard))
assert len(pitches) >= 30, len(pitches)
assert pitch == 0 or abs(heard - pitch) < pitch * 0.03, heard
PY
done
echo "ok"
