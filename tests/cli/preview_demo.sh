#!/usr/bin/env bash
# zpf preview makes a GIF of every animation of the demo character (built
# during the build): one picture per image frame at the frame's duration, the
# loop count from the repeat count, a transparent background; and refuses
# what it cannot preview without writing anything.
set -euo pipefail
ZPF=$(realpath "$1")
BUILD=$(realpath "$2")
DEMO="$BUILD/examples/demo.zpf"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir tmp
export TMPDIR="$WORK/tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }

[ -s "$DEMO" ] || fail "the build did not make $DEMO"
"$ZPF" dump "$DEMO" > demo.json || fail "dump of the demo"
python3 -c 'import json; [print(a["name"]) for a in json.load(open("demo.json"))["animations"]]' > names
[ "$(wc -l < names)" -ge 10 ] || fail "the demo has too few animations: $(cat names)"
while read -r name; do
  "$ZPF" preview "$DEMO" "$name" -o "$name.gif" || fail "preview $name exited $?"
done < names

python3 - <<'PY' || fail "the GIFs do not show the animations"
import json

def gif_blocks(data):
    """Frames (delay, transparent index, disposal) and the loop count of a GIF."""
    assert data[:6] == b"GIF89a", data[:6]
    w, h, flags = int.from_bytes(data[6:8], "little"), int.from_bytes(data[8:10], "little"), data[10]
    pos = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    frames, loops, gce = [], None, None
    def sub_blocks(pos):
        out = b""
        while data[pos]:
            out += data[pos + 1:pos + 1 + data[pos]]
            pos += data[pos] + 1
        return out, pos + 1
    while True:
        kind = data[pos]
        if kind == 0x3B:
            return w, h, frames, loops
        if kind == 0x21:
            label = data[pos + 1]
            body, pos = sub_blocks(pos + 2)
            if label == 0xF9:
                gce = (int.from_bytes(body[1:3], "little"), body[3] if body[0] & 1 else None,
                       (body[0] >> 2) & 7)
            elif label == 0xFF and body[:11] == b"NETSCAPE2.0":
                loops = int.from_bytes(body[12:14], "little")
        elif kind == 0x2C:
            local = data[pos + 9]
            pos += 10 + (3 << ((local & 7) + 1) if local & 0x80 else 0)
            _, pos = sub_blocks(pos + 1)
            frames.append(gce)
            gce = None
        else:
            raise AssertionError(f"unexpected block {kind:#x} at {pos}")

d = json.load(open("demo.json"))
for a in d["animations"]:
    w, h, frames, loops = gif_blocks(open(a["name"] + ".gif", "rb").read())
    pictures = [f for f in a["frames"] if f["kind"] == 51]
    assert (w, h) == (a["width"], a["height"]), a["name"]
    assert [f[0] for f in frames] == [f["duration"] for f in pictures], a["name"]
    assert all(f[1] is not None and f[2] == 2 for f in frames), a["name"]
    expected = None if a["repeat"] == 1 else (0 if a["repeat"] == 0 else a["repeat"] - 1)
    assert loops == expected, (a["name"], loops, a["repeat"])
PY

# A picture check: the background of a previewed frame is transparent and
# the character is not (ImageMagick reads the GIF back, when it is there).
if command -v convert > /dev/null; then
  first=$(head -n 1 names)
  corner=$(convert "$first.gif[0]" -format '%[pixel:p{0,0}]' info:)
  case "$corner" in *"a(0,0,0,0)"|none|transparent) ;; *) fail "corner pixel not transparent: $corner";; esac
  middle=$(convert "Breathe.gif[0]" -format '%[pixel:p{48,50}]' info:)
  case "$middle" in *",1)") ;; *) fail "the character's middle is not opaque: $middle";; esac
fi

# What cannot be previewed: a clear message, no file.
expect_error() {  # CODE MESSAGE-PART ARGS...
  local code=$1 part=$2; shift 2
  set +e; "$ZPF" preview "$@" > /dev/null 2> err; local rc=$?; set -e
  [ "$rc" -eq "$code" ] || fail "preview $*: exit code $rc, expected $code"
  grep -qF -- "$part" err || fail "preview $*: expected '$part' in: $(cat err)"
  [ ! -e out.gif ] || fail "preview $* wrote a file"
}
expect_error 1 'no animation named "Nobody"; the package has: "' "$DEMO" Nobody -o out.gif
expect_error 2 "cannot read" missing.zpf Idle -o out.gif
expect_error 2 "no output" "$DEMO" Giggle
expect_error 1 "never shows variant 1" "$DEMO" Giggle -o out.gif --variant 1
echo "preview: ok"
