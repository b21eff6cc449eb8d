#!/usr/bin/env bash
# docs/actions.md is what `zpf actions` writes from the action table; when the
# table changes, regenerate it with `zpf actions -o docs/actions.md`.
set -euo pipefail
ZPF=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

current=$("$ZPF" actions) || fail "zpf actions exited $?"
diff -u "$SRC/docs/actions.md" - <<< "$current" | head -40 >&2 || true
[ "$current" = "$(cat "$SRC/docs/actions.md")" ] ||
  fail "docs/actions.md is stale: run zpf actions -o docs/actions.md"
# One row per code, 0 to the last one, each with a description and an example.
rows=$(grep -cE '^\| [0-9]+ \| ' "$SRC/docs/actions.md")
last=$(grep -oE '^\| [0-9]+ \| ' "$SRC/docs/actions.md" | tail -1 | tr -dc 0-9)
[ "$rows" -eq $((last + 1)) ] || fail "rows $rows for codes 0-$last"
if grep -E '^\| [0-9]+ \| ' "$SRC/docs/actions.md" | grep -qE '\|  \||\| `\{"action": ""'; then
  fail "a row has an empty cell"
fi
echo ok
