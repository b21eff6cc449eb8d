#!/usr/bin/env bash
# zpf run of a character that downloads and opens addresses: the canned
# answer arrives in chunks while the character's clock keeps running, the
# file lands in the documents folder, the success script runs, a missing page
# runs the failure script with its status in LAST_ERROR, and the shell is
# asked to open the address.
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
def act(name, *params):
    return {"action": name, "params": list(params)}
json.dump({
    "variables": [{"name": "TICKS", "type": "integer", "value": 0},
                  {"name": "RESULT", "type": "text", "value": ""}],
    "scripts": [
        {"name": "Fetch", "trigger": "start", "actions": [
            act("Download File", "http://example.org/news", {"script": "Got"}, {"script": "Lost"}, "news.txt"),
            act("Download File", "http://example.org/gone", {"script": "Got"}, {"script": "Lost"}, "gone.txt"),
            act("Open Address", "http://example.org/thanks"),
            act("Open Address", "www.example.org")]},
        {"name": "Got", "actions": [
            act("Set Text Variable", {"variable": "RESULT"}, {"template": "<%RESULT%>got;"})]},
        {"name": "Lost", "actions": [
            act("Set Text Variable", {"variable": "RESULT"}, {"template": "<%RESULT%>lost <%LAST_ERROR%>;"})]},
        {"name": "Tick", "trigger": "second", "actions": [
            act("Set Number Variable", {"variable": "TICKS"}, {"text": "<%TICKS%>+1"})]}],
    "animations": [{"name": "Idle", "kind": "idle", "repeat": 0,
                    "frames": [{"png": "dot.png", "duration": 100}]}]},
    open("net.json", "w"))
PY
"$ZPF" build net.json -o net.zpf > /dev/null

# Four chunks, 600 ms apart: the transfer spans seconds of the clock.
cat > answers.jsonl <<'J'
{"address": "http://example.org/news", "body": "line one\nline two\n", "chunks": [5], "delay": 600}
{"address": "http://example.org/gone", "status": 404, "reason": "Not Found"}
J
"$ZPF" run net.zpf --until 6000 --root root --http answers.jsonl > out.txt
tail -1 out.txt | grep -q '"ev":"exit"' || fail "run did not finish"

[ "$(cat root/documents/news.txt)" = "$(printf 'line one\nline two')" ] || fail "downloaded file differs"
[ ! -e root/documents/gone.txt ] || fail "a failed download left a file"
grep -q '"ev":"http","address":"http://example.org/news".*"status":200.*"bytes":18' out.txt ||
  fail "no http event for the download"
grep -q '"ev":"download","address":"http://example.org/news".*"ok":true' out.txt || fail "no download event"
grep -q '"ev":"download","address":"http://example.org/gone".*"ok":false' out.txt || fail "no failed download event"
grep -q '"ev":"var","name":"RESULT","value":"got;lost 404;"' out.txt || fail "success and failure scripts"
grep -q '"ev":"open","target":"http://example.org/thanks"' out.txt || fail "address not opened"
grep -q '"ev":"open","target":"www.example.org"' out.txt && fail "an address without http: was opened"

# The once-a-second script ran while the start script waited for the answer.
python3 - out.txt <<'PY' || fail "the clock stood still during the transfer"
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
done = next(e["t"] for e in events if e["ev"] == "download")
ticks = [e for e in events if e["ev"] == "var" and e["name"] == "TICKS" and e["t"] < done]
assert done >= 2000 and len(ticks) >= 2, (done, len(ticks))
PY
echo "zpf run net: ok"
