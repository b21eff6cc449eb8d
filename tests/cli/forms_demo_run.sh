#!/usr/bin/env bash
# The demo's settings card on the simulated desktop: the menu entry opens it,
# the user types a name and presses Submit, Bimble says thanks by that name
# and the next run remembers it. --snapshots pictures the open card.
set -euo pipefail
ZPF=$(realpath "$1")
DEMO="$(realpath -m "$2")/examples/demo.zpf"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$DEMO" ] || fail "the demo package was not built ($DEMO)"

cat >open.jsonl <<'IN'
{"t": 3000, "op": "menu", "item": "Settings..."}
IN
"$ZPF" run "$DEMO" --until 3500 --settings settings.json --input open.jsonl --snapshots shots >open.log
grep -q '"ev":"form_show","form":"SETTINGS"' open.log || fail "the menu entry did not show the card"
grep -q '"ev":"control","form":"SETTINGS","name":"UserName","property":"text","value":"friend"' open.log ||
    fail "the card was not filled with the remembered name"
[ -s shots/form_SETTINGS.png ] || fail "no snapshot of the open card"
[ -s shots/character.png ] || fail "no snapshot of the character"
python3 - <<'PY' || fail "the card's snapshot is not the laid-out form"
import struct
with open("shots/form_SETTINGS.png", "rb") as f:
    head = f.read(24)
assert head[:8] == b"\x89PNG\r\n\x1a\n"
w, h = struct.unpack(">II", head[16:24])
# The client area (300 x 210) plus the simulated dialog frame.
assert w > 300 and h > 210 and w < 340 and h < 260, (w, h)
PY

cat >submit.jsonl <<'IN'
{"t": 3000, "op": "menu", "item": "Settings..."}
{"t": 3100, "op": "form_type", "form": "SETTINGS", "name": "UserName", "text": "Zora"}
{"t": 3150, "op": "form_choose", "form": "SETTINGS", "name": "Colour", "index": 1}
{"t": 3200, "op": "form_click", "form": "SETTINGS", "name": "Submit"}
IN
"$ZPF" run "$DEMO" --until 4000 --settings settings.json --input submit.jsonl >submit.log
grep -q '"ev":"var","name":"NAME","value":"Zora"' submit.log || fail "Submit did not take the typed name"
grep -q '"ev":"var","name":"COLOUR","value":"Blue"' submit.log || fail "Submit did not take the chosen colour"
grep -q '"ev":"form_hide","form":"SETTINGS"' submit.log || fail "Submit did not hide the card"
grep '"ev":"balloon"' submit.log | tail -1 | grep -q 'Thank you, Zora!' || fail "Bimble did not thank Zora"

# The next run loads the saved name: the greeting and the card use it.
cat >greet.jsonl <<'IN'
{"t": 3000, "op": "menu", "item": "Say hello"}
{"t": 3300, "op": "menu", "item": "Settings..."}
IN
"$ZPF" run "$DEMO" --until 3500 --settings settings.json --input greet.jsonl >greet.log
grep '"ev":"balloon"' greet.log | tail -1 | grep -q 'Zora' || fail "the next run forgot the name"
grep -q '"ev":"control","form":"SETTINGS","name":"UserName","property":"text","value":"Zora"' greet.log ||
    fail "the card does not show the remembered name"
grep -q '"ev":"control","form":"SETTINGS","name":"Colour","property":"text","value":"Blue"' greet.log ||
    fail "the card does not show the remembered colour"

# Input for forms that are missing or not shown is ignored.
cat >stray.jsonl <<'IN'
{"t": 100, "op": "form_click", "form": "NOPE", "name": "Submit"}
{"t": 200, "op": "form_type", "form": "SETTINGS", "name": "UserName", "text": "x"}
{"t": 300, "op": "form_close", "form": "SETTINGS"}
IN
"$ZPF" run "$DEMO" --until 500 --input stray.jsonl >stray.log || fail "stray form input failed the run"
! grep -q '"ev":"control","form":"SETTINGS","name":"UserName","property":"text","value":"x"' stray.log ||
    fail "a hidden card took typing"
echo '{"t": 1, "op": "form_type", "form": "SETTINGS"}' >bad.jsonl
if "$ZPF" run "$DEMO" --until 10 --input bad.jsonl >/dev/null 2>bad.err; then fail "an entry without a control was accepted"; fi
grep -q 'bad.jsonl:1' bad.err || fail "the bad entry's line was not named"
echo "ok"
