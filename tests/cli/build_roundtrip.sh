#!/usr/bin/env bash
# zpf build, then zpf dump: the dump shows what the manifest says, for every
# kind of record; the same manifest built in the four layouts loads the same
# (apart from what a layout itself decides).
set -euo pipefail
ZPF=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir tmp
export TMPDIR="$WORK/tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$SRC/tests/cli/manifest_fixture.py" "$SRC/docs/manifest.md"
for layout in 128 138 394 650; do
  "$ZPF" build example.json -o "l$layout.zpf" --layout "$layout" || fail "build --layout $layout"
  "$ZPF" dump "l$layout.zpf" > "l$layout.json" || fail "dump of layout $layout"
done

python3 - <<'PY' || fail "the dump does not show what the manifest says"
import hashlib, json, struct

m = json.load(open("example.json"))
d = json.load(open("l650.json"))

def text_bytes(s):  # the dump writes each 8-bit byte as U+0000-U+00FF
    return s.encode("latin-1")

assert d["container"] == "file"
# Options by name: the 11-byte block with the named bytes set.
opts = [0] * 11
names = ["stay_on_top", "draggable", "tray_icon", "offer_run_on_startup", "hide_taskbar_button",
         None, "hide_hide_item", "hide_mute_item", "hide_stay_on_top_item", "hide_uninstall_item",
         "no_redraw_on_close"]
for k, v in m["options"].items():
    opts[names.index(k)] = int(v)
assert d["options"] == opts, d["options"]
assert d["text_table"] == m["text_table"]

# Variables: ids in order, names upper case, values as given.
assert d["user_variables"] == list(range(1, len(m["variables"]) + 1))
for i, v in enumerate(m["variables"]):
    got = d["variables"][i]
    assert got["id"] == i + 1 and got["name"] == v["name"].upper(), got
    assert got["kind"] == (0 if v["type"] == "integer" else 1) and got["value"] == v["value"], got
    assert got["note"] == v.get("note", ""), got
assert d["next_ids"]["variable"] == len(m["variables"]) + 1

script_id = {s["name"]: i + 1 for i, s in enumerate(m["scripts"])}
triggers = {"none": -1, "close": 1, "start": 2, "frame": 3, "second": 4, "key": 5, "click": 6,
            "minimize": 7, "restore": 8}
codes = {"Load Variable": 25, "Set Number Variable": 22, "Save Variable": 24, "If": 27,
         "Set Text Variable": 21, "Else": 28, "End If": 29, "Show Text": 2, "Play Sound": 19,
         "Run Script": 20, "Play Animation": 1, "Show Form": 16}
var_id = {v["name"].upper(): i + 1 for i, v in enumerate(m["variables"])}
var_id["CURRENT_HOUR"] = 65538
sound_pos = {s.get("name", s["file"].split("/")[-1]): i for i, s in enumerate(m["sounds"])}
form_id = {f["name"]: i + 1 for i, f in enumerate(m["forms"])}

def item(p):
    """The bytes the player decodes for one parameter item."""
    if isinstance(p, int):
        return struct.pack("<ii", 0, p)
    if isinstance(p, str):
        return struct.pack("<i", 1) + text_bytes(p) + b"\0"
    (key, value), = p.items()
    if key in ("text", "animation", "sound", "playlist"):
        return struct.pack("<i", 1) + text_bytes(value) + b"\0"
    if key == "template":
        return struct.pack("<i", 15) + text_bytes(value) + b"\0"
    if key == "formula":
        return struct.pack("<i", 16) + text_bytes(value) + b"\0"
    if key == "variable":
        return struct.pack("<ii", 13, var_id[value.upper()])
    if key == "script":
        return struct.pack("<ii", 0, script_id[value])
    if key == "form":
        return struct.pack("<ii", 0, form_id[value])
    raise AssertionError("item " + key)

assert len(d["scripts"]) == len(m["scripts"])
for i, s in enumerate(m["scripts"]):
    got = d["scripts"][i]
    assert got["id"] == i + 1 and got["name"] == s["name"], got
    assert got["description"] == s.get("description", "")
    assert got["trigger"] == triggers[s.get("trigger", "none")], got
    assert len(got["actions"]) == len(s["actions"])
    for a, g in zip(s["actions"], got["actions"]):
        code = a["code"] if "code" in a else codes[a["action"]]
        assert g["code"] == code and g["flag"] == 1, g
        want = b"".join(item(p) for p in a.get("params", []))
        assert bytes.fromhex(g["params"]) == want, (s["name"], g)

kinds = {"idle": 0, "startup": 1, "closing": 2}
slot_names = ["start", "end", "frame", "click", "out_of_view", "pass_end", "below_work_area",
              "top_edge", "right_edge", "bottom_edge", "left_edge", "moved", "drag_start",
              "drag_end", "double_click"]
