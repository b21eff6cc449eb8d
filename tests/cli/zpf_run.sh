#!/usr/bin/env bash
# zpf run on the demo character: the trace repeats byte for byte, options
# change what they should, timed input reaches the character, and bad
# command lines and input files are refused with a message.
set -euo pipefail
ZPF=$(realpath "$1")
DEMO=$(realpath "$2")/examples/demo.zpf
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$DEMO" ] || fail "no demo package at $DEMO"

"$ZPF" run "$DEMO" --until 4000 --seed 5 > a.txt
"$ZPF" run "$DEMO" --until 4000 --seed 5 > b.txt
cmp -s a.txt b.txt || fail "same seed, different traces"
head -1 a.txt | grep -q '"t":0' || fail "first line has no time"
grep -q '"ev":"start"' a.txt || fail "no start event"
grep -q '"ev":"animation"' a.txt || fail "no animation event"
grep -q '"ev":"frame"' a.txt || fail "no frame event"
grep -q '"ev":"menu"' a.txt || fail "no menu event"
tail -1 a.txt | grep -q '"ev":"exit","reason":"until"' || fail "no exit at the end"
# Every line is one JSON object with t and ev.
python3 - a.txt <<'PY' || fail "trace lines are not JSON objects with t and ev"
import json, sys
last = 0
for line in open(sys.argv[1]):
    o = json.loads(line)
    assert isinstance(o["t"], int) and isinstance(o["ev"], str)
    assert o["t"] >= last
    last = o["t"]
assert last <= 4000
PY

# The screen size moves the start position.
"$ZPF" run "$DEMO" --until 100 --screen 800x600 --workarea-bottom 560 > small.txt
grep '"ev":"move"' a.txt | head -1 > m1
grep '"ev":"move"' small.txt | head -1 > m2
cmp -s m1 m2 && fail "--screen changed nothing"

# Timed input: the Close command from the menu ends the run.
cat > input.jsonl <<'IN'
{"t": 500, "op": "menu", "item": "Close"}
IN
"$ZPF" run "$DEMO" --until 20000 --input input.jsonl > closed.txt
tail -1 closed.txt | grep -q '"reason":"close"' || fail "menu Close did not end the run"
last=$(tail -1 closed.txt | python3 -c 'import json,sys; print(json.loads(sys.stdin.read())["t"])')
[ "$last" -ge 500 ] && [ "$last" -lt 20000 ] || fail "closed at $last"

# Hide and Show through the menu.
cat > hide.jsonl <<'IN'
{"t": 300, "op": "menu", "item": "Hide"}
{"t": 600, "op": "menu", "item": "Show"}
IN
"$ZPF" run "$DEMO" --until 1000 --input hide.jsonl > hidden.txt
grep -q '"ev":"hide"' hidden.txt || fail "no hide event"
[ "$(grep -c '"ev":"show"' hidden.txt)" -ge 2 ] || fail "no show after hide"

# A click on the character: its script speaks, with the time of --now in it.
cat > click.jsonl <<'IN'
{"t": 1000, "op": "click", "x": 896, "y": 710}
IN
"$ZPF" run "$DEMO" --until 1500 --input click.jsonl --now 2026-06-01T20:00 > click.txt
grep -q '"ev":"trigger","n":6' click.txt || fail "the click raised no trigger 6"
grep -q '"ev":"balloon","text":"Good evening' click.txt || fail "no evening greeting"

# Saved variables persist through the settings file from one run to the next.
"$ZPF" run "$DEMO" --until 100 --settings settings.json > first.txt
"$ZPF" run "$DEMO" --until 100 --settings settings.json > second.txt
grep -q '"name":"VISITS","value":"1"' first.txt || fail "first visit not counted"
grep -q '"name":"VISITS","value":"2"' second.txt || fail "visit count not kept"

# The action guard ends a run that executes too many actions.
"$ZPF" run "$DEMO" --until 20000 --max-actions 1 > guard.txt
tail -1 guard.txt | grep -q '"reason":"max_actions"' || fail "--max-actions did not stop the run"

# The clock card: drawn beside the character, redrawn when the minute
# changes, put away by a click on it.
"$ZPF" run "$DEMO" --until 35000 --now 2026-12-13T10:59:30 > clock.txt
[ "$(grep -c '"ev":"canvas_show","slot":1' clock.txt)" -eq 2 ] || fail "clock card not redrawn at the new minute"
at=$(grep '"ev":"canvas_show"' clock.txt | tail -1 | python3 -c 'import json,sys; o=json.loads(sys.stdin.read()); print(o["x"]+30, o["y"]+13)')
set -- $at
echo "{\"t\": 40000, \"op\": \"click\", \"x\": $1, \"y\": $2}" > clock.jsonl
"$ZPF" run "$DEMO" --until 130000 --now 2026-12-13T10:59:30 --input clock.jsonl > clicked.txt
grep -q '"t":40000,"ev":"canvas_hide","slot":1' clicked.txt || fail "a click did not hide the clock card"
[ "$(grep -c '"ev":"canvas_show"' clicked.txt)" -eq 2 ] || fail "the hidden clock card came back"

# Bad command lines and input.
set +e
"$ZPF" run > /dev/null 2> err.txt; [ $? -eq 2 ] || fail "no package: wrong exit code"
"$ZPF" run "$DEMO" --until soon > /dev/null 2> err.txt; [ $? -eq 2 ] || fail "bad --until accepted"
grep -q -- "--until" err.txt || fail "bad --until not explained"
"$ZPF" run "$DEMO" --screen 0x0 > /dev/null 2>&1; [ $? -eq 2 ] || fail "bad --screen accepted"
echo '{"t": 10, "op": "dance"}' > bad.jsonl
"$ZPF" run "$DEMO" --input bad.jsonl > /dev/null 2> err.txt; [ $? -eq 1 ] || fail "bad input accepted"
grep -q "bad.jsonl:1" err.txt || fail "bad input line not named"
"$ZPF" run "$WORK/missing.zpf" > /dev/null 2> err.txt; [ $? -eq 1 ] || fail "missing package accepted"
set -e
echo "ok"
