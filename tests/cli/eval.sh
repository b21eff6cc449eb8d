#!/usr/bin/env bash
# zpf eval: one formula, the script modes with variables, exit codes, and the
# JSON-lines batch mode with bad lines in between good ones.
set -euo pipefail
ZPF=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }

expect() {  # EXPECTED-STDOUT EXPECTED-EXIT ARGS...
  local want=$1 code=$2; shift 2
  local got rc=0
  got=$("$ZPF" eval "$@" 2>/dev/null) || rc=$?
  [ "$got" = "$want" ] || fail "eval $*: printed '$got', want '$want'"
  [ "$rc" = "$code" ] || fail "eval $*: exit $rc, want $code"
}

expect "7" 0 "1 + 2 * 3"
expect "True" 0 "not 0"
expect "4" 0 -- "-2^2"
expect "2" 0 -- "--3"
expect "nan" 0 "x + 1"
expect "error: Unequal brackets" 1 "(1 + 2"
expect "error: Floating point division by zero" 1 "1/0"

expect "4" 0 --formula "count+1" --var COUNT=3
expect "6" 0 --formula "<%COUNT%>*2" --var count=3
expect "0" 0 --formula "7/2"
expect "true" 0 --condition "<%NAME%> = 'bob'" --text-var NAME=Bob
expect "false" 0 --condition "1"
expect "Hello Bob, 3 left" 0 --template "Hello <%NAME%>, <%N%> left" --text-var NAME=Bob --var N=3
expect "a b" 0 --template "'a' 'b'"

# A formula error shows the message box text on stderr and gives 0.
msg=$("$ZPF" eval --formula "(1 +" 2>&1 >/dev/null)
[[ "$msg" == "message: Error prosessing formula :"* ]] || fail "formula message: '$msg'"

# Usage errors.
for args in "" "--formula" "--var X=1" "--bogus 1" "--formula 1 --condition 1" "--var =1 1"; do
  rc=0; "$ZPF" eval $args >/dev/null 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "eval $args: exit $rc, want 2"
done

# Batch: answers in order, one per line, bad lines answered with an error.
out=$(printf '%s\n' \
  '{"id":"a","mode":"expr","text":"1 + 1"}' \
  'not json' \
  '{"id":"b","mode":"formula","text":"x*2","vars":[{"name":"X","kind":0,"value":"21"}]}' \
  '{"id":"c","mode":"condition","text":"<%T%> in '"'"'x,y'"'"'","vars":[{"name":"t","kind":1,"value":"y"}]}' \
  '{"id":"d","mode":"template","text":"<%T%>!","vars":[{"name":"T","kind":1,"value":"caf\u00e9"}]}' \
  '{"id":"e","mode":"formula","text":"1 +"}' \
  '{"id":"f","mode":"nonsense","text":"1"}' \
  '{"id":"g","mode":"expr","text":"(1"}' \
  '{"id":"h","mode":"template","text":"\u20ac"}' \
  '' \
  | "$ZPF" eval --batch)
python3 - "$out" <<'PY' || fail "batch answers: $out"
import json, sys
lines = sys.argv[1].split("\n")
got = [json.loads(l) for l in lines]
assert len(got) == 10, len(got)
assert got[0] == {"id": "a", "text": "2"}, got[0]
assert got[1]["id"] is None and "error" in got[1]
assert got[2] == {"id": "b", "value": 42, "messages": []}, got[2]
assert got[3] == {"id": "c", "value": True}, got[3]
assert got[4] == {"id": "d", "text": "caf\u00e9!"}, got[4]
assert got[5] == {"id": "e", "value": 0, "messages": ["Error prosessing formula :\r1 +"]}, got[5]
assert got[6]["id"] == "f" and "error" in got[6]
assert got[7] == {"id": "g", "error": "Unequal brackets"}, got[7]
assert got[8]["id"] == "h" and "error" in got[8]  # not an 8-bit text
assert got[9]["id"] is None and "error" in got[9]
PY
echo "eval: ok"