modes = {"first": 1, "every": 2, "loop": 3, "background": 4}
assert len(d["animations"]) == len(m["animations"])
for i, a in enumerate(m["animations"]):
    got = d["animations"][i]
    assert got["id"] == i + 1 and got["name"] == a["name"], got["name"]
    k = a.get("kind", "idle")
    assert got["kind"] == kinds.get(k, k) and got["repeat"] == a.get("repeat", 1), got["name"]
    assert got["width"] == 16 and got["height"] == 16
    p = a.get("placement", 18)
    rule, params = (p, []) if isinstance(p, int) else (p["rule"], p.get("params", []))
    assert got["placement"] == rule, got["placement"]
    assert got["placement_params"] == "".join("0000000000" + struct.pack("<i", v).hex() for v in params)
    slots = [-1] * 15
    for name, script in a.get("slots", {}).items():
        slots[slot_names.index(name)] = script_id[script]
    assert got["slots"] == slots, (got["name"], got["slots"])
    assert len(got["frames"]) == len(a["frames"])
    for f, g in zip(a["frames"], got["frames"]):
        f = {"png": f} if isinstance(f, str) else f
        if "document" in f:
            assert g["kind"] == 200 and g["document"] == f["document"], g
            continue
        assert g["kind"] == 51 and g["duration"] == f.get("duration", 15), g
        assert g["script"] == script_id.get(f.get("script"), -1), g
        assert g["transparent"] is True
        if "key_color" in a:
            rgb = int(a["key_color"][1:], 16)
            assert g["transparent_color"] == (rgb & 0xff) << 16 | (rgb & 0xff00) | rgb >> 16, g
        assert [(r["name"], r["index"], r["mode"]) for r in g["sounds"]] == \
            [(r["sound"], sound_pos[r["sound"]], modes[r.get("mode", "first")])
             for r in f.get("sounds", [])], g["sounds"]
        v = g["variants"][0]
        assert v["width"] == 16 and v["first_opaque"] != [-1, -1], v

for i, s in enumerate(m["sounds"]):
    got = d["sounds"][i]
    data = open(s["file"], "rb").read()
    assert got == {"kind": 101, "name": s["file"].split("/")[-1], "size": len(data),
                   "sha1": hashlib.sha1(data).hexdigest()}, got

assert len(d["menus"]) == len(m["menus"])
for e, g in zip(m["menus"], d["menus"]):
    assert g["caption"] == e["caption"] and g["parent"] == e.get("parent", ""), g
    assert g["script"] == script_id.get(e.get("script"), -1), g
    assert g["flags"] == (1 if e.get("visible", True) else 0) | (2 if e.get("enabled", True) else 0)

assert [(p["name"], p["mode"], p["items"]) for p in d["playlists"]] == \
    [(p["name"], {"ordered": 0, "random": 1}[p["mode"]], p["items"]) for p in m["playlists"]]

assert [(f["id"], f["name"]) for f in d["forms"]] == [(i + 1, f["name"]) for i, f in enumerate(m["forms"])]
assert all(f["definition_size"] > 0 for f in d["forms"])
PY

# Layouts 138, 394 and 650 load the same. Only layout 650 stores animation
# ids, so the others count the next animation id as they read.
python3 - <<'PY' || fail "the layouts do not load the same"
import json
dumps = {l: json.load(open(f"l{l}.json")) for l in (128, 138, 394, 650)}
base = dumps[650]
for l in (138, 394):
    other = dumps[l]
    assert other["next_ids"]["animation"] == len(other["animations"]) + 1
    other["next_ids"]["animation"] = base["next_ids"]["animation"]
    assert other == base, f"layout {l} differs"
# The oldest layout keeps actions in slots and frames: each reference is a
# one-action script calling the manifest's script, made when the package loads.
old = dumps[128]
scripts = {s["id"]: s for s in old["scripts"]}
def called(sid):
    s = scripts[sid]
    assert len(s["actions"]) == 1 and s["actions"][0]["code"] == 20, s
    return int.from_bytes(bytes.fromhex(s["actions"][0]["params"])[4:8], "little", signed=True)
for a, b in zip(old["animations"], base["animations"]):
    assert [called(x) if x >= 0 else -1 for x in a["slots"]] == b["slots"], a["name"]
    assert [called(f["script"]) if f["script"] >= 0 else -1 for f in a["frames"]] == \
        [f["script"] for f in b["frames"]]
    for fa, fb in zip(a["frames"], b["frames"]):
        fa["script"] = fb["script"]
    a["slots"] = b["slots"]
old["scripts"] = old["scripts"][:len(base["scripts"])]
old["next_ids"] = base["next_ids"]
assert old == base, "layout 128 differs beyond its slot and frame scripts"
PY
echo "build round trip: ok"
