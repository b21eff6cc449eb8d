#!/usr/bin/env bash
# zpf dump of the record keys, on packages in the four animation layouts
# written here by an independent writer (Python), with every expected value
# worked out on the Python side: slots, loader-made scripts, shapes and their
# reuse marks, mirror variants, shared images, sound resolution, menus, play
# lists, variables and the system variables.
set -euo pipefail
ZPF=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir tmp
export TMPDIR="$WORK/tmp"

python3 - "$ZPF" <<'PY'
import hashlib, json, struct, subprocess, sys, zlib

ZPF = sys.argv[1]
def s(b): return b + b"\0"
def i8(v): return struct.pack("<B", v)
def i16(v): return struct.pack("<h", v)
def u16(v): return struct.pack("<H", v)
def i32(v): return struct.pack("<i", v)
def record(tag, body): return i16(tag) + i32(len(body)) + body
def action(name, code, flag=1, params=b""): return s(name) + i32(code) + i32(flag) + i32(len(params)) + params
def actions(*a): return i32(len(a)) + b"".join(a)

WHITE, RED, BLUE = 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF
def picture(rows):
    colours = {".": WHITE, "#": RED, "o": BLUE}
    return len(rows[0]), len(rows), [colours[c] for row in rows for c in row]
def alpha_block(pic):
    w, h, px = pic
    return i32(w) + i32(h) + i8(0) + (lambda z: i32(len(z)) + z)(zlib.compress(struct.pack("<%dI" % len(px), *px)))
def bitmap_file(pic):  # 24-bit, bottom-up, rows padded to 4 bytes
    w, h, px = pic
    stride = (w * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(h)):
        row = b"".join(struct.pack("<I", px[y * w + x])[:3] for x in range(w))
        rows += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(rows), 0, 0, 54) + info + rows
def spans(pic, key=WHITE):
    w, h, px = pic
    out, first = b"", [-1, -1]
    for y in range(h):
        x = 0
        while x < w:
            while x < w and px[y * w + x] == key: x += 1
            if x >= w: break
            if first == [-1, -1]: first = [x, y]
            start = x
            while x < w and px[y * w + x] != key: x += 1
            out += struct.pack("<HHH", start, y, x)
    return out, first
def mirrored(pic):
    w, h, px = pic
    return w, h, [px[y * w + (w - 1 - x)] for y in range(h) for x in range(w)]
def sha(b): return hashlib.sha1(b).hexdigest()
def pixels_sha(pic): return sha(struct.pack("<%dI" % len(pic[2]), *pic[2]))

A = picture(["#o..", ".##.", "...."])
B = picture(["o#..", ".oo.", "...."])      # same shape as A
C = picture(["....", "....", "...#"])
def frame(layout, image, transparent=1, script=-1, frame_actions=b"", refs=()):
    body = i16(51) + u16(3) + u16(4) + u16(12)
    if isinstance(image, int):
        body += i32(2) + u16(image)
    elif layout in (394, 650):
        block = alpha_block(image)
        body += i32(len(block)) + block
    else:
        z = zlib.compress(bitmap_file(image))
        body += i32(len(z)) + z
    body += i8(transparent) + bytes([0xFF, 0xFF, 0xFF]) + i32(-1) + i32(77) + u16(12)
    if layout in (394, 650): body += i32(0)
    body += i32(len(refs)) + b"".join(i16(101) + s(n) + i32(ix) + i8(m) for n, ix, m in refs)
    body += (frame_actions or actions()) if layout == 128 else i32(script)
    return body

