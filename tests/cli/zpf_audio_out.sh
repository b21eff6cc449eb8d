#!/usr/bin/env bash
# zpf run --audio-out writes what the simulated sound device played: a WAVE
# file as long as the run, with the demo's click sound in it; a file that
# cannot be written is a clear failure.
set -euo pipefail
ZPF=$(realpath "$1")
BUILD=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir tmp
export TMPDIR="$WORK/tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$ZPF" run "$BUILD/examples/demo.zpf" --until 3000 --root "$WORK" --audio-out out.wav > trace.txt || fail "run"
grep -q '"ev":"wave_play"' trace.txt || fail "the demo played no sound"
python3 - <<'PY' || fail "the recording"
import struct, wave
w = wave.open("out.wav")
assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (44100, 2, 2)
assert w.getnframes() == 3 * 44100, w.getnframes()
data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
assert any(samples), "only silence"
PY

if "$ZPF" run "$BUILD/examples/demo.zpf" --until 100 --audio-out "$WORK/no/such/dir/out.wav" > /dev/null 2> err.txt; then
  fail "an unwritable recording was accepted"
fi
grep -q "audio-out" err.txt || fail "no message for the unwritable recording"
echo ok
