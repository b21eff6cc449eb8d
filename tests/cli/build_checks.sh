#!/usr/bin/env bash
# zpf build and zpf check catch what would only show when the character runs:
# formulas and conditions that cannot parse, parameters of the wrong kind,
# pictures beyond the size limit (errors); soft alpha, mixed frame sizes, a
# missing idle animation, frames larger than the named screen (warnings,
# errors with --strict). zpf check writes nothing.
set -euo pipefail
ZPF=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$SRC/tests/cli/manifest_fixture.py" "$SRC/docs/manifest.md"
python3 - <<'PY'
import struct, zlib
def png(path, w, h, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
# a square with an antialiased rim: 7 pixels of alpha 100
png("soft.png", 8, 8, lambda x, y: (200, 10, 10, 255 if 2 <= x < 6 and 2 <= y < 6 else
                                    100 if y == 1 and 0 < x < 9 else 0))
png("small.png", 8, 8, lambda x, y: (10, 200, 10, 255))
png("wide.png", 4100, 1, lambda x, y: (1, 2, 3, 255))
PY

IDLE='{"name": "Idle", "kind": "idle", "frames": ["frames/idle_00.png"]}'

# Errors: each manifest must fail with exit 1, naming the entry and the cause.
error_case() {  # NAME EXPECTED MANIFEST
  local name=$1 expected=$2
  printf '%s' "$3" > "$name.json"
  set +e; "$ZPF" build "$name.json" -o "$name.zpf" > /dev/null 2> "$name.err"; local rc=$?; set -e
  [ "$rc" -eq 1 ] || fail "$name: build exit code $rc, expected 1: $(cat "$name.err")"
  grep -qF -- "$expected" "$name.err" || fail "$name: expected '$expected' in: $(cat "$name.err")"
  [ ! -e "$name.zpf" ] || fail "$name: a package was written"
  set +e; "$ZPF" check "$name.json" > /dev/null 2> "$name.cerr"; rc=$?; set -e
  [ "$rc" -eq 1 ] || fail "$name: check exit code $rc, expected 1"
  grep -qF -- "$expected" "$name.cerr" || fail "$name: check does not say '$expected'"
}

error_case broken_formula \
  'scripts[0] "Add".actions[0].params[1].formula: the formula "<%N%> + * 2" does not parse: ' \
  '{"variables": [{"name": "N", "type": "integer"}], "animations": ['"$IDLE"'],
    "scripts": [{"name": "Add", "actions": [{"action": "Set Number Variable",
      "params": [{"variable": "N"}, {"formula": "<%N%> + * 2"}]}]}]}'
error_case broken_condition \
  'scripts[0] "Loop".actions[0].params[0]: the condition "(<%N%> > 3" does not parse: ' \
  '{"variables": [{"name": "N", "type": "integer"}], "animations": ['"$IDLE"'],
    "scripts": [{"name": "Loop", "actions": [{"action": "While", "params": ["(<%N%> > 3"]},
      {"action": "End While"}]}]}'
error_case broken_number_text \
  'scripts[0] "Set".actions[0].params[1].text: the formula "N +" does not parse: ' \
  '{"variables": [{"name": "N", "type": "integer"}], "animations": ['"$IDLE"'],
    "scripts": [{"name": "Set", "actions": [{"action": "Set Number Variable",
      "params": [{"variable": "N"}, {"text": "N +"}]}]}]}'
error_case text_for_integer \
  'scripts[0] "Go".actions[0].params[1]: Move By parameter 2 takes an integer, not text' \
  '{"animations": ['"$IDLE"'],
    "scripts": [{"name": "Go", "actions": [{"action": "Move By", "params": [3, "up"]}]}]}'
error_case value_for_variable \
  'scripts[0] "Go".actions[0].params[1]: Random Number parameter 2 takes a variable to write, not integer' \
  '{"animations": ['"$IDLE"'],
    "scripts": [{"name": "Go", "actions": [{"action": "Random Number", "params": [6, 0]}]}]}'
error_case oversized_png \
  'animations[0] "Idle".frames[0].png: cannot read PNG "wide.png": the picture is 4100x1 pixels; frames may be at most 4096' \
  '{"animations": [{"name": "Idle", "frames": ["wide.png"]}]}'

