#!/usr/bin/env bash
# A form's movie control at an address: showing the form fetches the movie
# through the character's HTTP client, running the control's download scripts
# as the transfer goes (start, once per chunk, end), and the control opens the
# fetched file from the temporary folder. A movie that cannot be fetched runs
# the error script, sets LAST_ERROR and leaves the control empty.
set -euo pipefail
ZPF=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$SRC/tests/cli/manifest_fixture.py" "$SRC/docs/manifest.md"
append() { printf '{"action": "Set Text Variable", "params": [{"variable": "LOG"}, {"template": "<%%LOG%%>%s"}]}' "$1"; }
cat > m.json <<JSON
{"variables": [{"name": "LOG", "type": "text", "value": ""}],
 "scripts": [
   {"name": "Open", "trigger": "start", "actions": [
     {"action": "Show Form", "params": [{"form": "PLAYER"}, 0]},
     $(append "|")
   ]},
   {"name": "OpenBroken", "actions": [{"action": "Show Form", "params": [{"form": "BROKEN"}, 0]}, $(append "/<%LAST_ERROR%>")]},
   {"name": "Began", "actions": [$(append s)]},
   {"name": "Chunk", "actions": [$(append d)]},
   {"name": "Ended", "actions": [$(append e)]},
   {"name": "Failed", "actions": [$(append X)]}
 ],
 "animations": [{"name": "Idle", "kind": "idle", "repeat": 0, "frames": ["frames/idle_00.png"]}],
 "menus": [{"caption": "Broken", "script": "OpenBroken"}],
 "forms": [
   {"name": "PLAYER", "caption": "Player", "width": 200, "height": 150, "controls": [
     {"type": "flash", "name": "Clip", "left": 0, "top": 0, "width": 200, "height": 150,
      "address": "http://media.example/clip.swf",
      "on_download_start": "Began", "on_download_data": "Chunk", "on_download_end": "Ended",
      "on_download_error": "Failed"}]},
   {"name": "BROKEN", "caption": "Broken", "width": 200, "height": 150, "controls": [
     {"type": "flash", "name": "Gone", "address": "http://media.example/gone.swf",
      "on_download_start": "Began", "on_download_end": "Ended", "on_download_error": "Failed"}]}
 ]}
JSON
"$ZPF" build m.json -o m.zpf 2> err || fail "build: $(cat err)"

printf 'FWS-movie-bytes' > clip.swf
cat > routes.jsonl <<'J'
{"address": "http://media.example/clip.swf", "body_file": "clip.swf", "chunks": [4, 4, 7]}
{"address": "http://media.example/gone.swf", "status": 404, "reason": "Not Found"}
J
cat > input.jsonl <<'J'
{"t": 1000, "op": "menu", "item": "Broken"}
J
"$ZPF" run m.zpf --until 1500 --http routes.jsonl --input input.jsonl > t.jsonl 2> err ||
  fail "run: $(cat err)"

python3 - <<'PY' || fail "the movie was not fetched as it should"
import json
events = [json.loads(l) for l in open("t.jsonl")]
def log_values():
    return [e["value"] for e in events if e["ev"] == "var" and e["name"] == "LOG"]
http = [e for e in events if e["ev"] == "http"]
assert [h["address"] for h in http] == ["http://media.example/clip.swf", "http://media.example/gone.swf"], http
assert http[0]["status"] == 200 and http[0]["bytes"] == 15, http[0]
assert http[1]["status"] == 404, http[1]
# Start, one data script per chunk, end; then the show continues. The broken
# movie runs its error script (and no data script), and leaves its status in
# LAST_ERROR.
first, broken = log_values()[-1].split("|")
assert first == "sddde", log_values()
assert "X" in broken and "d" not in broken and broken.endswith("/404"), log_values()
opened = [e for e in events if e["ev"] == "control" and e["property"] == "open"]
assert len(opened) == 1 and opened[0]["form"] == "PLAYER" and opened[0]["name"] == "Clip", opened
assert opened[0]["value"].upper().endswith(".SWF"), opened[0]
PY
echo "zpf run movie: ok"
