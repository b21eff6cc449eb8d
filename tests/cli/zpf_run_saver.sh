#!/usr/bin/env bash
# zpf run with the player's "-SCRPREVIEW": the character behaves as a running
# screen saver, so the first pointer movement or key ends the run, and keys
# never reach the scripts. Without the switch the same input changes nothing.
set -euo pipefail
ZPF=$(realpath "$1")
DEMO=$(realpath "$2")/examples/demo.zpf
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$DEMO" ] || fail "no demo package at $DEMO"

end_time() { tail -1 "$1" | python3 -c 'import json,sys; print(json.loads(sys.stdin.read())["t"])'; }

# One pixel away from where the pointer stood at start, over no window of ours.
echo '{"t": 500, "op": "move", "x": 1, "y": 0}' > move.jsonl
"$ZPF" run "$DEMO" --until 5000 --input move.jsonl -- -SCRPREVIEW > moved.txt
tail -1 moved.txt | grep -q '"reason":"close"' || fail "the movement did not end the saver"
t=$(end_time moved.txt)
[ "$t" -ge 500 ] && [ "$t" -le 600 ] || fail "the saver ended at $t, not within a tick of 500"

echo '{"t": 700, "op": "key_down", "vk": 65}' > key.jsonl
"$ZPF" run "$DEMO" --until 5000 --input key.jsonl -- -SCRPREVIEW > keyed.txt
tail -1 keyed.txt | grep -q '"reason":"close"' || fail "the key did not end the saver"
[ "$(end_time keyed.txt)" -eq 700 ] || fail "the key ended the saver at $(end_time keyed.txt)"
grep -q '"ev":"trigger","n":5' keyed.txt && fail "the key ran key scripts"

"$ZPF" run "$DEMO" --until 2000 --input move.jsonl > plain.txt
tail -1 plain.txt | grep -q '"reason":"until"' || fail "an ordinary run ended on a movement"
echo OK
