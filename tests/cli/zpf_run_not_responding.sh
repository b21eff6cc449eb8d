#!/usr/bin/env bash
# zpf run asks about a script that holds the program as the player does: the
# trace shows each question with its answer, the input file chooses the
# answers by time, and Stop ends the script while the character plays on.
set -euo pipefail
ZPF=$(realpath "$1")
# The small pictures come from the manifest fixture beside this script.
export PYTHONPATH="$(dirname "$(realpath "$0")")"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

python3 - <<'PY'
import json
from manifest_fixture import png
png("dot.png", 2, 2, lambda x, y: (200, 40, 40, 255))
# Waits half a second, for ever, from the start.
json.dump({"character": {"title": "Loop"},
           "scripts": [{"name": "Main", "trigger": "start",
                        "actions": [{"code": 30, "params": [{"text": "1 = 1"}]},
                                    {"code": 4, "params": [5]}, {"code": 31}]}],
           "animations": [{"name": "Idle", "kind": "idle",
                           "frames": [{"png": "dot.png", "duration": 100}]}]},
          open("waits.json", "w"))
PY
"$ZPF" build waits.json -o waits.zpf >/dev/null || fail "cannot build the package"

# Unanswered, the question is answered Wait: once more than five seconds
# passed since the start, and again five seconds after each answer.
"$ZPF" run waits.zpf --until 12000 --events not_responding,script_error,exit > waited.trace
diff - waited.trace <<'TRACE' || fail "the questions came otherwise"
{"t":5001,"ev":"not_responding","title":"Loop","answer":"wait"}
{"t":10002,"ev":"not_responding","title":"Loop","answer":"wait"}
{"t":12000,"ev":"exit","reason":"until"}
TRACE

# Wait first, Stop from 6 s on: the script ends at the second question and
# the character's frames go on after it.
printf '%s\n' '{"t": 6000, "op": "not_responding", "answer": "stop"}' > answers.jsonl
"$ZPF" run waits.zpf --until 14000 --input answers.jsonl > stopped.trace
grep -E '"ev":"(not_responding|script_error)"' stopped.trace > questions.trace
diff - questions.trace <<'TRACE' || fail "Stop did not end the script at the second question"
{"t":5001,"ev":"not_responding","title":"Loop","answer":"wait"}
{"t":10002,"ev":"not_responding","title":"Loop","answer":"stop"}
{"t":10002,"ev":"script_error","text":"The script was stopped because it did not respond"}
TRACE
grep -q '"t":1[1-3][0-9][0-9][0-9],"ev":"frame"' stopped.trace || fail "the character did not play on after Stop"

printf '%s\n' '{"op": "not_responding", "answer": "later"}' > bad.jsonl
if "$ZPF" run waits.zpf --input bad.jsonl > /dev/null 2> bad.err; then fail "a bad answer was taken"; fi
grep -q 'bad.jsonl:1:.*not_responding' bad.err || fail "the bad answer was not named: $(cat bad.err)"
echo "ok"
