#!/usr/bin/env bash
# zpf build: the complete example of docs/manifest.md builds; malformed
# manifests each get a precise message naming the entry and field, and
# nothing is written for them.
set -euo pipefail
ZPF=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The pictures and the sound the documented example names, and the example itself.
python3 "$SRC/tests/cli/manifest_fixture.py" "$SRC/docs/manifest.md"

"$ZPF" build example.json -o example.zpf 2> err || fail "the documented example does not build: $(cat err)"
[ ! -s err ] || fail "the documented example gave warnings: $(cat err)"
"$ZPF" info example.zpf > info.txt || fail "info on the built package"
grep -q 'magic "ZPF1"' info.txt || fail "the built package does not inflate: $(cat info.txt)"
for layout in 128 138 394 650; do
  "$ZPF" build example.json -o "l$layout.zpf" --layout "$layout" || fail "layout $layout"
  grep -q "$layout x1" <("$ZPF" info "l$layout.zpf") || fail "layout $layout: no record $layout"
done

# Each case: a manifest (JSON, file names relative to this folder) and the
# text the message must hold. Every case must fail, alone, with exit code 1.
run_case() {  # NAME EXPECTED-MESSAGE MANIFEST
  local name=$1 expected=$2
  printf '%s' "$3" > "$name.json"
  set +e; "$ZPF" build "$name.json" -o "$name.zpf" > /dev/null 2> "$name.err"; local rc=$?; set -e
  [ "$rc" -eq 1 ] || fail "$name: exit code $rc, expected 1"
  grep -qF -- "$expected" "$name.err" || fail "$name: expected '$expected' in: $(cat "$name.err")"
  grep -qF "nothing written" "$name.err" || fail "$name: no summary line"
  [ ! -e "$name.zpf" ] || fail "$name: a package was written"
}

run_case unknown_script \
  'animations[0] "Idle".slots.click: unknown script "Wave"' \
  '{"animations": [{"name": "Idle", "slots": {"click": "Wave"}, "frames": ["frames/idle_00.png"]}]}'
run_case unknown_animation \
  'scripts[0] "Go".actions[0].params[0].animation: unknown animation "Jump"' \
  '{"scripts": [{"name": "Go", "actions": [{"action": "Play Animation", "params": [{"animation": "Jump"}]}]}]}'
run_case missing_png \
  'animations[0] "Idle".frames[1].png: cannot read PNG "frames/nope.png": No such file or directory' \
  '{"animations": [{"name": "Idle", "frames": ["frames/idle_00.png", "frames/nope.png"]}]}'
run_case unreadable_png \
  'animations[0] "Idle".frames[0].png: cannot read PNG "sounds/boop.wav": not a PNG file' \
  '{"animations": [{"name": "Idle", "frames": ["sounds/boop.wav"]}]}'
run_case duration_range \
  'animations[0] "Idle".frames[0].duration: expected an integer from 0 to 65535, got 70000' \
  '{"animations": [{"name": "Idle", "frames": [{"png": "frames/idle_00.png", "duration": 70000}]}]}'
run_case unknown_variable \
  'scripts[0] "Hi".actions[0].params[0].template: unknown variable "VISTS" in <%VISTS%>' \
  '{"variables": [{"name": "VISITS", "type": "integer"}],
    "scripts": [{"name": "Hi", "actions": [{"action": "Show Text", "params": [{"template": "n=<%VISTS%>"}]}]}]}'
run_case unknown_action \
  'scripts[0] "Hi".actions[1].action: unknown action "Shwo Text"' \
  '{"scripts": [{"name": "Hi", "actions": [{"action": "Note"}, {"action": "Shwo Text"}]}]}'
run_case frame_too_big \
  'animations[0] "Idle".frames[0]: the picture is 40x16, larger than the animation'"'"'s 16x16' \
  '{"animations": [{"name": "Idle", "width": 16, "height": 16, "frames": ["big.png"]}]}'
run_case unbalanced_if \
  'scripts[0] "Check".actions[0]: If without End If' \
  '{"scripts": [{"name": "Check", "actions": [{"action": "If", "params": ["1 = 1"]}, {"action": "Note"}]}]}'
run_case not_a_wave \
  'sounds[0].file: "notawave.wav" is not a WAVE file' \
  '{"sounds": [{"file": "notawave.wav"}]}'
run_case unknown_menu_parent \
  'menus[1] "Jump".parent: unknown menu entry "Trick"' \
  '{"menus": [{"caption": "Tricks"}, {"caption": "Jump", "parent": "Trick"}]}'
run_case misspelt_field \
  'animations[0] "Idle".frames[0].durration: unknown field' \
  '{"animations": [{"name": "Idle", "frames": [{"png": "frames/idle_00.png", "durration": 5}]}]}'
run_case duplicate_name \
  'scripts[1] "greet".name: duplicate script name "greet"' \
  '{"scripts": [{"name": "Greet", "actions": []}, {"name": "greet", "actions": []}]}'
run_case system_variable \
  'variables[0] "current_hour".name: "CURRENT_HOUR" is a built-in variable' \
  '{"variables": [{"name": "current_hour", "type": "integer"}]}'
run_case bad_json \
  'line 2, column' \
  '{"animations": [
     {"name": "Idle",, "frames": []}]}'
run_case too_many_params \
  'scripts[0] "S".actions[0].params: an action takes at most five parameters' \
  '{"scripts": [{"name": "S", "actions": [{"code": 82, "params": [1, 2, 3, 4, 5, 6]}]}]}'

# Several problems are all reported, not just the first.
run_case many \
  'unknown script "Nope"' \
  '{"scripts": [{"name": "S", "actions": [{"action": "Run Script", "params": [{"script": "Nope"}]}]}],
    "animations": [{"name": "A", "kind": "sleepy", "frames": ["frames/idle_00.png"]}]}'
grep -qF 'animations[0] "A".kind: unknown name "sleepy"' many.err || fail "many: second problem missing"
grep -qF '2 problems; nothing written' many.err || fail "many: count"

# A failed build leaves an existing package as it was.
cp example.zpf keep.zpf
set +e; "$ZPF" build unknown_script.json -o keep.zpf 2> /dev/null; set -e
cmp -s example.zpf keep.zpf || fail "a failed build changed the existing output"

# Usage errors.
set +e; "$ZPF" build example.json > /dev/null 2> err; rc=$?; set -e
[ "$rc" -eq 2 ] && grep -q "no output" err || fail "missing -o"
set +e; "$ZPF" build example.json -o x.zpf --layout 500 > /dev/null 2> err; rc=$?; set -e
[ "$rc" -eq 2 ] && grep -q "128, 138, 394 or 650" err || fail "bad layout"
echo "build: ok"
