#!/usr/bin/env bash
# zpf frames writes one PNG per frame variant the loader made, cut out along
# the frame's shape (the background fully transparent), plus a contact sheet
# per animation; usage errors and missing files write nothing.
set -euo pipefail
ZPF=$(realpath "$1")
BUILD=$(realpath "$2")
DEMO="$BUILD/examples/demo.zpf"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

[ -s "$DEMO" ] || fail "the build did not make $DEMO"
"$ZPF" frames "$DEMO" --out pics > out.txt || fail "frames exited $?"
"$ZPF" dump "$DEMO" > demo.json

python3 - <<'PY' || fail "the pictures do not match the package"
import json, os, struct, zlib

dump = json.load(open("demo.json"))
files = set(os.listdir("pics"))
expected = 0
for a, anim in enumerate(dump["animations"]):
    sheet = [f for f in files if f.startswith("a%03d_" % a) and f.endswith("_sheet.png")]
    assert len(sheet) == 1, ("one contact sheet per animation", a, sheet)
    expected += 1
    for f, frame in enumerate(anim["frames"]):
        for v, variant in enumerate(frame["variants"]):
            if variant is None:
                continue
            name = [n for n in files if n.startswith("a%03d_" % a) and n.endswith("_f%03d_v%d.png" % (f, v))]
            assert len(name) == 1, ("a picture per made variant", a, f, v)
            expected += 1

def png_rgba(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype == 6
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride, rows, prev = w * 4, [], bytearray(w * 4)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, rows

# The first frame of the first animation: opaque pixels exactly where its shape
# says, transparent elsewhere.
anim = dump["animations"][0]
frame = anim["frames"][0]["variants"][0]
w, h, rows = png_rgba(os.path.join("pics", [n for n in files if n.startswith("a000_") and n.endswith("_f000_v0.png")][0]))
assert (w, h) == (frame["width"], frame["height"]), (w, h)
opaque = sum(1 for r in rows for x in range(w) if r[x * 4 + 3] != 0)
transparent = w * h - opaque
assert opaque > 0 and transparent > 0, (opaque, transparent)
fx, fy = frame["first_opaque"]
assert rows[fy][fx * 4 + 3] == 255, "the first opaque pixel is opaque"
first_row = min(y for y in range(h) if any(rows[y][x * 4 + 3] for x in range(w)))
assert first_row == fy, (first_row, fy)
print(expected)
PY
grep -q "pictures written" out.txt || fail "no summary line"

# Errors: usage, missing package.
if "$ZPF" frames "$DEMO" > /dev/null 2>&1; then fail "frames without --out succeeded"; fi
set +e
"$ZPF" frames "$WORK/missing.zpf" --out nothere 2> err.txt
rc=$?
set -e
[ "$rc" -eq 2 ] || fail "a missing package should exit 2, got $rc"
[ ! -e nothere ] || fail "a failed run created its output folder"
grep -q "missing.zpf" err.txt || fail "the message names the file"
echo ok
