#!/usr/bin/env bash
# A manifest names its character: the running character shows the title as its
# window title and the credits in its About box; submenu entries appear in the
# order the manifest lists them.
set -euo pipefail
ZPF=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$SRC/tests/cli/manifest_fixture.py" "$SRC/docs/manifest.md"
cat > named.json <<'JSON'
{"character": {"title": "Bimble", "about": "A small green friend.", "version": "1.2",
               "author": "Ada Lark", "link": "https://example.org/bimble"},
 "scripts": [{"name": "Nothing", "actions": []}],
 "animations": [{"name": "Idle", "kind": "idle", "repeat": 0, "frames": ["frames/idle_00.png"]}],
 "menus": [{"caption": "Tricks"},
           {"caption": "First", "parent": "Tricks", "script": "Nothing"},
           {"caption": "Top two", "script": "Nothing"},
           {"caption": "Second", "parent": "Tricks", "script": "Nothing"},
           {"caption": "Third", "parent": "Tricks", "script": "Nothing"}]}
JSON
"$ZPF" build named.json -o named.zpf 2> err || fail "build: $(cat err)"
echo '{"t": 300, "op": "menu", "item": "About"}' > input.json
"$ZPF" run named.zpf --until 1000 --input input.json > trace.jsonl 2> err || fail "run: $(cat err)"

python3 - <<'PY' || fail "the running character does not show what the manifest names"
import json
events = [json.loads(l) for l in open("trace.jsonl")]
titles = [e["text"] for e in events if e["ev"] in ("title", "app_title")]
assert titles.count("Bimble") == 2, titles  # the window's title and the application's
about = [e for e in events if e["ev"] == "about"]
assert about, "no About box"
assert about[0]["title"] == "Bimble", about[0]
info = about[0]["info"]
for part in ("A small green friend.", "1.2", "Ada Lark", "https://example.org/bimble"):
    assert part in info, (part, info)
menus = [e for e in events if e["ev"] == "menu"]
assert menus, "no menu event"
items = menus[-1]["items"]
captions = [i["caption"] if isinstance(i, dict) else i for i in items]
assert captions[:2] == ["Tricks", "Top two"], captions
tricks = next(i for i in items if isinstance(i, dict) and i["caption"] == "Tricks")
assert [i["caption"] for i in tricks["items"]] == ["First", "Second", "Third"], tricks
PY
echo ok
