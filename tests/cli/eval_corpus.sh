#!/usr/bin/env bash
# The formula corpus (tests/expr/formula_corpus.jsonl): formulas, conditions
# and templates with results worked out by hand from the language's rules,
# answered by zpf eval --batch. Each line's "expect" holds the answer: "text",
# "value" and "messages" exactly, "error" as the exact message or true for
# any error.
set -euo pipefail
ZPF=$(realpath "$1")
CORPUS="$(dirname "$(realpath "$0")")/../expr/formula_corpus.jsonl"

"$ZPF" eval --batch < "$CORPUS" | python3 -c '
import json, sys
cases = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
answers = [json.loads(l) for l in sys.stdin]
if len(answers) != len(cases):
    sys.exit("expected %d answers, got %d" % (len(cases), len(answers)))
bad = 0
for case, got in zip(cases, answers):
    want = case["expect"]
    ok = got.get("id") == case["id"]
    if "error" in want:
        ok = ok and "error" in got and (want["error"] is True or got["error"] == want["error"])
    else:
        ok = ok and "error" not in got and all(got.get(k) == v for k, v in want.items())
    if not ok:
        bad += 1
        print("MISMATCH %s %s %r: want %s, got %s" % (case["id"], case["mode"], case["text"],
              json.dumps(want, ensure_ascii=False), json.dumps(got, ensure_ascii=False)))
print("%d of %d corpus cases agree" % (len(cases) - bad, len(cases)))
sys.exit(1 if bad else 0)
' "$CORPUS"
