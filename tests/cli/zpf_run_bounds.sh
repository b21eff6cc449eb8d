#!/usr/bin/env bash
# zpf run stays bounded whatever the scripts do: a script waiting in a loop
# ends at --until, long values are cut in the trace, endless loops meet the
# action limit with a message, and a damaged package is named as such.
set -euo pipefail
ZPF=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

python3 - <<'PY'
import json, struct, zlib
def png(path):
    raw = b"\0" + bytes([200, 40, 40, 255]) * 2
    raw = raw * 2
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 6, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
png("dot.png")
WHILE, END_WHILE, WAIT = 30, 31, 4
def package(name, actions, variables=()):
    json.dump({"variables": list(variables),
               "scripts": [{"name": "Main", "trigger": "start", "actions": actions}],
               "animations": [{"name": "Idle", "kind": "idle",
                               "frames": [{"png": "dot.png", "duration": 10}]}]},
              open(name + ".json", "w"))
# Waits half a second, for ever.
package("waits", [{"code": WHILE, "params": [{"text": "1 = 1"}]},
                  {"code": WAIT, "params": [5]},
                  {"code": END_WHILE}])
# Doubles a text 20 times: a value of 2 MiB at the end.
package("doubles", [{"action": "Set Number Variable", "params": [{"variable": "N"}, {"text": "0"}]},
                    {"code": WHILE, "params": [{"text": "<%N%> < 20"}]},
                    {"action": "Set Text Variable", "params": [{"variable": "T"}, {"text": "<%T%><%T%>"}]},
                    {"action": "Set Number Variable", "params": [{"variable": "N"}, {"text": "<%N%>+1"}]},
                    {"code": END_WHILE}],
        [{"name": "T", "type": "text", "value": "ab"}, {"name": "N", "type": "integer", "value": 0}])
# Never waits, never ends.
package("spins", [{"code": WHILE, "params": [{"text": "1 = 1"}]}, {"code": END_WHILE}])
PY
for p in waits doubles spins; do "$ZPF" build "$p.json" -o "$p.zpf" || fail "cannot build $p"; done

# The waiting loop ends at --until, quietly, with the clock at --until.
timeout 20 "$ZPF" run waits.zpf --until 2000 > waits.trace || fail "the waiting run did not end"
tail -1 waits.trace | grep -qx '{"t":2000,"ev":"exit","reason":"until"}' ||
    fail "the waiting run ended with $(tail -1 waits.trace)"
grep -q '"script_error"' waits.trace && fail "ending the run showed as a script error"

# Long values are cut to 256 bytes in the trace, with their whole length.
timeout 20 "$ZPF" run doubles.zpf --until 1000 > doubles.trace || fail "the doubling run failed"
python3 - <<'PY' || fail "long values are not cut in the trace"
import json
values = [json.loads(l) for l in open("doubles.trace") if '"ev":"var"' in l and '"name":"T"' in l]
assert len(values) == 20, len(values)
last = values[-1]
assert last["length"] == 2 * 2 ** 20 and len(last["value"]) == 256, (last.get("length"), len(last["value"]))
assert last["value"] == "ab" * 128
short = values[0]
assert short["value"] == "abab" and "length" not in short, short
PY
[ "$(stat -c %s doubles.trace)" -lt 100000 ] || fail "the trace of the doubling run is $(stat -c %s doubles.trace) bytes"

# An endless loop meets the action limit: the trace says so, and a message
# tells how to change it.
timeout 20 "$ZPF" run spins.zpf --max-actions 5000 > spins.trace 2> spins.err || fail "the spinning run failed"
tail -1 spins.trace | grep -q '"reason":"max_actions"' || fail "no max_actions exit"
grep -q "stopped after 5000 actions.*--max-actions" spins.err || fail "no message about the limit: $(cat spins.err)"

# A package cut short plays what was read, with one warning as dump gives it.
head -c "$(( $(stat -c %s waits.zpf) / 2 ))" waits.zpf > cut.zpf
timeout 20 "$ZPF" run cut.zpf --until 500 > cut.trace 2> cut.err || fail "the damaged package did not run"
[ "$(grep -c 'zpf run: warning: cut.zpf:' cut.err)" = 1 ] || fail "run warned: $(cat cut.err)"
"$ZPF" dump cut.zpf > /dev/null 2> dump.err || true
warning=$(sed -n 's/^zpf dump: warning: cut.zpf: //p' dump.err | head -1)
grep -qF "$warning" cut.err || fail "run and dump warn differently: $(cat cut.err) / $(cat dump.err)"
echo "ok"
