#!/usr/bin/env bash
# zpf info and zpf dump on packages and self-contained programs written here
# by an independent writer (Python), on damaged input and on missing files.
set -euo pipefail
ZPF=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir tmp
export TMPDIR="$WORK/tmp"   # where zpf dump makes its private temporary folder

fail() { echo "FAIL: $*" >&2; exit 1; }

python3 - <<'PY'
import struct, zlib

def string(b): return b + b"\0"
def record(tag, body): return struct.pack("<hi", tag, len(body)) + body
options = record(131, struct.pack("<i", 4) + bytes([0, 1, 2, 1]))
texts = record(144, struct.pack("<i", 2) + string(b"Open") + string(b"Caf\xe9"))
unknown = record(999, b"\x01\x02\x03")
package = zlib.compress(string(b"ZPF1") + string(b"C:\\Design\\np.dll")
                        + unknown + options + texts + record(255, b""))
open("zed.zpf", "wb").write(package)

exe = bytes(range(256)) * 4
extras = (struct.pack("<ii", 109, 3) + b"abc"
          + struct.pack("<ii", 300, 2) + b"??"                       # unknown kind: skipped
          + struct.pack("<ii", 202, 2) + b"hi" + string(b"..\\..\\notes.txt"))
trailer = (string(b"2.4") + string(b"About \xe9") + string(b"   ") + struct.pack("<i", 1)
           + extras + struct.pack("<i", 255) + struct.pack("<ii", len(exe), 130))
open("zed.exe", "wb").write(exe + struct.pack("<i", len(package)) + package + trailer)
open("notes.txt", "w").write("just some text\n")
open("cut.zpf", "wb").write(zlib.compress(string(b"ZPF1") + string(b"") + options + texts[:9]))
PY

check_json() {  # FILE PYTHON-ASSERTIONS
  python3 -c "import json,sys; d=json.load(open('$1')); $2" || fail "$1: $2"
}

# A self-contained program.
"$ZPF" dump zed.exe > exe.json 2> exe.err || fail "dump zed.exe exited $?"
[ ! -s exe.err ] || fail "dump zed.exe wrote to stderr: $(cat exe.err)"
check_json exe.json '
keys = ["container","title","design_version","about_text","info_flags","extra_files","options",
        "text_table","next_ids","scripts","animations","sounds","menus","playlists","variables",
        "user_variables","forms"]
assert list(d) == keys, list(d)
assert d["container"] == "exe" and d["title"] == "Screen Zuna"
assert d["design_version"] == "2.4" and d["about_text"] == "About \u00e9" and d["info_flags"] == 1
assert d["extra_files"] == [{"kind":109,"name":"elamp.dll","size":3},
                            {"kind":202,"name":"notes.txt","size":2}], d["extra_files"]
assert d["options"] == [0,1,2,1] and d["text_table"] == ["Open","Caf\u00e9"]
assert d["next_ids"] == {"animation":1,"script":1,"form":1,"variable":1}'
# The extra files went to a private folder that is gone again.
[ -z "$(ls -A tmp)" ] || fail "dump left files in the temporary folder: $(ls -A tmp)"
[ "$(cat notes.txt)" = "just some text" ] || fail "an extra file escaped its folder"

# A package file.
"$ZPF" dump zed.zpf > file.json 2> file.err || fail "dump zed.zpf exited $?"
[ ! -s file.err ] || fail "dump zed.zpf wrote to stderr"
check_json file.json '
assert d["container"] == "file" and d["title"] == "Screen Zuna Viewer"
assert d["design_version"] == "" and d["info_flags"] == 0 and d["extra_files"] == []
assert d["options"] == [0,1,2,1] and d["text_table"] == ["Open","Caf\u00e9"]'

# Not a package: the empty package, a warning, success.
"$ZPF" dump notes.txt > text.json 2> text.err || fail "dump of a text file exited $?"
grep -q "warning: notes.txt: not a package" text.err || fail "no warning: $(cat text.err)"
check_json text.json '
assert d["container"] == "file" and d["title"] == "Screen Zuna Viewer"
assert d["options"] == [] and d["text_table"] == [] and d["scripts"] == []'

# A package cut inside its text table keeps the records before the cut.
"$ZPF" dump cut.zpf > cut.json 2> cut.err || fail "dump cut.zpf exited $?"
grep -q "warning: cut.zpf: the package ends early" cut.err || fail "no warning: $(cat cut.err)"
check_json cut.json 'assert d["options"] == [0,1,2,1] and d["text_table"] == []'

# Files that cannot be read: a clear message and exit code 2.
for cmd in dump info; do
  for bad in missing.zpf tmp; do
    set +e; "$ZPF" $cmd $bad > out.txt 2> err.txt; rc=$?; set -e
    [ $rc -eq 2 ] || fail "$cmd $bad exited $rc, not 2"
    grep -q "zpf $cmd: cannot read $bad" err.txt || fail "$cmd $bad: $(cat err.txt)"
    [ ! -s out.txt ] || fail "$cmd $bad wrote to stdout"
  done
  set +e; "$ZPF" $cmd > /dev/null 2>&1; rc=$?; set -e
  [ $rc -eq 2 ] || fail "$cmd without a file exited $rc, not 2"
done

# The summary.
"$ZPF" info zed.exe > info.txt 2> info.err || fail "info zed.exe exited $?"
for want in 'title: *"Screen Zuna"' 'design version: *"2.4"' 'info flags: *0x00000001 (About hidden)' \
            'extra files: *elamp.dll \[109\] 3 bytes, notes.txt \[202\] 2 bytes' \
            'records: *131 x1 (8 bytes), 144 x1 (14 bytes), 999 x1 (3 bytes)$' \
            'options: *4 bytes, set: 1 3' 'text table: *2 texts' \
            'plug-in path: *"C:\\Design\\np.dll"'; do
  grep -q "^$want" info.txt || fail "info lacks '$want':
$(cat info.txt)"
done
grep -q '^container: *package file' <<<"$("$ZPF" info zed.zpf)" || fail "info zed.zpf"
grep -q '^package: *none' <<<"$("$ZPF" info notes.txt 2> info.err)" || fail "info of a text file"
grep -q "not a package" info.err || fail "info of a text file gave no warning"
echo "zpf inspect: all checks passed"
