#!/usr/bin/env bash
# zpf bundle: the program is the player unchanged, then the package and the
# trailer; the player reads back every trailer field and extra file. Bad
# input writes nothing.
set -euo pipefail
ZPF=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir tmp
export TMPDIR="$WORK/tmp"

fail() { echo "FAIL: $*" >&2; exit 1; }

python3 - <<'PY'
import struct, zlib
def s(b): return b + b"\0"
def record(tag, body): return struct.pack("<hi", tag, len(body)) + body
package = zlib.compress(s(b"ZPF1") + s(b"") + record(131, struct.pack("<i", 2) + bytes([1, 1]))
                        + record(255, b""))
open("pkg.zpf", "wb").write(package)
open("player", "wb").write(b"#!/bin/sh\nexit 0\n" + bytes(range(256)))
open("notes.txt", "wb").write(b"hello")
open("npmod32.dll", "wb").write(b"MZ..")
PY
chmod 644 player

"$ZPF" bundle pkg.zpf -o prog --player player --title "Bimble café" --about "About Bimble" \
    --version 2.4 --flags 0x1 --extra notes.txt --extra npmod32.dll || fail "bundle exited $?"
[ -x prog ] || fail "the program is not executable"
./prog || fail "the bundled program does not run as the player"
cmp -n "$(stat -c %s player)" player prog || fail "the player part was changed"

"$ZPF" dump prog > prog.json || fail "dump prog exited $?"
python3 - <<'PY' || fail "dump of the bundled program"
import json, struct
d = json.load(open("prog.json"))
assert d["container"] == "exe", d["container"]
assert d["title"] == "Bimble caf\u00e9" and d["about_text"] == "About Bimble", d
assert d["design_version"] == "2.4" and d["info_flags"] == 1, d
assert d["extra_files"] == [{"kind": 202, "name": "notes.txt", "size": 5},
                            {"kind": 110, "name": "npmod32.dll", "size": 4}], d["extra_files"]
assert d["options"] == [1, 1], d["options"]
data = open("prog", "rb").read()
player = open("player", "rb").read()
offset, mark = struct.unpack("<ii", data[-8:])
assert mark == 130 and offset == len(player), (offset, mark)
assert data[offset + 4:offset + 4 + struct.unpack("<i", data[offset:offset + 4])[0]] == \
    open("pkg.zpf", "rb").read()
PY

# Without a title the player shows its own fallback name.
"$ZPF" bundle pkg.zpf -o plain --player player || fail "bundle without fields exited $?"
"$ZPF" dump plain | python3 -c 'import json,sys; d=json.load(sys.stdin); assert d["title"]=="Screen Zuna", d["title"]' \
    || fail "blank title"

# Bad input: a clear message, a failure code and no output file.
expect_error() {  # EXPECTED-CODE MESSAGE-PART ARGS...
  local code=$1 part=$2; shift 2
  rm -f out
  set +e; "$ZPF" bundle "$@" > /dev/null 2> err; local rc=$?; set -e
  [ "$rc" -eq "$code" ] || fail "bundle $* exited $rc, expected $code"
  grep -q -- "$part" err || fail "bundle $*: expected '$part' in: $(cat err)"
  [ ! -e out ] || fail "bundle $* wrote a file"
  [ -z "$(ls | grep '\.part')" ] || fail "bundle $* left a temporary file"
}
expect_error 1 "not a package file" notes.txt -o out --player player
expect_error 2 "cannot read" missing.zpf -o out --player player
expect_error 1 "cannot read the player" pkg.zpf -o out --player no-such-player
expect_error 1 "extra file" pkg.zpf -o out --player player --extra no-such-file
expect_error 2 "no output" pkg.zpf --player player
expect_error 2 "32-bit number" pkg.zpf -o out --player player --flags lots
expect_error 2 "beyond U+00FF" pkg.zpf -o out --player player --title "Bimble ☺"
expect_error 2 "unknown option" pkg.zpf -o out --player player --colour blue
echo "bundle: ok"
