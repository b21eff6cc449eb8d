#!/usr/bin/env bash
# zpf run --events keeps only the named events; slot and trigger events name
# their script; --script runs one script on the started character; input
# that reaches nothing is reported, input that does is not.
set -euo pipefail
ZPF=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$SRC/tests/cli/manifest_fixture.py" "$SRC/docs/manifest.md"
cat > m.json <<'JSON'
{"scripts": [{"name": "Wake", "trigger": "start", "actions": [{"action": "Note"}]},
             {"name": "Greet", "actions": [{"action": "Show Text", "params": ["hi there", 0, 0, 20]}]},
             {"name": "Started", "actions": []}],
 "animations": [{"name": "Idle", "kind": "idle", "repeat": 0, "slots": {"start": "Started"},
                 "frames": ["frames/idle_00.png"]}],
 "menus": [{"caption": "Greet me", "script": "Greet"}]}
JSON
"$ZPF" build m.json -o m.zpf 2> err || fail "build: $(cat err)"

"$ZPF" run m.zpf --until 1500 --events trigger,slot,balloon --script greet > t.jsonl 2> err ||
  fail "run: $(cat err)"
python3 - <<'PY' || fail "the filtered trace is wrong"
import json
events = [json.loads(l) for l in open("t.jsonl")]
assert events and all(e["ev"] in ("trigger", "slot", "balloon") for e in events), events
trig = [e for e in events if e["ev"] == "trigger"]
assert trig and trig[0]["name"] == "Wake" and trig[0]["script"] == 1, trig
slot = [e for e in events if e["ev"] == "slot"]
assert slot and slot[0]["name"] == "Started", slot
assert any(e["ev"] == "balloon" and e["text"] == "hi there" for e in events), "--script did not run Greet"
PY

set +e; "$ZPF" run m.zpf --script Nobody > /dev/null 2> err; rc=$?; set -e
[ "$rc" -eq 1 ] && grep -q 'no script named "Nobody"' err || fail "unknown --script: exit $rc, $(cat err)"

# A menu item that exists and one that does not; a click far off the character.
printf '%s\n' '{"t": 200, "op": "menu", "item": "greet ME"}' \
              '{"t": 300, "op": "menu", "item": "Greet you"}' \
              '{"t": 400, "op": "click", "x": 1, "y": 760}' > in.jsonl
"$ZPF" run m.zpf --until 1000 --input in.jsonl > t2.jsonl 2> err || fail "run with input: $(cat err)"
grep -qF 'in.jsonl:2 (t=300): the menu has no item "Greet you"' err || fail "no warning for the menu item: $(cat err)"
grep -qF 'in.jsonl:3 (t=400): click at 1,760 hits none' err || fail "no warning for the click: $(cat err)"
! grep -qF 'in.jsonl:1' err || fail "a menu item that exists was reported: $(cat err)"
grep -q '"ev":"balloon"' t2.jsonl || fail "the existing item did not run"
echo ok