def package(layout):
    scripts = record(140, i32(4) + i32(3)
        + i32(1) + s(b"Hello") + s(b"says hello") + i32(1) + i32(0) + i32(2) + actions(action(b"Show Text", 2, params=b"\x0f\0\0\0hi\0"))
        + i32(2) + s(b"Turn") + s(b"") + i32(1) + i32(0) + i32(-1) + actions(action(b"Mirror", 12))
        + i32(3) + s(b"Calls") + s(b"") + i32(1) + i32(0) + i32(-1) + actions(action(b"Run Script", 20, params=i32(0) + i32(2))))
    variables = record(143, i32(3) + i32(2)
        + i32(1) + s(b"Visits") + s(b"count") + i8(0) + i32(0) + i8(0) + i32(4) + i32(41)
        + i32(2) + s(b"name") + s(b"") + i8(0) + i32(0) + i8(1) + i32(4) + s(b"Zed"))
    sounds = record(129, i32(2) + u16(101) + s(b"C:\\snd\\Ding.wav") + i32(3) + b"RIF"
                    + u16(104) + s(b"tune.mid") + i32(1) + b"M")
    refs = ((b"DING.WAV", 7, 2), (b"gone.wav", 0, 1), (b"", 1, 3), (b"", 5, 1))
    head = lambda ident, name: (i32(ident) if layout == 650 else b"") + s(name) + u16(90) + u16(120) + u16(80) + u16(80) \
        + u16(0) + i8(1) + s(b"note") + u16(2) + i32(20) + i32(9) + bytes(range(9))
    if layout == 128:
        slots = i32(3) + action(b"Show Text", 2) + action(b"[none]", 5, 0) + action(b"Mirror", 12)
    else:
        slots = i32(3) + i32(1) + i32(-1) + i32(3)
    idle = head(5, b"Idle") + slots + i32(4) \
        + frame(layout, A, refs=refs, frame_actions=actions(action(b"Show Text", 2))) \
        + frame(layout, B, script=1) + frame(layout, C) + frame(layout, 0, transparent=0)
    quiet = head(6, b"Quiet") + i32(0) + i32(1) + frame(layout, 1)
    animations = record(layout, i32(2) + idle + quiet + i32(0))
    menus = record(132, i32(2) + s(b"Hello") + actions(action(b"Show Text", 2)) + s(b"Sub") + actions())
    details = record(133, i32(2) + s(b"") + i32(2) + b"BM" + i32(1) + b"x" + s(b"Hello") + i32(0) + i32(0))
    flags = record(137, i32(2) + i32(3) + i32(255) + i32(-1) + i32(1) + i32(0) + i32(1))
    lists = record(135, i32(1) + s(b"Walks") + s(b"t2") + i8(1) + u16(300) + i32(2) + s(b"Idle") + s(b"Quiet") + i32(0))
    forms = record(139, i32(3) + i32(1) + i32(2) + s(b"SSCONFIG") + i32(0))
    body = s(b"ZPF1") + s(b"") + variables + scripts + sounds + animations + menus + details + flags + lists + forms + record(255, b"")
    return zlib.compress(body)

