#!/usr/bin/env bash
# Saved variables are kept per character: two package files without a title
# of their own that save a variable of the same name do not overwrite each
# other's value, nor does a package of the same file name in another folder;
# a value saved in the shared store before is still read.
set -euo pipefail
ZPF=$(realpath "$1")
# The small pictures come from the manifest fixture beside this script.
export PYTHONPATH="$(dirname "$(realpath "$0")")"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Each package adds its own step to POKES and saves it.
python3 - <<'PY'
import json
from manifest_fixture import png
png("dot.png", 2, 2, lambda x, y: (200, 40, 40, 255))
for step in (1, 10, 100):
    json.dump({"variables": [{"name": "POKES", "type": "integer", "value": 0}],
               "scripts": [{"name": "Poke", "trigger": "start", "actions": [
                   {"action": "Load Variable", "params": [{"variable": "POKES"}]},
                   {"action": "Set Number Variable", "params": [{"variable": "POKES"}, {"text": f"<%POKES%>+{step}"}]},
                   {"action": "Save Variable", "params": [{"variable": "POKES"}]}]}],
               "animations": [{"name": "Idle", "kind": "idle", "frames": [{"png": "dot.png", "duration": 10}]}]},
              open(f"step{step}.json", "w"))
PY
mkdir -p other
"$ZPF" build step1.json -o a.zpf >/dev/null
"$ZPF" build step10.json -o b.zpf >/dev/null
"$ZPF" build step100.json -o other/a.zpf >/dev/null

pokes() {  # the last value of POKES a run shows
    "$ZPF" run "$1" --until 300 --settings settings.json |
        sed -n 's/.*"ev":"var","name":"POKES","value":"\([0-9]*\)".*/\1/p' | tail -1
}
[ "$(pokes a.zpf)" = 1 ] || fail "a first run"
[ "$(pokes a.zpf)" = 2 ] || fail "a second run does not see its own value"
[ "$(pokes b.zpf)" = 10 ] || fail "b sees a's value"
[ "$(pokes other/a.zpf)" = 100 ] || fail "another a.zpf sees the first one's value"
[ "$(pokes a.zpf)" = 3 ] || fail "a lost its value to the others"

# Saved before stores were kept apart: the shared store is still read.
python3 - <<'PY'
import json
json.dump({"SOFTWARE\\Screen Zuna Design\\Screen Zuna Viewer": {"POKES": 41}}, open("settings.json", "w"))
PY
[ "$(pokes b.zpf)" = 51 ] || fail "the value saved in the shared store is not read"
[ "$(pokes b.zpf)" = 61 ] || fail "after that the package's own store is used"
echo "ok"