# Sound manifests with formulas the parser accepts build clean, also with
# bare variable names and texts holding numbers in integer slots.
printf '%s' '{"variables": [{"name": "N", "type": "integer"}], "animations": ['"$IDLE"'],
  "scripts": [{"name": "Fine", "actions": [
    {"action": "Set Number Variable", "params": [{"variable": "N"}, {"text": "N*2 + max(1, 2)"}]},
    {"action": "If", "params": ["<%N%> >= 3"]}, {"action": "Move By", "params": ["-3", 0]},
    {"action": "End If"}]}]}' > fine.json
"$ZPF" build fine.json -o fine.zpf 2> fine.err || fail "a sound manifest fails: $(cat fine.err)"
[ ! -s fine.err ] || fail "a sound manifest gave messages: $(cat fine.err)"

# Warnings: the package is written, the message names the animation; with
# --strict the same manifest fails and writes nothing.
warning_case() {  # NAME EXPECTED MANIFEST [BUILD OPTIONS...]
  local name=$1 expected=$2
  printf '%s' "$3" > "$name.json"
  shift 3
  "$ZPF" build "$name.json" -o "$name.zpf" "$@" 2> "$name.err" || fail "$name: build failed: $(cat "$name.err")"
  [ -s "$name.zpf" ] || fail "$name: no package written"
  grep -qF -- "warning: $expected" "$name.err" || fail "$name: expected 'warning: $expected' in: $(cat "$name.err")"
  set +e; "$ZPF" build "$name.json" -o "$name.strict.zpf" --strict "$@" 2> "$name.serr"; local rc=$?; set -e
  [ "$rc" -eq 1 ] || fail "$name: --strict exit code $rc, expected 1"
  grep -qF -- "error: $expected" "$name.serr" || fail "$name: --strict does not say 'error: $expected'"
  [ ! -e "$name.strict.zpf" ] || fail "$name: --strict wrote a package"
}

warning_case soft_alpha \
  'animations[0] "Idle": 7 semi-transparent pixels in frames 1 are cut at alpha 128' \
  '{"animations": [{"name": "Idle", "frames": ["small.png", "soft.png"]}]}'
warning_case mixed_sizes \
  'animations[0] "Idle": frames 1 differ in size from frame 0 (16x16)' \
  '{"animations": [{"name": "Idle", "frames": ["frames/idle_00.png", "small.png"]}]}'
warning_case no_idle \
  'animations: no idle animation' \
  '{"animations": [{"name": "Hello", "kind": "startup", "frames": ["frames/idle_00.png"]}]}'
warning_case too_big_for_screen \
  'animations[0] "Idle": 16x16 does not fit a 10x12 screen' \
  '{"animations": ['"$IDLE"']}' --screen 10x12

# Soft alpha kept on purpose (the whole rectangle is the window) is no warning.
printf '%s' '{"animations": [{"name": "Idle", "frames": [{"png": "soft.png", "transparent": false}]}]}' > opaque.json
"$ZPF" check opaque.json > opaque.out 2> opaque.err || fail "opaque: $(cat opaque.err)"
[ ! -s opaque.err ] || fail "opaque frames warned: $(cat opaque.err)"
grep -qF "no problems" opaque.out || fail "check does not report a clean manifest: $(cat opaque.out)"

# check on built packages: what a package still shows.
"$ZPF" check fine.zpf > pkg.out 2> pkg.err || fail "check of a sound package: $(cat pkg.err)"
[ ! -s pkg.err ] || fail "check of a sound package warned: $(cat pkg.err)"
"$ZPF" check no_idle.zpf > /dev/null 2> pkg.err || fail "check of a package without idle failed"
grep -qF "warning: no idle animation" pkg.err || fail "check of a package: no idle warning: $(cat pkg.err)"
set +e; "$ZPF" check --strict no_idle.zpf > /dev/null 2>&1; rc=$?; set -e
[ "$rc" -eq 1 ] || fail "check --strict of a package without idle: exit $rc"

# check writes nothing, also for a clean manifest.
before=$(ls | sort)
"$ZPF" check example.json > /dev/null || fail "check on the documented example"
[ "$before" = "$(ls | sort)" ] || fail "check wrote a file"
echo ok