def expected_variant(pic, same=False, first=None):
    shape, f = spans(pic)
    if same: shape = b""
    return {"width": pic[0], "height": pic[1], "pixels_sha1": pixels_sha(pic),
            "first_opaque": first or f, "same_shape": same, "spans": len(shape) // 6, "shape_sha1": sha(shape)}

for layout in (128, 138, 394, 650):
    open("p.zpf", "wb").write(package(layout))
    d = json.loads(subprocess.run([ZPF, "dump", "p.zpf"], check=True, capture_output=True).stdout)
    def check(got, want, what):
        assert got == want, "layout %d, %s:\n got  %r\n want %r" % (layout, what, got, want)
    inline = layout == 128
    # Scripts: the package's three, then what the loader made.
    names = [(x["id"], x["name"], x["description"]) for x in d["scripts"]]
    made = [(4, "Script-4", "Script for animation Idle"), (5, "Script-5", "Script for animation Idle")] if inline else []
    made += [(len(made) + 4, "Script-%d" % (len(made) + 4), "Script for animation Idle")] if inline else []
    menu_script = 4 + len(made)
    made += [(menu_script, "Script-%d" % menu_script, "Script that executed when user click on popup menu `Hello`")]
    check(names, [(1, "Hello", "says hello"), (2, "Turn", ""), (3, "Calls", "")] + made, "scripts")
    check(d["scripts"][0]["actions"], [{"name": "Show Text", "code": 2, "flag": 1, "params": "0f000000686900"}], "actions")
    idle, quiet = d["animations"]
    check([idle["id"], quiet["id"]], [5, 6] if layout == 650 else [1, 2], "ids")
    check(idle["slots"], [4, -1, 5] if inline else [1, -1, 3], "slots")
    check((idle["placement"], idle["placement_params"], idle["kind"], idle["subkind"], idle["text"], idle["repeat"]),
          (20, bytes(range(9)).hex(), 0, 1, "note", 2), "animation fields")
    check((idle["width"], idle["height"]), (120, 90), "size")
    f = idle["frames"]
    check(f[0]["script"], 6 if inline else -1, "frame script")
    check(f[1]["script"], -1 if inline else 1, "frame script")
    check(f[0]["sounds"], [{"kind": 101, "name": "DING.WAV", "index": 0, "mode": 2},
                           {"kind": 101, "name": "", "index": 1, "mode": 3}], "sound references")
    check((f[0]["duration"], f[0]["stored16"], f[0]["stored32"], f[0]["transparent"], f[0]["transparent_color"]),
          (12, [3, 4], [-1, 77], True, 0xFFFFFF), "frame fields")
    # The slot (through a call in the newer layouts) mirrors: variants 0 and 1.
    check(f[0]["variants"], [expected_variant(A), expected_variant(mirrored(A)), None], "frame 0")
    check(f[1]["variants"], [expected_variant(B, True), expected_variant(mirrored(B), True), None], "frame 1")
    check(f[2]["variants"][0], expected_variant(C), "frame 2")
    shared = dict(expected_variant(A), spans=0, shape_sha1=sha(b""), first_opaque=[0, 0])
    check(f[3]["variants"][0], shared, "frame 3 shares image 0 and is opaque")
    check(quiet["frames"][0]["variants"], [dict(expected_variant(B), same_shape=False), None, None], "quiet")
    check(d["sounds"], [{"kind": 101, "name": "Ding.wav", "size": 3, "sha1": sha(b"RIF")},
                        {"kind": 104, "name": "tune.mid", "size": 1, "sha1": sha(b"M")}], "sounds")
    check(d["menus"], [
        {"caption": "Hello", "parent": "", "flags": 3, "transparent_color": 255, "script": -1,
         "stored": [1, 1, 0], "image_size": 2, "actions": [{"name": "Show Text", "code": 2, "flag": 1, "params": ""}]},
        {"caption": "Sub", "parent": "Hello", "flags": 1, "transparent_color": 0, "script": 1,
         "stored": [1, 0, 0], "image_size": 0, "actions": []}], "menus")
    check(d["playlists"], [{"name": "Walks", "text2": "t2", "mode": 1, "value": 300, "items": ["Idle", "Quiet"]}], "playlists")
    v = d["variables"]
    check(v[:2], [{"id": 1, "name": "VISITS", "note": "count", "class": 0, "system_type": 0, "kind": 0, "value": 41},
                  {"id": 2, "name": "NAME", "note": "", "class": 0, "system_type": 0, "kind": 1, "value": "Zed"}], "variables")
    check(len(v), 38, "variable count")
    check(v[2], {"id": 65535, "name": "SCREEN_WIDTH", "note": "", "class": 1, "system_type": 1, "kind": 0, "value": 0}, "first system variable")
    check(v[13], {"id": 65546, "name": "PROXY", "note": "", "class": 2, "system_type": 12, "kind": 1, "value": "0"}, "PROXY")
    check(v[37], {"id": 65570, "name": "LAST_ERROR", "note": "", "class": 2, "system_type": 36, "kind": 0, "value": 0}, "LAST_ERROR")
    check(d["user_variables"], [1, 2], "user variables")
    check([(x["id"], x["name"], x["definition_size"]) for x in d["forms"]], [(2, "SSCONFIG", 0)], "forms")
    check(d["next_ids"], {"animation": 1 if layout == 650 else 3, "script": menu_script + 1, "form": 3, "variable": 3}, "next ids")
print("ok")
PY
