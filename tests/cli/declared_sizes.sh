#!/usr/bin/env bash
# Packages of well under 1 KB that declare huge pictures or windows: dump,
# run, preview and frames must cost what the data holds and what a window
# shows, not what the package declares. Each command runs under a memory cap
# and a time limit; they used to zero-fill hundreds of megabytes per frame.
set -euo pipefail
ZPF=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Address-sanitized builds reserve terabytes of address space: no cap there.
MEMORY_CAP_KB=204800
# (The whole listing is read first: a pipe into grep -q can end ldd with
# SIGPIPE, which pipefail turns into a miss.)
case "$(ldd "$ZPF" 2>/dev/null || true)" in *libasan*) MEMORY_CAP_KB=unlimited ;; esac
TIME_LIMIT_S=10

# A 3 x 5 picture in a 37 x 41 window: sizes no other field of the package has.
python3 - <<'PY'
import json, struct, zlib
def png(path, w, h):
    rows = []
    for y in range(h):
        row = b"\0"
        for x in range(w):
            row += bytes([200, 40, 40, 255]) if (x + y) % 2 else bytes([0, 0, 0, 0])
        rows.append(row)
    raw = b"".join(rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
png("dot.png", 3, 5)
json.dump({"animations": [{"name": "Idle", "kind": "idle", "width": 37, "height": 41,
                           "frames": [{"png": "dot.png", "duration": 10}]}]},
          open("base.json", "w"))
PY
"$ZPF" build base.json -o base.zpf || fail "cannot build the base package"

# Patches the inflated package: the picture's declared size, the window size.
python3 - <<'PY'
import struct, zlib
raw = zlib.decompress(open("base.zpf", "rb").read())
picture = struct.pack("<iiB", 3, 5, 0)
window = struct.pack("<HH", 41, 37)
assert raw.count(picture) == 1 and raw.count(window) == 1, "fields not found once"
def write(name, data):
    packed = zlib.compress(data, 9)
    assert len(packed) <= 1024, (name, len(packed))
    open(name, "wb").write(packed)
big_picture = raw.replace(picture, struct.pack("<iiB", 8192, 8192, 0))
write("big_picture.zpf", big_picture)
write("big_window.zpf", raw.replace(window, struct.pack("<HH", 65535, 65535)))
write("both.zpf", big_picture.replace(window, struct.pack("<HH", 65535, 65535)))
PY

capped() {
    ( ulimit -v "$MEMORY_CAP_KB"; timeout "$TIME_LIMIT_S" "$@" )
}

for pkg in big_picture big_window both; do
    capped "$ZPF" dump "$pkg.zpf" > "$pkg.dump.json" 2> "$pkg.dump.err" ||
        fail "$pkg: zpf dump failed or went over its bounds: $(cat "$pkg.dump.err")"
    capped "$ZPF" run "$pkg.zpf" --until 3000 > "$pkg.trace" 2> "$pkg.run.err" ||
        fail "$pkg: zpf run failed or went over its bounds: $(cat "$pkg.run.err")"
    grep -q '"ev":"frame"' "$pkg.trace" || fail "$pkg: no frame shown"
    tail -1 "$pkg.trace" | grep -q '"reason":"until"' || fail "$pkg: the run did not end at --until"
    capped "$ZPF" preview "$pkg.zpf" Idle -o "$pkg.gif" 2> "$pkg.preview.err" ||
        fail "$pkg: zpf preview failed or went over its bounds: $(cat "$pkg.preview.err")"
    [ "$(stat -c %s "$pkg.gif")" -lt 2000000 ] || fail "$pkg: preview of $(stat -c %s "$pkg.gif") bytes"
    capped "$ZPF" frames "$pkg.zpf" --out "$pkg.frames" > /dev/null 2> "$pkg.frames.err" ||
        fail "$pkg: zpf frames failed or went over its bounds: $(cat "$pkg.frames.err")"
done

# What the data holds is still what is shown: the picture's first rows and
# its shape, the rest transparent; the window is cut to the screen.
python3 - <<'PY' || fail "the shown sizes are wrong"
import json
def variant(name):
    return json.load(open(name + ".dump.json"))["animations"][0]["frames"][0]["variants"][0]
big, base = variant("big_picture"), variant("big_window")
assert (big["width"], big["height"]) == (8192, 8192), big
assert 0 < big["rows_held"] < 8192, big
assert (base["width"], base["height"]) == (3, 5) and "rows_held" not in base, base
assert big["first_opaque"] == base["first_opaque"], (big, base)
for name in ("big_window", "both"):
    sizes = [json.loads(l) for l in open(name + ".trace") if '"ev":"size"' in l]
    assert sizes and all(s["w"] <= 1024 and s["h"] <= 768 for s in sizes), sizes
PY
grep -q "cut to 2048 x 2048" big_window.preview.err || fail "preview does not say it cut the window"
echo "ok"
