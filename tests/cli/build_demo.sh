#!/usr/bin/env bash
# The demo character built during the build has everything a new user should
# meet: start-up, several idles, walking both ways, a click reaction with a
# greeting balloon built from variables and a formula, dragging, a double
# click, a menu with a submenu, play lists, a sound, a closing animation, a
# visit counter saved across runs and a custom form.
set -euo pipefail
ZPF=$(realpath "$1")
BUILD=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir tmp
export TMPDIR="$WORK/tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The demo is what authors copy first: its manifest checks clean, no warnings.
"$ZPF" check --strict "$BUILD/examples/demo/bimble.json" > check.out 2>&1 ||
  { cat check.out >&2; fail "the demo's manifest has problems or warnings"; }

"$ZPF" dump "$BUILD/examples/demo.zpf" > demo.json || fail "dump of the demo"
python3 - <<'PY' || fail "the demo lacks something"
import json
d = json.load(open("demo.json"))
anims = d["animations"]
scripts = {s["id"]: s for s in d["scripts"]}
kinds = [a["kind"] for a in anims]
assert kinds.count(1) >= 1, "no start-up animation"
assert kinds.count(0) >= 3, "fewer than three idle animations"
assert kinds.count(2) >= 1, "no closing animation"
assert all(len(a["frames"]) >= 4 for a in anims), "an animation with almost no frames"

def codes(sid, seen=None):
    """Action codes of a script and of the scripts it calls."""
    seen = seen if seen is not None else set()
    if sid in seen or sid not in scripts:
        return set()
    seen.add(sid)
    out = set()
    for a in scripts[sid]["actions"]:
        out.add(a["code"])
        if a["code"] == 20:
            out |= codes(int.from_bytes(bytes.fromhex(a["params"])[4:8], "little"), seen)
    return out

def slot_users(slot):
    return [a for a in anims if a["slots"][slot] >= 0]

# Walking left and right: Move By (3) with both signs, run from the frame slot.
steps = [scripts[a["slots"][2]] for a in slot_users(2)]
moves = {int.from_bytes(bytes.fromhex(a["params"])[4:8], "little", signed=True)
         for s in steps for a in s["actions"] if a["code"] == 3}
assert any(m < 0 for m in moves) and any(m > 0 for m in moves), moves
# Dragging and double clicks on the idle animations.
for a in anims:
    if a["kind"] == 0:
        assert a["slots"][12] >= 0 and a["slots"][14] >= 0, a["name"]
assert slot_users(13), "nothing happens when a drag ends"
# The click: a script on trigger 6 shows a balloon (2) from a template with
# variables, plays a sound (19) and an animation (1); its greeting depends on
# the hour (If, 27) and uses a formula (tag 16).
click = [s for s in d["scripts"] if s["trigger"] == 6]
assert click, "no click script"
c = codes(click[0]["id"])
assert {1, 2, 19, 27}.issubset(c), c
actions = [a for s in d["scripts"] for a in s["actions"]]
# Set Number Variable (22): a variable reference (13), then a formula item (16).
assert any(a["code"] == 22 and a["params"][16:24] == "10000000" for a in actions), "no formula"
# Show Text (2) with a template item (15) naming variables.
assert any(a["code"] == 2 and a["params"].startswith("0f000000") and "3c25" in a["params"]
           for a in actions), "no balloon with variables"
# A visit counter loaded, counted and saved at start (trigger 2).
start = [s for s in d["scripts"] if s["trigger"] == 2]
assert start and {25, 22, 24}.issubset(codes(start[0]["id"])), "no saved visit counter"
# Menu with a submenu, play lists (one random), a wave sound, a custom form.
assert any(m["parent"] for m in d["menus"]) and all(
    m["script"] >= 0 for m in d["menus"] if m["parent"]), d["menus"]
assert any(p["mode"] == 1 for p in d["playlists"]) and d["playlists"], d["playlists"]
assert d["sounds"] and d["sounds"][0]["kind"] == 101
# Tracker-module music: the background tune and a jingle.
assert sum(1 for s in d["sounds"] if s["kind"] == 104) == 2, d["sounds"]
assert any(ref for a in anims for f in a["frames"] for ref in f["sounds"]), "no frame sound"
assert d["forms"] and d["forms"][0]["name"].isupper()
assert d["options"][1] == 1, "the character cannot be dragged"
PY
echo "demo: ok"
