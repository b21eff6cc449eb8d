#!/usr/bin/env bash
# zpf new makes a starter character that checks clean, builds and plays
# headless without a message box; it never writes over an existing folder.
set -euo pipefail
ZPF=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$ZPF" new Pip > out.txt || fail "zpf new exited $?"
for f in Pip/Pip.json Pip/README.md Pip/sounds/chirp.wav Pip/frames/idle_00.png; do
  [ -s "$f" ] || fail "zpf new did not write $f"
done
"$ZPF" check --strict Pip/Pip.json > check.txt 2> check.err || fail "check: $(cat check.err)"
[ ! -s check.err ] || fail "the starter has warnings: $(cat check.err)"
"$ZPF" build Pip/Pip.json -o pip.zpf --strict 2> build.err || fail "build: $(cat build.err)"

# The menu runs the greeting; the run must show no message box (a formula or
# script error would show one).
echo '{"t": 2000, "op": "menu", "item": "Say hello"}' > input.json
"$ZPF" run pip.zpf --until 6000 --input input.json > trace.jsonl 2> run.err || fail "run: $(cat run.err)"
python3 - <<'PY' || fail "the starter does not play as it should"
import json
events = [json.loads(l) for l in open("trace.jsonl")]
names = [e["ev"] for e in events]
assert "message" not in names, [e for e in events if e["ev"] == "message"]
assert any(e["ev"] == "title" and e["text"] == "Pip" for e in events), "no title Pip"
balloons = [e["text"] for e in events if e["ev"] == "balloon"]
assert any("pat number 1" in b for b in balloons), balloons
PY

# An existing folder is left alone; a name that is a path is refused.
set +e; "$ZPF" new Pip > /dev/null 2> again.err; rc=$?; set -e
[ "$rc" -eq 1 ] || fail "zpf new over an existing folder: exit $rc"
set +e; "$ZPF" new ../evil > /dev/null 2>&1; rc=$?; set -e
[ "$rc" -eq 2 ] || fail "zpf new ../evil: exit $rc"
[ ! -e ../evil ] || fail "zpf new wrote outside"
echo ok
