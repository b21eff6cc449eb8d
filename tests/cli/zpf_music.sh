#!/usr/bin/env bash
# The demo's background tune on the simulated desktop: it starts with the
# character and sounds in the recording; a click plays the boop and the
# jingle over it, the boop not cut by the animation the click starts; the
# menu switches the tune off (silence follows), and the choice is remembered
# by the next run.
set -euo pipefail
ZPF=$(realpath "$1")
BUILD=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir tmp
export TMPDIR="$WORK/tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The character stands at (848, 632), 96 x 96, until it first walks.
printf '%s\n' '{"t": 1600, "op": "click", "x": 896, "y": 690}' \
  '{"t": 3000, "op": "menu", "item": "Music on/off"}' > input.txt
"$ZPF" run "$BUILD/examples/demo.zpf" --until 6000 --root "$WORK" --settings settings.json \
  --input input.txt --audio-out out.wav > trace.txt || fail "run"
grep -q '"ev":"music","kind":4099,"file":"memory.MOD","op":"play","bg":true' trace.txt \
  || fail "the tune did not start in the background"
grep -q '"ev":"music","kind":4099,"file":"memory.MOD","op":"close","bg":true' trace.txt \
  || fail "the menu did not stop the tune"
grep -q '"t":1600,"ev":"wave_play","bytes":[0-9]*,"ms":340' trace.txt || fail "the click played no boop"
# No stop while the boop's 340 ms last.
awk '/"t":1600,"ev":"wave_play"/ {on = 1; next} on && /"ev":"wave_stop"/ {split($0, a, /[:,]/); if (a[2] < 1940) bad = 1} END {exit bad}' \
  trace.txt || fail "the boop was cut"
grep -q '"t":1600,"ev":"music","kind":4099,"file":"memory.MOD","op":"play","bg":false' trace.txt \
  || fail "the click played no jingle"
python3 - <<'PY' || fail "the recording"
import struct, wave
w = wave.open("out.wav")
rate = w.getframerate()
data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
def loud(a_ms, b_ms):
    part = samples[a_ms * rate // 1000 * 2:b_ms * rate // 1000 * 2]
    return sum(1 for s in part if s != 0) > len(part) // 4
# After the start-up animation's click only the tune sounds; every half
# second of it is far from silent.
for a in range(1500, 3000, 500):
    assert loud(a, a + 500), "silence at %d ms" % a
assert not any(samples[3100 * rate // 1000 * 2:]), "sound after the music was switched off"
PY

"$ZPF" run "$BUILD/examples/demo.zpf" --until 2000 --root "$WORK" --settings settings.json > again.txt \
  || fail "second run"
if grep -q '"ev":"music"' again.txt; then fail "the switched-off tune played on the next run"; fi
echo ok
